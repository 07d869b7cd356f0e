#pragma once
// The overall print offset of one template at a time: offsets, feed direction, entry-screen
// size and real bill size, saved to the template's row; the calibration sheet's reading.

#include "design/geometry/OffsetModel.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace quillet {

class AppContext;

class TfrmPrintOffset : public QDialog {
    Q_OBJECT
public:
    // templateId: the template to show first (0 or less: none chosen).
    TfrmPrintOffset(AppContext &ctx, int templateId, QWidget *parent = nullptr);
    ~TfrmPrintOffset() override;

    int templateId() const { return m_id; }
    // Fills the list and loads the template (done when the window is first shown).
    void formShow();
    // Loads the selected list line.
    void loadParam();
    // Saves the seven values; with fromButton the outcome is shown in a box, else in the caption.
    design::OffsetSave btSaveMoveClick(bool fromButton);
    // Arrow clicks: dx, dy in 0.1 mm (±10), then an automatic save.
    void arrowClick(int dx, int dy);
    // Adds the calibration sheet's reading (0.1 mm right and down) to the offsets and saves.
    void applyCalibration();

    // What "整体上差不多…" and "预览" open; the lead's frame sets the real ones.
    std::function<void(int id)> openDesigner;
    std::function<void(int id)> openPreview;
    std::function<void(int id)> printCalibration;

    QListWidget *listCheckTypeName;
    QLabel *lbTypeName;
    QSpinBox *XMove, *YMove, *edtTWidth, *edtTHeight, *edtPWidth, *edtPHeight;
    QSpinBox *edtCalX, *edtCalY;
    QLabel *lbMoveX, *lbMoveY, *lbWidth, *lbHeight;
    QToolButton *btLeft, *btRight, *btUp, *btDown; // UpDown1, UpDown2
    QRadioButton *rdZX, *rdHX;
    QPushButton *btSaveMove, *Button1, *btPrintItemSet, *btPreviewIt, *btApplyCalibration, *btPrintCalibration;
    QLabel *lbHaveALook1, *lbHaveALook2, *Label25;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    design::OffsetValues fieldValues() const;
    void showValues(const design::OffsetValues &v);
    void updateHints();
    void showPicture(const QString &file);
    void openWebPage();

    AppContext &m_ctx;
    design::OffsetModel m_model;
    int m_id;
    QString m_typeName;
    bool m_shown = false;
    bool m_loading = false;
};

} // namespace quillet
