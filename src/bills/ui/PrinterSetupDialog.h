#pragma once
// The printer set-up dialog that the print engine shows before printing when the option
// "打印前弹出打印机设置" is on. When a template face prints in a stand-in with wider ASCII it
// says so above the printer choice.

class QDialog;
class QPrinter;
class QString;
class QWidget;

namespace quillet {

enum class SetupAnswer;

// Puts the note (see fontFallbackNote) at the top of the dialog; nothing when it is empty.
void addFontNote(QDialog &dialog, const QString &note);
// Shows the platform's print dialog for the printer: OK, Cancel, or Failed when it cannot be
// shown. A surface without a printer (a PDF file) has nothing to set up and answers OK.
SetupAnswer showPrinterSetupDialog(QPrinter *printer, QWidget *parent);
// Makes the dialog the engine's set-up hook, parented to `parent`.
void installPrinterSetupDialog(QWidget *parent);

} // namespace quillet
