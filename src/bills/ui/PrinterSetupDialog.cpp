#include "PrinterSetupDialog.h"

#include "bills/FontMap.h"
#include "bills/PrintEngine.h"
#include "bills/PrintSurface.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

namespace quillet {

void addFontNote(QDialog &dialog, const QString &note)
{
    if (note.isEmpty())
        return;
    auto *label = new QLabel(note, &dialog);
    label->setObjectName(QStringLiteral("fontNote"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #a03000;"));
    // Above the printer choice; a dialog without a box layout gets it in its title instead.
    if (auto *box = qobject_cast<QBoxLayout *>(dialog.layout()))
        box->insertWidget(0, label);
    else
        dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral(" — ") + note);
}

SetupAnswer showPrinterSetupDialog(QPrinter *printer, QWidget *parent)
{
    if (!printer || printer->outputFormat() == QPrinter::PdfFormat)
        return SetupAnswer::Ok;
    if (!printer->isValid())
        return SetupAnswer::Failed;
    QPrintDialog dialog(printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    addFontNote(dialog, fontFallbackNote());
    return dialog.exec() == QDialog::Accepted ? SetupAnswer::Ok : SetupAnswer::Cancelled;
}

void installPrinterSetupDialog(QWidget *parent)
{
    QPointer<QWidget> owner(parent);
    setPrinterSetupHook([owner](PrintSurface &surface) { return showPrinterSetupDialog(surface.printer(), owner); });
}

} // namespace quillet
