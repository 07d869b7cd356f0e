/*
 * Builds the print-preview dialog: a toolbar of offset spin boxes, a hidden sample-text grid and a
 * scrolling PreviewCanvas. The constructor wires the signals and then calls loadItems, which reads
 * the template through DesignStore, sets the offsets with signals blocked, renders the page, fills
 * the grid and places the page. An edit in the grid's content column is written to NameDict and
 * the page is rendered again. The canvas keeps only a pointer to the dialog's m_page, so redraw
 * hands it the pointer again each time it replaces the image.
 */
#include "Tfm_PrintPreview.h"

#include "design/geometry/DesignStore.h"
#include "design/geometry/DesignUnits.h"
#include "design/geometry/PreviewRenderer.h"

#include "core/AppContext.h"
#include "core/Database.h"

#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSqlRecord>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quillet {

using namespace design;

Tfm_PrintPreview::Tfm_PrintPreview(AppContext &ctx, int templateId, QWidget *parent, double dpi)
    : QDialog(parent), m_ctx(ctx), m_id(templateId)
{
    setObjectName(QStringLiteral("fm_PrintPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    // Without a primary screen the resolution falls back to 96.
    if (dpi <= 0) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        dpi = screen ? screen->logicalDotsPerInchX() : 96;
    }
    m_dpi = dpi;

    auto *root = new QVBoxLayout(this);
    LbTitle = new QLabel(this);
    LbTitle->setObjectName(QStringLiteral("LbTitle"));
    QFont f = LbTitle->font();
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    LbTitle->setFont(f);
    root->addWidget(LbTitle);

    auto *bar = new QHBoxLayout;
    const auto offsetBox = [&](const char *name) {
        auto *s = new QSpinBox(this);
        s->setObjectName(QLatin1String(name));
        // Offsets are hundredths of a centimetre, the unit offsetChanged divides by 100, so the
        // range is ±30 cm in 0.05 cm steps.
        s->setRange(-3000, 3000);
        s->setSingleStep(5);
        return s;
    };
    XMove = offsetBox("XMove");
    YMove = offsetBox("YMove");
    edtMoveX = new QLineEdit(this);
    edtMoveX->setObjectName(QStringLiteral("edtMoveX"));
    edtMoveY = new QLineEdit(this);
    edtMoveY->setObjectName(QStringLiteral("edtMoveY"));
    for (QLineEdit *e : {edtMoveX, edtMoveY}) {
        e->setReadOnly(true);
        e->setFixedWidth(60);
    }
    ckNoMoveXY = new QCheckBox(QStringLiteral("忽略整体偏移预览"), this);
    ckNoMoveXY->setObjectName(QStringLiteral("ckNoMoveXY"));
    btEditPreviewData = new QPushButton(QStringLiteral("修改预览数据"), this);
    btEditPreviewData->setObjectName(QStringLiteral("btEditPreviewData"));
    btClose = new QPushButton(QStringLiteral("关  闭"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    bar->addWidget(new QLabel(QStringLiteral("整体打印右移："), this));
    bar->addWidget(XMove);
    bar->addWidget(edtMoveX);
    bar->addWidget(new QLabel(QStringLiteral("厘米"), this));
    bar->addWidget(new QLabel(QStringLiteral("整体打印下移："), this));
    bar->addWidget(YMove);
    bar->addWidget(edtMoveY);
    bar->addWidget(new QLabel(QStringLiteral("厘米"), this));
    bar->addWidget(ckNoMoveXY);
    bar->addStretch();
    bar->addWidget(btEditPreviewData);
    bar->addWidget(btClose);
    root->addLayout(bar);

    auto *body = new QHBoxLayout;
    DBGrid1 = new QTableWidget(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumnCount(4);
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("CtlName"), QStringLiteral("项目名"),
                                        QStringLiteral("内容")});
    DBGrid1->setColumnHidden(0, true);
    DBGrid1->setColumnHidden(1, true);
    DBGrid1->setColumnWidth(2, 80);
    DBGrid1->setColumnWidth(3, 400);
    DBGrid1->setFixedWidth(520);
    DBGrid1->hide();
    DBGrid1->installEventFilter(this);
    body->addWidget(DBGrid1);
    auto *scroll = new QScrollArea(this);
    m_canvas = new PreviewCanvas(scroll);
    m_canvas->setObjectName(QStringLiteral("panelCheck"));
    scroll->setWidget(m_canvas);
    // The canvas keeps the size that redraw gives it, so the scroll area scrolls over it instead
    // of squeezing it.
    scroll->setWidgetResizable(false);
    body->addWidget(scroll, 1);
    root->addLayout(body, 1);
    resize(1100, 700);

    connect(XMove, &QSpinBox::valueChanged, this, [this] { offsetChanged(); });
    connect(YMove, &QSpinBox::valueChanged, this, [this] { offsetChanged(); });
    connect(ckNoMoveXY, &QCheckBox::toggled, this, [this] { offsetChanged(); });
    connect(btEditPreviewData, &QPushButton::clicked, this, [this] { DBGrid1->setVisible(!DBGrid1->isVisible()); });
    connect(btClose, &QPushButton::clicked, this, &QDialog::close);
    // A click on the page puts it back behind the frame's rulers and the focus on closing.
    connect(m_canvas, &PreviewCanvas::pressed, this, [this] {
        m_canvas->setInFront(false);
        btClose->setFocus();
    });
    // Only column 3 is editable. The row's ID comes from column 0's UserRole data, and
    // m_gridLoading stops the writes that setItem would fire while loadGrid fills the table.
    connect(DBGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_gridLoading || item->column() != 3)
            return;
        QString err;
        const QVariant id = DBGrid1->item(item->row(), 0)->data(Qt::UserRole);
        if (!m_ctx.db().exec(QStringLiteral("update NameDict set CtlData=? where ID=?"), {item->text(), id}, &err))
            m_ctx.alert(QStringLiteral("更新失败！") + err);
        // The page is rendered again even when the update fails, and the grid is not reloaded.
        redraw();
    });
    loadItems();
}

