#pragma once
// The recognition window ("Tarnvik软件-收发件人资料识别"): a pasted delivery text is cleaned and
// split into the waybill's fields; every box offers the other candidates and shows which
// recognition stage filled it. The result goes to the waybill form (receiver or sender) or
// onto the batch list, through hooks the opener sets.

#include "core/TPerson.h"
#include "express/address/AddressRecognizer.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace quillet {

class AppContext;

// How the result reaches the waybill form; `open` false (or unset) when no form is open.
struct MatchAddrWaybillHooks {
    std::function<bool()> open;
    std::function<void(const TPersonKDD &)> setReceiver;
    std::function<void(const TPersonKDD &)> setSender;
    std::function<void(const QString &)> setGoods;  // the form's 物品内容
    std::function<void(const QString &)> setRemark; // the form's 备注
};

// The batch window: `open` false (or unset) when it does not exist; `reload` lists its rows again.
struct MatchAddrBatchHooks {
    std::function<bool()> open;
    std::function<void()> reload;
};

class TfrmMatchAddr : public QDialog {
    Q_OBJECT
public:
    // Options kept in configtable.
    static const QString &remarkOption();      // "ckRemark"
    static const QString &goodsOption();       // "ckWPNR"
    static const QString &containOption();     // "checkContainSS"

    explicit TfrmMatchAddr(AppContext &ctx, QWidget *parent = nullptr);

    // The opening from the waybill form: "2.0" hidden, "2.1" enabled.
    void setWaybillMode(const MatchAddrWaybillHooks &hooks);
    // The opening from the batch window: "2.1" disabled, "2.0" shown.
    void setBatchMode(const MatchAddrBatchHooks &hooks);
    bool batchMode() const { return m_batch; }
    // Every showing pastes the clipboard and recognises it; tests may turn that off.
    void setPasteOnShow(bool on) { m_pasteOnShow = on; }

    void btPasteAndMatchClick(); // "1.1 粘贴剪切板并识别"
    void btMatchOnlyClick();     // "1.2 只识别以上内容>>"
    void btSampleClick();        // "示例地址格式"
    void btSaveRemarkClick();    // "存为附注>>"
    // The paste buttons: 0 "2.0 粘贴不关闭", 1 "2.1 粘贴为发件人", 2 "2.2 粘贴为收件人".
    void paste(int which);

    QComboBox *box(const QString &name) const; // by object name: edtCompany, edtName, ...
    QString stageText(const QString &name) const; // what the box's stage mark says
    QPlainTextEdit *memo() const { return memoFrom; }
    QLineEdit *remarkBox() const { return edtRemark; }
    QListWidget *notesList(int tab) const;
    // The text a stage mark shows.
    static QString stageCaption(AddressStage stage);
    AddressOptions options() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void clearBoxes();
    void showResult(const AddressResult &r);
    void setField(const QString &name, const AddressField &f);
    void applyContainRule();
    void sourceChanged();
    void loadNotes(int tab, bool again = false);
    AddressSource source() const;

    AppContext &m_ctx;
    AddressRecognizer m_recognizer;
    bool m_batch = false;
    bool m_pasteOnShow = true;
    MatchAddrWaybillHooks m_waybill;
    MatchAddrBatchHooks m_batchHooks;
    bool m_notesLoaded[3] = {false, false, false};

    QPlainTextEdit *memoFrom;
    QHash<QString, QComboBox *> m_boxes;
    QHash<QString, QLabel *> m_stages;
    QLineEdit *edtRemark;
    QCheckBox *ckContainProviceCity, *ckWPNR, *ckRemark, *ckClearCompany, *ckDivisions;
    QRadioButton *m_sources[4];
    QLabel *m_hint;
    QTabWidget *m_notes;
    QListWidget *m_noteLists[3];
    QPushButton *btPasteNoClose, *btPasteToFJR, *btPasteToSJR;
};

// The one recognition window of the program (made on first use, kept until the end).
TfrmMatchAddr &matchAddrWindow(AppContext &ctx, QWidget *parent = nullptr);
// The waybill form's "地址串识别(&W)": the window in waybill mode, shown modally.
void showMatchAddrForWaybill(AppContext &ctx, QWidget *parent, const MatchAddrWaybillHooks &hooks);
// The batch window's "识别复制串或输入": the window in batch mode, shown modally.
void showMatchAddrForBatch(AppContext &ctx, QWidget *parent, const MatchAddrBatchHooks &hooks);

} // namespace quillet
