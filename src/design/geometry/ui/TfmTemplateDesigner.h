#pragma once
// Design mode: the template's picture at a chosen zoom with every printed item laid over it
// as a box where the print engine prints it; items are selected, dragged, moved and changed
// one by one or in batches, every change written to the item's row at once.

#include "design/geometry/DesignStore.h"

#include <QDialog>
#include <QImage>
#include <QSet>

#include <functional>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace quillet {

class AppContext;

// The page: picture and boxes, painted; presses and drags reported by item code.
class DesignPage : public QWidget {
    Q_OBJECT
public:
    explicit DesignPage(QWidget *parent = nullptr);
    void setPicture(const QImage &picture) { m_picture = picture; update(); }
    void setPageSize(QSize size);
    std::vector<design::ItemBox> boxes;
    QSet<QString> selected; // codes
    bool transparent = false;
    // The code of the box under a point; empty when none.
    QString codeAt(QPoint p) const;
    // Moves every box of the item so that its first box's top-left is at `topLeft`.
    void moveItemTo(const QString &code, QPoint topLeft);
    QPoint itemTopLeft(const QString &code) const;
    bool canDrag = false;

signals:
    void pressed(const QString &code);
    void doubleClicked(const QString &code);
    void dragged(const QString &code, QPoint topLeft);
    void dropped(const QString &code, QPoint topLeft);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QImage m_picture;
    QImage m_scaled;
    QString m_dragCode;
    QPoint m_pressAt, m_grab;
    bool m_dragging = false;
};

class TfmTemplateDesigner : public QDialog {
    Q_OBJECT
public:
    // dpi: the screen's logical resolution (0: ask the screen).
    TfmTemplateDesigner(AppContext &ctx, QWidget *parent = nullptr, double dpi = 0);

    void setCheckTypeID(int id);
    int checkTypeId() const { return m_store.templateId(); }
    // The four loads of showing: title, template information, items, item list. False when the
    // template's kind is unknown (said already; the window closes).
    bool loadAll();
    // Recomputes the ratio from the page as drawn.
    void calculateRatio();
    const design::ViewScale &scale() const { return m_scale; }
    // Paints every item again (full load) or one item (after a change).
    void paintAll();
    void paintItem(const QString &code);
    // Selection by code as the picture selects (single mode replaces).
    void pressItem(const QString &code);
    void addLine(const QString &line, bool loadProperties);
    QStringList selectedCodes() const;
    void clearSelection();
    void loadProperties(const QString &code);
    // Saves one field of the single selected item from the property panel.
    void saveField(const QString &column, const QString &value);
    void saveXYWH();
    // Drag of an item's box to a top-left pixel: fields follow, saved on drop.
    void dragTo(const QString &code, QPoint topLeft, bool drop);
    void moveSelected(const QString &column, int sign);
    void setZoom(const QString &text);
    void setMultiple(bool on);
    void selectGroup(const QString &group);
    void saveBillSize();
    void updateTestData();
    // Called after every change that an open bill form may show.
    std::function<void(int id)> changed;
    // Opens the entry-field layout window of a template ("【填写项目设置】", BitBtn1); set by the
    // program when it installs that window. Unset, the button is disabled.
    static inline std::function<void(QWidget *parent, int templateId)> openEntryLayout;

    DesignPage *page;
    QLabel *LbTitle;
    QListWidget *lstAllCtlNames, *lstSelectedNames;
    QRadioButton *rbSingle, *rbMultiple;
    QComboBox *cbSelGroup, *cbZoom, *cbFontName, *cbTestData;
    QWidget *PanelProperty;
    QTabWidget *PageControlUpdate;
    QSpinBox *edtCtlX, *edtCtlY, *edtCtlW, *edtCtlH, *edtFontSize, *edtBreakNum, *edtFontSizeBreak, *edtLineH,
        *edtAveWidth, *edtIncreaseX, *edtIncreaseY;
    QComboBox *cbTabFontSize, *cbTabFontName;
    QCheckBox *ckBold, *ckItalic, *ckUnderLine, *ckMutiLineOn, *ckWidthAveOn, *ckTransportColor;
    QRadioButton *alLeft, *alCenter, *alRight;
    QLineEdit *edtDefaultValue, *edtPWidth, *edtPHeight, *edtMMDivPixValueX, *edtMMDivPixValueY;
    QSlider *StepLenth;
    QLabel *lbStepWidth;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *btSaveXYWH, *btSaveXY, *btMaxVeiw, *btUpdateTestData, *btCaculateMMDivPix;
    QList<QLabel *> stateBar1;

private:
    void buildUi();
    void highlight();
    void showPanels();
    // The wrapping fields and the caption of the wrapping box follow whether it is on.
    void showWrapFields(bool on);
    int step() const;
    void notify();

    AppContext &m_ctx;
    design::DesignStore m_store;
    design::TemplateInfo m_info;
    design::ViewScale m_scale;
    double m_dpi;
    int m_zoom = 100;
    bool m_loading = false;
    bool m_multiple = false;
};

} // namespace quillet
