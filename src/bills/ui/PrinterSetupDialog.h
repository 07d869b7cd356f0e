#pragma once
// The printer set-up dialog that the print engine shows before printing when the option
// "打印前弹出打印机设置" is on.

class QPrinter;
class QWidget;

namespace quillet {

enum class SetupAnswer;

// Shows the platform's print dialog for the printer: OK, Cancel, or Failed when it cannot be
// shown. A surface without a printer (a PDF file) has nothing to set up and answers OK.
SetupAnswer showPrinterSetupDialog(QPrinter *printer, QWidget *parent);
// Makes the dialog the engine's set-up hook, parented to `parent`.
void installPrinterSetupDialog(QWidget *parent);

} // namespace quillet
