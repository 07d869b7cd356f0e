/*
 * Builds the printer offset window from two groups. The upper group is read-only and shows a
 * preset for a known model, read from the user ini: its offsets, direction, board note and
 * picture. The lower group holds the values the clerk edits, filled first from the last saved use.
 * Choosing a preset copies it into the lower group. Applying asks for confirmation, checks the
 * values with applyRefusal, writes the offsets and direction into every template in the database,
 * saves the use to the ini and then sets the default printer. It stops at the first failure, and
 * the steps already done stay written.
 */
#include "TfrmPrinterParam.h"

#include "core/AppContext.h"
#include "core/ui/Tfm_Main.h"
#include "design/setup/PrinterPresets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quillet {

namespace {

// The item order is fixed (纵向, then 横向), and directions are matched against these texts with
// findText. A direction that is not among them gives index -1, which leaves the box with nothing
// chosen.
QComboBox *directionBox(QWidget *parent, const char *name)
{
    auto *b = new QComboBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    return b;
}

QSpinBox *offsetBox(QWidget *parent, const char *name)
{
    auto *b = new QSpinBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    // The units are tenths of a millimetre, so the range is ±300 mm. A larger value passed to
    // setValue is clamped to the range, so a preset of 5000 shows as 3000.
    b->setRange(-3000, 3000);
    b->setSuffix(QStringLiteral(" 0.1mm"));
    return b;
}

} // namespace

