#pragma once
// The frame's commands of the template tools, and the functions other windows call with an
// explicit template id.

#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace quillet {

class AppContext;
class PrintSurface;
class Tfm_Main;
class TfrmImageShow;

// Registers mTemplateProperty (overall offset), nDesign (design mode), nPrintPreview (the
// preview of the current template) and nCalibrationSheet (the calibration sheet on the bill
// printer) on the frame.
void installDesignCommands(Tfm_Main &main);

// The offset window for a template (modal).
void openPrintOffset(AppContext &ctx, int templateId, QWidget *parent = nullptr);
// Design mode for a template (modal); afterwards every open bill form of the template lays
// itself out again. False when there is no such template.
bool openTemplateDesigner(AppContext &ctx, int templateId, QWidget *parent = nullptr);
// The print preview of a template (modal).
void openPrintPreview(AppContext &ctx, int templateId, QWidget *parent = nullptr);
// A picture of Image/ in the picture window, not modal; `size` sizes picture and window.
// Null (and a message) when the picture cannot be shown.
TfrmImageShow *showPictureFile(AppContext &ctx, const QString &fileName, QSize size = {}, QWidget *parent = nullptr);
// Prints the calibration sheet of a template on the bill printer; true when it went out.
bool printCalibration(AppContext &ctx, int templateId);

// Lays out again every open bill form of the template in the frame that `anyWidget` belongs
// to, keeping what was typed; the number of forms.
int relayOpenBillForms(QWidget *anyWidget, int templateId);

// Tests: how the modal windows run (exec() unless replaced) and the surface the calibration
// sheet prints on (the bill printer unless replaced).
void setDesignDialogRunner(std::function<void(QDialog &)> runner);
void setCalibrationSurfaceFactory(std::function<std::unique_ptr<PrintSurface>(AppContext &)> factory);

} // namespace quillet
