#pragma once
// Wiring of template management and template exchange into the main window, and the hooks
// these windows use to reach windows built elsewhere (the offset window, the picture window)
// and to tell open bill forms that a kind's templates changed.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace quillet {

class AppContext;
class BillFormBase;
class Tfm_Main;

// The forms' tab that leads to template management.
inline const QString kConfigureCommonTab = QStringLiteral("配置常用模板");

struct TemplateWindowHooks {
    // "模板设计": the overall offset window for the template id (modal).
    std::function<void(QWidget *parent, int id)> openOffsetWindow;
    // The picture window for a picture file; `modal` as the caller needs. Without a hook a
    // plain picture box is shown.
    std::function<void(QWidget *parent, const QString &file, bool modal)> showPicture;
    // Templates of these kinds were added or replaced: open bill forms reload their template
    // lists, keeping their current template.
    std::function<void(const QStringList &kinds)> templatesChanged;
    // The link to more templates (the online update command).
    std::function<void()> openDownloadPage;
};

// The hooks every template window uses; set them before the windows open.
TemplateWindowHooks &templateWindowHooks();

// Registers nTempManage (and its tool button) and nImpExp (and 新模板导入) on the main window,
// and leads every bill form's tab "配置常用模板" to template management. Hooks left empty are
// filled with the main window's own commands: the offset window runs mTemplateProperty with
// the row's template as the current template (and as that menu item's data) for the one run,
// the download link runs "updates".
void installTemplateCommands(Tfm_Main &main);

// Template management opened for a template (its kind preselected): the forms' tab
// "配置常用模板" (BillFormBase::configureCommonTemplates) leads here.
void openTemplateManagement(AppContext &ctx, QWidget *parent, int templateId);
// Template exchange, modal; only the import page when importOnly.
// The kinds whose templates were imported.
QStringList openTemplateExchange(AppContext &ctx, QWidget *parent, bool importOnly);

// Refills a bill form's template box and tabs from the database, keeping its template.
void reloadTemplateLists(BillFormBase &form);

// Shows a picture through the hook, or in a plain picture box.
void showTemplatePicture(QWidget *parent, const QString &file, bool modal);

} // namespace quillet