TfrmPrinterParam::TfrmPrinterParam(Tfm_Main &main, const QString &printer, QWidget *parent)
    : QDialog(parent), m_main(main)
{
    setObjectName(QStringLiteral("frmPrinterParam"));
    setWindowTitle(QStringLiteral("打印机整体偏移参数适配"));
    setMinimumWidth(640); // room for the group titles and the paper guide texts
    auto *layout = new QVBoxLayout(this);

    auto *group1 = new QGroupBox(this);
    // The caption as a label: a group box title in a CJK fallback font loses its last character.
    auto *title1 = new QLabel(QStringLiteral("1.【选取】系统预置常用可参考的打印机设置"), this);
    title1->setStyleSheet(QStringLiteral("font-weight: bold"));
    auto *g1 = new QHBoxLayout(group1);
    auto *f1 = new QFormLayout;
    cb_PrintersWeKnow = new QComboBox(group1);
    cb_PrintersWeKnow->setObjectName(QStringLiteral("cb_PrintersWeKnow"));
    edtOX = new QLineEdit(group1);
    edtOX->setObjectName(QStringLiteral("edtOX"));
    edtOY = new QLineEdit(group1);
    edtOY->setObjectName(QStringLiteral("edtOY"));
    cbODirection = directionBox(group1, "cbODirection");
    edtOBoardPosition = new QLineEdit(group1);
    edtOBoardPosition->setObjectName(QStringLiteral("edtOBoardPosition"));
    // Only the lower group is applied, so the preset fields cannot be edited.
    for (QLineEdit *e : {edtOX, edtOY, edtOBoardPosition})
        e->setReadOnly(true);
    cbODirection->setEnabled(false);
    f1->addRow(QStringLiteral("选择相近的打印机型号："), cb_PrintersWeKnow);
    f1->addRow(QStringLiteral("打印再向右偏移(0.1mm)："), edtOX);
    f1->addRow(QStringLiteral("打印再向下偏移(0.1mm)："), edtOY);
    f1->addRow(QStringLiteral("打印机方向:"), cbODirection);
    f1->addRow(QStringLiteral("打印机挡板位置说明："), edtOBoardPosition);
    g1->addLayout(f1, 1);
    Image1 = new QLabel(group1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(160, 120);
    Image1->setFrameShape(QFrame::StyledPanel);
    Image1->setScaledContents(true);
    g1->addWidget(Image1);
    layout->addWidget(title1);
    layout->addWidget(group1);

    auto *hint = new QLabel(QStringLiteral("先选取与您的票据打印机最相近的型号，再在下面调整偏移，应用后打印一张测试票据；"
                                           "直到位置合适为止。个别单据仍有偏差时，请用“打印整体偏移调整”单独微调。"),
                            this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto *group2 = new QGroupBox(this);
    // The caption as a label: a group box title in a CJK fallback font loses its last character.
    auto *title2 = new QLabel(QStringLiteral("2.【确认】您选择的适配型号偏移参数调整"), this);
    title2->setStyleSheet(QStringLiteral("font-weight: bold"));
    auto *f2 = new QFormLayout(group2);
    cb_PrintersClient = new QComboBox(group2);
    cb_PrintersClient->setObjectName(QStringLiteral("cb_PrintersClient"));
    edtUPrinter = new QLineEdit(group2);
    edtUPrinter->setObjectName(QStringLiteral("edtUPrinter"));
    edtUX = offsetBox(group2, "edtUX");
    edtUY = offsetBox(group2, "edtUY");
    cbUDirection = directionBox(group2, "cbUDirection");
    edtUBoardPosition = new QLineEdit(group2);
    edtUBoardPosition->setObjectName(QStringLiteral("edtUBoardPosition"));
    f2->addRow(QStringLiteral("您的票据打印机："), cb_PrintersClient);
    f2->addRow(QStringLiteral("需要设置的型号："), edtUPrinter);
    f2->addRow(QStringLiteral("打印再向右偏移："), edtUX);
    f2->addRow(QStringLiteral("打印再向下偏移："), edtUY);
    f2->addRow(QStringLiteral("打印方向："), cbUDirection);
    f2->addRow(QStringLiteral("打印机挡板位置说明："), edtUBoardPosition);
    layout->addWidget(title2);
    layout->addWidget(group2);

    auto *buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("3.【应用】到所有单据"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("打印参数应用到所有的单据（打印整体偏移,打印方向等）"));
    Button1 = new QPushButton(QStringLiteral("【退出设置】"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(Button1);
    layout->addLayout(buttons);

    // The installed printers, the box fixed to the one chosen in the lock window.
    cb_PrintersClient->addItems(m_main.installedPrinters());
    if (!printer.isEmpty()) {
        // The loop does not break, so when several installed names match case-insensitively the
        // last one is chosen. For example, "epson lq" selects an item "EPSON LQ".
        int index = -1;
        for (int i = 0; i < cb_PrintersClient->count(); ++i)
            if (cb_PrintersClient->itemText(i).compare(printer, Qt::CaseInsensitive) == 0)
                index = i;
        // A printer that is not installed is still added and shown, so the box always names the
        // printer passed in.
        if (index < 0) {
            cb_PrintersClient->addItem(printer);
            index = cb_PrintersClient->count() - 1;
        }
        cb_PrintersClient->setCurrentIndex(index);
        cb_PrintersClient->setEnabled(false);
    }

    const IniFile &ini = m_main.ctx().userIni();
    cb_PrintersWeKnow->addItems(presetModels(ini));
    // This shows the first preset model, or an empty preset when the ini lists none.
    loadPreset(cb_PrintersWeKnow->currentText());
    bool hasX = false, hasY = false;
    // An offset is set only when the ini stored one (hasX or hasY). Otherwise the spin box keeps
    // 0.
    if (const auto use = lastPrinterUse(ini, &hasX, &hasY)) {
        edtUPrinter->setText(use->model);
        edtUBoardPosition->setText(use->board);
        if (hasX)
            edtUX->setValue(use->x);
        if (hasY)
            edtUY->setValue(use->y);
        cbUDirection->setCurrentIndex(cbUDirection->findText(use->direction.trimmed()));
    }

    // Enter in a field does not apply the preset to every template.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    // activated fires only on a choice made by the user, so filling the box above does not
    // overwrite the last use loaded from the ini.
    connect(cb_PrintersWeKnow, &QComboBox::activated, this, &TfrmPrinterParam::cb_PrintersWeKnowChange);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmPrinterParam::BitBtn1Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
}

void TfrmPrinterParam::loadPreset(const QString &model)
{
    // The text fields come straight from the ini. The offsets stay as text here and are parsed
    // only when copied into the spin boxes.
    const PrinterPreset p = quillet::loadPreset(m_main.ctx().userIni(), model);
    edtOX->setText(p.x);
    edtOY->setText(p.y);
    edtOBoardPosition->setText(p.board);
    // This shows the start of a long board note rather than its end.
    edtOBoardPosition->setCursorPosition(0);
    cbODirection->setCurrentIndex(cbODirection->findText(p.direction.trimmed()));
    QPixmap picture;
    // The picture lies in the program folder; a name leading out of it is not followed.
    QString image = p.image.trimmed();
    image.replace(u'\\', u'/'); // a path written on Windows
    // An empty name or one containing ".." leaves the pixmap null, and setting a null pixmap
    // clears the picture of the previous preset.
    if (!image.isEmpty() && !image.contains(QStringLiteral("..")))
        picture.load(m_main.ctx().getRunPath() + image);
    Image1->setPixmap(picture);
}

void TfrmPrinterParam::cb_PrintersWeKnowChange()
{
    loadPreset(cb_PrintersWeKnow->currentText());
    // toInt gives 0 for text that is not a number, so a preset with a blank offset resets the spin
    // box to 0.
    edtUX->setValue(edtOX->text().trimmed().toInt());
    edtUY->setValue(edtOY->text().trimmed().toInt());
    cbUDirection->setCurrentIndex(cbODirection->currentIndex());
    edtUBoardPosition->setText(edtOBoardPosition->text());
    // The model field takes the installed printer's name, not the preset's model name.
    edtUPrinter->setText(cb_PrintersClient->currentText());
}

bool TfrmPrinterParam::BitBtn1Click()
{
    AppContext &ctx = m_main.ctx();
    // The board note is shown in the question so the clerk sets the paper guide before a test
    // print. Answering no returns false with nothing written.
    if (!ctx.alert(QStringLiteral("你确认对所有单据应用该设置吗？\n请在打印测试前调整好挡板！-") + edtUBoardPosition->text(),
                   QStringLiteral("确认"), true))
        return false;
    PrinterUse use;
    use.model = edtUPrinter->text().trimmed();
    use.printer = cb_PrintersClient->currentText().trimmed();
    use.x = edtUX->value();
    use.y = edtUY->value();
    use.direction = cbUDirection->currentText();
    use.board = edtUBoardPosition->text();
    // Everything is checked before anything is written.
    if (const QString refusal = applyRefusal(use); !refusal.isEmpty()) {
        ctx.alert(refusal);
        const QString field = refusedField(use);
        if (field == u"model")
            edtUPrinter->setFocus();
        else if (field == u"direction")
            cbUDirection->setFocus();
        return false;
    }
    QString err;
    // The templates are written first. If this fails, the ini and the default printer stay as they
    // were.
    if (!applyToAllTemplates(ctx.db(), use.x, use.y, *directionFlag(use.direction), &err)) {
        ctx.DebugOutN(QStringLiteral("TfrmPrinterParam"), err);
        ctx.alert(QStringLiteral("应用单据失败！！") + err);
        return false;
    }
    // Success is reported here, before the ini is written, so a later failure still leaves every
    // template changed.
    ctx.alert(QStringLiteral("应用单据成功！"));
    if (!writePrinterUse(ctx.userIni(), use, &err)) {
        ctx.alert(QStringLiteral("配置保存失败！") + err);
        return false;
    }
    // A false return here means the templates and ini were written but the printer was not
    // changed.
    if (!m_main.setDefaultPrinter(use.printer)) {
        ctx.alert(QStringLiteral("配置已保存，但没有找到打印机【") + use.printer + QStringLiteral("】，票据打印机没有改变！"));
        return false;
    }
    ctx.alert(QStringLiteral("配置修改成功！"));
    return true;
}

} // namespace quillet
