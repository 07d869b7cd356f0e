#pragma once
// The print preview: the template's page at true size on the screen, each item's sample text
// drawn by the print engine itself, centimetre rulers on the frame and on the page, the page
// moved by the overall offset (shown here, not stored), and the sample-text grid.

#include <QDialog>
#include <QImage>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace quillet {

class AppContext;
class PreviewCanvas;

class Tfm_PrintPreview : public QDialog {
    Q_OBJECT
public:
    // dpi: the screen's logical resolution (0: ask the screen).
    Tfm_PrintPreview(AppContext &ctx, int templateId, QWidget *parent = nullptr, double dpi = 0);

    // Loads the title, the offsets, the sample texts and draws the page. False when the
    // template's kind is unknown (said already).
    bool loadItems();
    // Draws the page again from the database.
    void redraw();
    double dpi() const { return m_dpi; }
    const QImage &page() const { return m_page; }
    // Where the page stands on the canvas, pixels (the offset, or 0,0 when ignored).
    QPoint pageOrigin() const;
    PreviewCanvas *canvas() const { return m_canvas; }

    QLabel *LbTitle;
    QSpinBox *XMove, *YMove;
    QLineEdit *edtMoveX, *edtMoveY;
    QCheckBox *ckNoMoveXY;
    QPushButton *btEditPreviewData, *btClose;
    QTableWidget *DBGrid1;

private:
    void loadGrid();
    void offsetChanged();

    AppContext &m_ctx;
    int m_id;
    QString m_kind;
    double m_dpi;
    QImage m_page;
    PreviewCanvas *m_canvas;
    bool m_gridLoading = false;
};

// The page with its rulers.
class PreviewCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PreviewCanvas(QWidget *parent = nullptr) : QWidget(parent) {}
    void setPage(const QImage *page, double dpi) { m_page = page; m_dpi = dpi; update(); }
    // The page's place relative to the rulers' zero: the offset in pixels.
    void setOrigin(QPoint origin) { m_origin = origin; update(); }
    QPoint origin() const { return m_origin; }
    // The page in front of the frame's fixed rulers (offset ignored) or behind them.
    void setInFront(bool front);
    // Ruler thickness, pixels.
    static constexpr int kRuler = 12;
    // Where the fixed rulers' 0 cm lies on the canvas.
    static QPoint zero();

signals:
    void pressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void ruler(QPainter &p, QPoint zeroAt, int strip, int cm, bool horizontal, bool page);
    const QImage *m_page = nullptr;
    double m_dpi = 96;
    QPoint m_origin;
    bool m_front = false;
};

} // namespace quillet
