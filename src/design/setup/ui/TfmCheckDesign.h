#pragma once
// "模板设计": where the entry fields of a template are placed over its picture. One layout
// control per item of the bill kind; the clerk picks, drags, nudges, resizes and hides them,
// sets an item's default value and the captions of the free tick boxes. Only the screen
// geometry (SrcX … SrcH) changes here, never the print position.
//
// Every move, resize or hide marks the current item unsaved; it is saved when another item
// is picked, the template changes or the window closes. On closing, the cache file of every
// template changed here is rebuilt.

#include "design/setup/EntryLayout.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSet>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QScrollArea;
class QSlider;
class QTimer;

namespace quillet {

class AppContext;

class TfmCheckDesign : public QDialog {
    Q_OBJECT
public:
    // templateId ≤ 0: the main window's current template, else the default one.
    TfmCheckDesign(AppContext &ctx, int templateId, QWidget *parent = nullptr);
    ~TfmCheckDesign() override;

    // False when there is no template at all (the clerk has been told).
    bool hasTemplate() const { return m_id > 0; }
    int templateId() const { return m_id; }
    QString kind() const { return m_kind; }
    // Templates whose layout was saved while the window was open.
    QSet<int> changedTemplates() const { return m_changed; }

    // The layout control of an item (upper-cased code), null when the item has none.
    QWidget *layoutControl(const QString &code) const { return m_controls.value(code.toUpper()); }
    QString currentItem() const { return m_current; }
    bool unsaved() const { return m_dirty; }

    // What the clerk does.
    void pickListLine(const QString &label);
    void pickControl(QWidget *control);
    enum class SaveMode { Explicit, Auto, Silent };
    bool saveCurrent(SaveMode mode);
    void arrowButton(Direction d);
    void keyMove(Direction d, bool ctrl, bool shift);
    void nCheckBoxSetClick();
    void refresh(); // "刷 新(&R)"
    void selectKind(const QString &kind);
    void selectTemplateName(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void buildUi();
    void openTemplate(int id);
    void buildTemplate(int id, bool force);
    void loadItemList();
    void clearControls();
    QWidget *makeControl(const KindItem &item);
    void applyTickCaptions(const QString &captions);
    void highlight(QWidget *control, bool picked);
    ItemFields shownFields() const;
    void showFields(const ItemFields &f);
    void applyBoxesToControl();
    void geometryEdited(bool leaving);
    QString itemLabel(QWidget *control) const;
    void setMessage(const QString &text);
    void blink();
    void finishWindow();

    AppContext &m_ctx;
    int m_id = 0;
    QString m_kind, m_templateName;
    int m_builtId = -1;
    QString m_listKind;
    QString m_current; // upper-cased code of the current item
    QString m_previous;
    bool m_dirty = false;
    bool m_loading = false;
    bool m_finished = false;
    QSize m_picture;
    ItemFields m_font; // the sample font's name, size and styles
    QHash<QString, QWidget *> m_controls;
    QHash<QString, KindItem> m_items;
    QSet<int> m_changed;
    QPointer<QWidget> m_dragging;
    QPoint m_dragOffset;
    bool m_dragged = false;
    bool m_blinkOn = false;

    QComboBox *cbCheckTypeNameList, *cbTypeLastName;
    QPushButton *btRefreshCheck, *btSaveCheck;
    QListWidget *listCtlLabel;
    QMenu *m_listMenu;
    QCheckBox *ckHidden;
    QLineEdit *SrcX, *SrcY, *SrcH, *SrcW;
    QSlider *barMM;
    QLabel *m_stepLabel;
    QPushButton *btRunU, *btRunL, *btRunR, *btRunD;
    QLineEdit *edtDefaultVal;
    QLabel *lbFont, *lbMessage;
    QScrollArea *m_scroll;
    QWidget *panelImg;
    QLabel *imgBg;
    QLabel *m_status0, *m_status1;
    QTimer *m_timer;
};

// Opens the layout window for a template, modally; afterwards the open bill forms of the
// templates it changed lay themselves out again, keeping their values. The frame is found
// from `parent` when it lies in the main window.
void openCheckDesign(AppContext &ctx, int templateId, QWidget *parent = nullptr);

} // namespace quillet
