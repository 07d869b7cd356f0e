#include "PrinterSetupDialog.h"

#include "bills/PrintEngine.h"
#include "bills/PrintSurface.h"

#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

namespace quillet {

SetupAnswer showPrinterSetupDialog(QPrinter *printer, QWidget *parent)
{
    if (!printer || printer->outputFormat() == QPrinter::PdfFormat)
        return SetupAnswer::Ok;
    if (!printer->isValid())
        return SetupAnswer::Failed;
    QPrintDialog dialog(printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    return dialog.exec() == QDialog::Accepted ? SetupAnswer::Ok : SetupAnswer::Cancelled;
}

void installPrinterSetupDialog(QWidget *parent)
{
    QPointer<QWidget> owner(parent);
    setPrinterSetupHook([owner](PrintSurface &surface) { return showPrinterSetupDialog(surface.printer(), owner); });
}

} // namespace quillet