bool Tfm_PrintPreview::loadItems()
{
    // A non-positive id clears the canvas and returns false without an alert.
    if (m_id <= 0) {
        setWindowTitle(QStringLiteral("未知的单据"));
        m_canvas->setPage(nullptr, m_dpi);
        return false;
    }
    DesignStore store(m_ctx, m_id);
    QString err;
    const auto info = store.loadTemplate(&err);
    if (!info) {
        m_ctx.alert(QStringLiteral("没有找到对应的单据信息~"));
        return false;
    }
    m_kind = info->kind;
    LbTitle->setText(QStringLiteral("【") + info->fullName + QStringLiteral("】打印预览"));
    {
        // With the signals blocked, setting the values does not run offsetChanged before the page
        // exists; it runs once at the end.
        const QSignalBlocker bx(XMove), by(YMove);
        XMove->setValue(info->xMove);
        YMove->setValue(info->yMove);
    }
    redraw();
    // loadGrid filters by m_kind, so it must come after m_kind is set above.
    loadGrid();
    offsetChanged();
    return true;
}

void Tfm_PrintPreview::redraw()
{
    QString err;
    // Any error text is shown, but the canvas still gets the image, or null when the image is
    // empty.
    m_page = renderPreviewPage(m_ctx, m_id, int(std::lround(m_dpi)), 0, 0, &err);
    if (!err.isEmpty())
        m_ctx.alert(err);
    m_canvas->setPage(m_page.isNull() ? nullptr : &m_page, m_dpi);
    // The canvas covers the page, or 24 × 20 cm if that is larger (the page rulers' lengths), plus
    // 30 cm (the largest offset) and a margin. With zero() at (24,24), side is 64.
    const int side = PreviewCanvas::zero().x() + 40;
    const QSize need(std::max(screenPixels(2400, m_dpi), m_page.width()) + screenPixels(3000, m_dpi) + side,
                     std::max(screenPixels(2000, m_dpi), m_page.height()) + screenPixels(3000, m_dpi) + side);
    m_canvas->resize(need);
}

void Tfm_PrintPreview::loadGrid()
{
    m_gridLoading = true;
    DBGrid1->setRowCount(0);
    QString err;
    const auto rows = m_ctx.db().records(QStringLiteral("select ID,CtlName,CtlLabel as 项目名,ctlData as 内容 from NameDict "
                                                        "where CheckTypeName=? order by ShowOrd DESC"),
                                         {m_kind}, &err);
    if (!err.isEmpty())
        m_ctx.alert(err);
    DBGrid1->setRowCount(int(rows.size()));
    // Every cell is filled from the record by column position, matching the select order ID,
    // CtlName, label, content.
    for (int i = 0; i < rows.size(); ++i) {
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(rows[i].value(c).toString());
            if (c != 3)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c == 0)
                item->setData(Qt::UserRole, rows[i].value(0));
            DBGrid1->setItem(i, c, item);
        }
    }
    m_gridLoading = false;
}

QPoint Tfm_PrintPreview::pageOrigin() const
{
    return m_canvas->origin();
}

void Tfm_PrintPreview::offsetChanged()
{
    // The spin value is in hundredths of a centimetre: 125 shows as 1.25.
    edtMoveX->setText(QString::number(XMove->value() / 100.0, 'g', 15));
    edtMoveY->setText(QString::number(YMove->value() / 100.0, 'g', 15));
    // Without the offset the page stands at the rulers' zero, in front of the frame's rulers.
    m_canvas->setInFront(ckNoMoveXY->isChecked());
    if (ckNoMoveXY->isChecked())
        m_canvas->setOrigin({0, 0});
    else
        m_canvas->setOrigin({screenPixels(XMove->value(), m_dpi), screenPixels(YMove->value(), m_dpi)});
}

// ---------------------------------------------------------------------------------------------

QPoint PreviewCanvas::zero()
{
    // Room for the frame's fixed ruler and the page's own ruler on each side.
    return {2 * kRuler, 2 * kRuler};
}

void PreviewCanvas::setInFront(bool front)
{
    m_front = front;
    update();
}

// The `page` flag picks the yellow page colours. When it is false, the horizontal ruler's last
// label also gets the offset caption.
void PreviewCanvas::ruler(QPainter &p, QPoint zeroAt, int strip, int cm, bool horizontal, bool page)
{
    // One tick a centimetre on both edges of a strip kRuler thick; the tick of 0 cm sits at
    // zeroAt (along the ruler), the strip at `strip` (across it).
    const int len = screenPixels(std::int64_t(cm) * 100, m_dpi);
    // The strip starts one kRuler before the 0 tick and ends one kRuler after the last tick, so
    // both end labels fit.
    const QRect r = horizontal ? QRect(zeroAt.x() - kRuler, strip, len + 2 * kRuler, kRuler)
                               : QRect(strip, zeroAt.y() - kRuler, kRuler, len + 2 * kRuler);
    p.fillRect(r, page ? QColor(255, 248, 205) : QColor(222, 222, 222));
    p.setPen(QColor(150, 150, 150));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    QFont f = p.font();
    f.setPixelSize(9);
    p.setFont(f);
    p.setPen(page ? QColor(120, 80, 0) : Qt::black);
    for (int n = 0; n <= cm; ++n) {
        const int d = screenPixels(std::int64_t(n) * 100, m_dpi);
        QString label = QString::number(n);
        // For example, the fixed horizontal ruler of 15 cm reads "0cm", 1 … 14 and then
        // "15cm(整体偏移)".
        if (n == 0 && horizontal)
            label = QStringLiteral("0cm");
        else if (n == cm && horizontal && !page)
            label += QStringLiteral("cm(整体偏移)");
        if (horizontal) {
            const int x = zeroAt.x() + d;
            p.drawLine(x, strip, x, strip + 2);
            p.drawLine(x, strip + kRuler - 3, x, strip + kRuler - 1);
            p.drawText(QPoint(x + 2, strip + kRuler - 2), label);
        } else {
            const int y = zeroAt.y() + d;
            p.drawLine(strip, y, strip + 2, y);
            p.drawLine(strip + kRuler - 3, y, strip + kRuler - 1, y);
            // The vertical ruler leaves its 0 tick unlabelled; only the horizontal ruler names
            // 0cm.
            if (n > 0)
                p.drawText(QPoint(strip + 1, y + 10), label);
        }
    }
}

void PreviewCanvas::mousePressEvent(QMouseEvent *event)
{
    // The base handler runs first; pressed carries no position.
    QWidget::mousePressEvent(event);
    emit pressed();
}

void PreviewCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    const QPoint z = zero();
    // With origin (0,0) the page's top-left is at (24,24), the fixed rulers' zero. Its own rulers
    // sit one kRuler above and left of it.
    const QPoint o = z + m_origin; // the page's top-left corner: the offset from the fixed zero
    const auto fixedRulers = [&] {
        // The frame's rulers do not move: the offset is read off them.
        ruler(p, z, 0, 15, true, false);
        ruler(p, z, 0, 10, false, false);
    };
    // The fixed rulers are painted either first, so the page and its rulers cover them, or last,
    // so they cover the page.
    if (m_front)
        fixedRulers();
    ruler(p, o, o.y() - kRuler, 24, true, true);
    ruler(p, o, o.x() - kRuler, 20, false, true);
    if (m_page)
        p.drawImage(o, *m_page);
    if (!m_front) // the page lies behind the frame's rulers
        fixedRulers();
}

} // namespace quillet
