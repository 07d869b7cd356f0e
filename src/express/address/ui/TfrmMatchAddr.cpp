/*
 * Builds and drives the address recognition dialog: pasted or typed delivery text is cleaned by an
 * AddressRecognizer, shown back in the memo, and its AddressResult is spread over ten editable
 * combo boxes, each with a stage mark beside it. Boxes and marks are kept in two hashes keyed by
 * the object names in kBoxes, so every later step finds them by name. Check box states persist
 * through the config table, and the notes tabs load their word lists from the database only when
 * first shown. The paste buttons turn the boxes into a TPersonKDD and hand it to either the
 * waybill hooks or the batch hooks, whichever mode was set last. One dialog is shared for the
 * whole program and reused by both openers.
 */
#include "TfrmMatchAddr.h"

#include "core/AppContext.h"
#include "core/Database.h"
#include "core/Gbk.h"
#include "core/ui/WindowState.h"
#include "express/persons/ReceiverList.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quillet {

namespace {

// One result row: the object name that becomes the key in m_boxes and m_stages, and the label
// shown to its left.
struct BoxDef {
    const char *name;
    const char16_t *label;
};
// The ten rows, in display order; paste and showResult look boxes up by these exact names, so
// renaming one here needs the same change there.
const BoxDef kBoxes[] = {
    {"edtCompany", u"单位全称"}, {"edtName", u"联系人"},  {"edtPhone", u"电话"},    {"edtHandset", u"手机"},
    {"cbCountry", u"国家"},      {"edtProvince", u"省"},  {"edtCity", u"市/县"},    {"edtTown", u"镇/区"},
    {"edtAddress", u"地址"},     {"edtZipcode", u"邮编"},
};

// Indexed by radio button position, and source() turns position i into AddressSource(i), so both
// arrays must follow the enum's order.
const char16_t *const kSourceNames[] = {u"淘宝收货地址", u"易趣收货地址", u"拍拍收货地址", u"其他地址"};
const char16_t *const kSourceHints[] = {
    u"  进入淘宝->已卖出的宝贝->鼠标移动到买主的名字：在提示框中点击【查看收货地址和留言】,复制弹出框里面的内容-粘贴过来。"
    u"识别率并不能保证100%，请稍加核对~",
    u"  暂时不支持特别对待易趣的收货地址，请用其他地址匹配！",
    u"  进入拍拍->已产生的销售->全部卖出的交易->交易详情：复制收货信息，粘贴到上面的输入区",
    u"  通用地址匹配格式~如有不完善请将你的“收货地址”和问题以邮件反馈给Tarnvik改进。由于软件用户量大请尽量减少电话反馈~",
};

// Invented people and places in the shapes of each source.
QString sampleText(AddressSource source)
{
    // Eachnet and the generic source both fall to the default, so they share the generic sample.
    switch (source) {
    case AddressSource::Taobao:
        return QStringLiteral("淘宝新格式（商城地址格式、发货管理地址格式也支持哦）:\r\n\r\n"
                              "收货地址:林晓雯，0755-26001234，13512345678，广东省 深圳市 南山区 科技园高新南一道8号 ，(518057)");
    case AddressSource::Paipai:
        return QStringLiteral("周子墨 浙江省 杭州市 西湖区 文三路100号(310012) 13600001111 0571-88001234");
    default:
        return QStringLiteral("公司:青禾文具有限公司\r\n姓名:韩雪梅\r\n电话:020-83001234\r\n手机:13711112222\r\n国家:中国\r\n"
                              "省:广东\r\n市:广州市\r\n地址:天河区体育西路99号\r\n邮编:510620");
    }
}

// Converts the recognizer's CRLF text for the editor: "a\r\nb\rc" becomes "a\nbc", since a
// leftover lone CR is dropped rather than turned into a line break.
QString forDisplay(QString memo)
{
    memo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memo.remove(u'\r');
    return memo;
}

// Reverses forDisplay before recognition: "a\r\nb\nc" first becomes "a\nb\nc", then every LF
// becomes CRLF, giving "a\r\nb\r\nc" without doubling existing CRs.
QString asMemo(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

} // namespace

// Each key is a function-local static, built once on first call and returned by reference.
const QString &TfrmMatchAddr::remarkOption()
{
    static const QString s = QStringLiteral("ckRemark");
    return s;
}
const QString &TfrmMatchAddr::goodsOption()
{
    static const QString s = QStringLiteral("ckWPNR");
    return s;
}
const QString &TfrmMatchAddr::containOption()
{
    static const QString s = QStringLiteral("checkContainSS");
    return s;
}

// AddressStage::None gives an empty caption, which leaves the mark blank.
QString TfrmMatchAddr::stageCaption(AddressStage stage)
{
    switch (stage) {
    case AddressStage::Patterns:
        return QStringLiteral("①规则");
    case AddressStage::Divisions:
        return QStringLiteral("②区划");
    case AddressStage::None:
        break;
    }
    return {};
}

// The recognizer is made once per dialog from substitutions read from the database, so later
// changes to them are not seen until a new dialog is built.
TfrmMatchAddr::TfrmMatchAddr(AppContext &ctx, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_recognizer(loadAddressSubstitutions(ctx.db()))
{
    setObjectName(QStringLiteral("TfrmMatchAddr"));
    setWindowTitle(QStringLiteral("Tarnvik软件-收发件人资料识别"));
    build();
    // build() must run first, since it creates these check boxes; their signals are blocked while
    // saved states are restored so no handler runs for them.
    const QSignalBlocker b1(ckRemark), b2(ckWPNR), b3(ckContainProviceCity), b4(ckDivisions);
    ckRemark->setChecked(ctx.getConfigByname(remarkOption()) == u"checked");
    ckWPNR->setChecked(ctx.getConfigByname(goodsOption()) == u"checked");
    // The contain option counts as on if either the stored text is "checked" or optionOn reports
    // it on.
    ckContainProviceCity->setChecked(ctx.getConfigByname(containOption()) == u"checked" ||
                                     ctx.optionOn(containOption()));
    ckDivisions->setChecked(divisionStageFromConfig(ctx.getConfigByname(QString::fromUtf16(kDivisionStageOption))));
    // Source 0 and its hint are the starting choice; only the first notes tab is filled now, the
    // others on first switch.
    m_sources[0]->setChecked(true);
    m_hint->setText(QString::fromUtf16(kSourceHints[0]));
    loadNotes(0);
    FormFaceLoad(ctx, this);
}

void TfrmMatchAddr::build()
{
    auto *top = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("复制的收发件人资料（可直接修改后点“1.2”重新识别）："), this));
    memoFrom = new QPlainTextEdit(this);
    memoFrom->setObjectName(QStringLiteral("memoFrom"));
    // The filter goes on the viewport, where mouse events arrive, so eventFilter can turn a double
    // click into select-all.
    memoFrom->viewport()->installEventFilter(this);
    left->addWidget(memoFrom, 1);
    auto *sources = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_sources[i] = new QRadioButton(QString::fromUtf16(kSourceNames[i]), this);
        m_sources[i]->setObjectName(QStringLiteral("rdSource%1").arg(i));
        sources->addWidget(m_sources[i]);
        // Radio clicks share one handler, which reads the checked button back through source()
        // rather than capturing i.
        connect(m_sources[i], &QRadioButton::clicked, this, [this] { sourceChanged(); });
    }
    left->addLayout(sources);
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("lbHint"));
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(QStringLiteral("color:#0c5aa6"));
    left->addWidget(m_hint);
    auto *run = new QHBoxLayout;
    auto *btPaste = new QPushButton(QStringLiteral("1.1 粘贴剪切板并识别"), this);
    btPaste->setObjectName(QStringLiteral("btPasteAndMatch"));
    auto *btMatch = new QPushButton(QStringLiteral("1.2 只识别以上内容>>"), this);
    btMatch->setObjectName(QStringLiteral("btMatchOnly"));
    auto *btSample = new QPushButton(QStringLiteral("示例地址格式"), this);
    btSample->setObjectName(QStringLiteral("btSample"));
    run->addWidget(btPaste);
    run->addWidget(btMatch);
    run->addWidget(btSample);
    left->addLayout(run);
    top->addLayout(left, 5);

    auto *right = new QVBoxLayout;
    auto *results = new QGroupBox(QStringLiteral("识别结果（下拉可选其他候选；右侧标记：①规则识别 ②行政区划校验）"), this);
    auto *grid = new QGridLayout(results);
    int row = 0;
    for (const BoxDef &d : kBoxes) {
        const QString name = QString::fromLatin1(d.name);
        auto *box = new QComboBox(results);
        box->setObjectName(name);
        box->setEditable(true);
        // NoInsert keeps typed text from being added to the candidate list; it stays only as the
        // current text.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumWidth(260);
        auto *stage = new QLabel(results);
        stage->setObjectName(QStringLiteral("stage_") + name);
        stage->setMinimumWidth(48);
        grid->addWidget(new QLabel(QString::fromUtf16(d.label) + QStringLiteral("："), results), row, 0, Qt::AlignRight);
        grid->addWidget(box, row, 1);
        grid->addWidget(stage, row, 2);
        m_boxes.insert(name, box);
        m_stages.insert(name, stage);
        ++row;
    }
    grid->addWidget(new QLabel(QStringLiteral("附注内容："), results), row, 0, Qt::AlignRight);
    edtRemark = new QLineEdit(results);
    edtRemark->setObjectName(QStringLiteral("edtRemark"));
    // The remark is capped at 60 characters as typed here; text set by code or paste is cut to the
    // same length.
    edtRemark->setMaxLength(60);
    grid->addWidget(edtRemark, row, 1);
    right->addWidget(results);

    auto *opts = new QGridLayout;
    ckContainProviceCity = new QCheckBox(QStringLiteral("含省市"), this);
    ckContainProviceCity->setObjectName(QStringLiteral("ckContainProviceCity"));
    ckWPNR = new QCheckBox(QStringLiteral("附注填充物品"), this);
    ckWPNR->setObjectName(QStringLiteral("ckWPNR"));
    ckRemark = new QCheckBox(QStringLiteral("附注填充备注"), this);
    ckRemark->setObjectName(QStringLiteral("ckRemark"));
    ckClearCompany = new QCheckBox(QStringLiteral("清空单位内容"), this);
    ckClearCompany->setObjectName(QStringLiteral("ckClearCompany"));
    ckDivisions = new QCheckBox(QStringLiteral("按行政区划校验补全（第二步）"), this);
    ckDivisions->setObjectName(QStringLiteral("ckDivisionCheck"));
    opts->addWidget(ckContainProviceCity, 0, 0);
    opts->addWidget(ckWPNR, 0, 1);
    opts->addWidget(ckRemark, 0, 2);
    opts->addWidget(ckClearCompany, 1, 0);
    opts->addWidget(ckDivisions, 1, 1, 1, 2);
    right->addLayout(opts);

    auto *pasteRow = new QHBoxLayout;
    btPasteNoClose = new QPushButton(QStringLiteral("2.0 粘贴不关闭"), this);
    btPasteNoClose->setObjectName(QStringLiteral("btPasteNoClose"));
    btPasteToFJR = new QPushButton(QStringLiteral("2.1 粘贴为发件人"), this);
    btPasteToFJR->setObjectName(QStringLiteral("btPasteToFJR"));
    btPasteToSJR = new QPushButton(QStringLiteral("2.2 粘贴为收件人"), this);
    btPasteToSJR->setObjectName(QStringLiteral("btPasteToSJR"));
    pasteRow->addWidget(btPasteNoClose);
    pasteRow->addWidget(btPasteToFJR);
    pasteRow->addWidget(btPasteToSJR);
    right->addLayout(pasteRow);

    auto *notesHead = new QHBoxLayout;
    notesHead->addWidget(new QLabel(QStringLiteral("可用备注或物品:"), this));
    notesHead->addStretch();
    auto *btSaveRemark = new QPushButton(QStringLiteral("存为附注>>"), this);
    btSaveRemark->setObjectName(QStringLiteral("btSaveRemark"));
    notesHead->addWidget(btSaveRemark);
    right->addLayout(notesHead);
    m_notes = new QTabWidget(this);
    m_notes->setObjectName(QStringLiteral("tabNotes"));
    const char16_t *tabs[] = {u"字典管理", u"历史物品", u"历史备注"};
    for (int i = 0; i < 3; ++i) {
        m_noteLists[i] = new QListWidget(m_notes);
        m_noteLists[i]->setObjectName(QStringLiteral("lbNotes%1").arg(i));
        m_notes->addTab(m_noteLists[i], QString::fromUtf16(tabs[i]));
        connect(m_noteLists[i], &QListWidget::itemDoubleClicked, this,
                [this](QListWidgetItem *item) { edtRemark->setText(item->text()); });
    }
    right->addWidget(m_notes, 1);
    top->addLayout(right, 6);

    connect(btPaste, &QPushButton::clicked, this, &TfrmMatchAddr::btPasteAndMatchClick);
    connect(btMatch, &QPushButton::clicked, this, &TfrmMatchAddr::btMatchOnlyClick);
    connect(btSample, &QPushButton::clicked, this, &TfrmMatchAddr::btSampleClick);
    connect(btSaveRemark, &QPushButton::clicked, this, &TfrmMatchAddr::btSaveRemarkClick);
    connect(btPasteNoClose, &QPushButton::clicked, this, [this] { paste(0); });
    connect(btPasteToFJR, &QPushButton::clicked, this, [this] { paste(1); });
    connect(btPasteToSJR, &QPushButton::clicked, this, [this] { paste(2); });
    // Switching tabs loads that tab once; loadNotes ignores later switches unless asked to reload.
    connect(m_notes, &QTabWidget::currentChanged, this, [this](int tab) { loadNotes(tab); });
    connect(ckRemark, &QCheckBox::clicked, this, [this](bool on) {
        m_ctx.setConfigByname(remarkOption(), on ? QStringLiteral("checked") : QStringLiteral("no"));
    });
    connect(ckWPNR, &QCheckBox::clicked, this, [this](bool on) {
        m_ctx.setConfigByname(goodsOption(), on ? QStringLiteral("checked") : QStringLiteral("no"));
    });
    // Turning the division stage on or off is saved and the memo is recognised again at once, so
    // the boxes reflect the new setting.
    connect(ckDivisions, &QCheckBox::clicked, this, [this](bool on) {
        m_ctx.setConfigByname(QString::fromUtf16(kDivisionStageOption), on ? QStringLiteral("checked") : QStringLiteral("no"));
        btMatchOnlyClick();
    });
    connect(ckContainProviceCity, &QCheckBox::clicked, this, [this] { applyContainRule(); });
    // Runs on every toggle, both on and off, and empties only the current company text.
    connect(ckClearCompany, &QCheckBox::toggled, this, [this] { m_boxes.value("edtCompany")->setCurrentText(QString()); });
    // Editing the address by hand reapplies the province/city rule when the edit is finished.
    connect(m_boxes.value("edtAddress")->lineEdit(), &QLineEdit::editingFinished, this, [this] { applyContainRule(); });
    // Only the name box's line edit is filtered, to catch an explicit paste there.
    m_boxes.value("edtName")->lineEdit()->installEventFilter(this);
}

QComboBox *TfrmMatchAddr::box(const QString &name) const
{
    // Returns null for a name not in kBoxes.
    return m_boxes.value(name);
}

QString TfrmMatchAddr::stageText(const QString &name) const
{
    const QLabel *l = m_stages.value(name);
    return l ? l->text() : QString();
}

QListWidget *TfrmMatchAddr::notesList(int tab) const
{
    return tab >= 0 && tab < 3 ? m_noteLists[tab] : nullptr;
}

AddressSource TfrmMatchAddr::source() const
{
    for (int i = 0; i < 4; ++i)
        if (m_sources[i]->isChecked())
            return AddressSource(i);
    // Falls back to Taobao when no radio button is checked.
    return AddressSource::Taobao;
}

AddressOptions TfrmMatchAddr::options() const
{
    AddressOptions o;
    o.source = source();
    o.containProvinceCity = ckContainProviceCity->isChecked();
    o.useDivisions = ckDivisions->isChecked();
    return o;
}

void TfrmMatchAddr::setWaybillMode(const MatchAddrWaybillHooks &hooks)
{
    // Each opener sets its mode before every showing, since the same dialog serves both; new hooks
    // replace the old ones.
    m_batch = false;
    m_waybill = hooks;
    btPasteNoClose->setVisible(false);
    btPasteToFJR->setEnabled(true);
}

void TfrmMatchAddr::setBatchMode(const MatchAddrBatchHooks &hooks)
{
    m_batch = true;
    m_batchHooks = hooks;
    btPasteNoClose->setVisible(true);
    btPasteToFJR->setEnabled(false);
}

void TfrmMatchAddr::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows the program requests trigger the automatic paste; spontaneous ones from the
    // window system, such as restoring a minimised window, do not. The call is queued so it runs
    // after the dialog is on screen, inside exec's event loop.
    if (m_pasteOnShow && !event->spontaneous())
        QMetaObject::invokeMethod(this, [this] { btPasteAndMatchClick(); }, Qt::QueuedConnection);
}

void TfrmMatchAddr::clearBoxes()
{
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        // Signals are blocked so clearing the address box does not fire editingFinished handlers;
        // the mark's style sheet is left as it was.
        const QSignalBlocker block(it.value());
        it.value()->clear();
        it.value()->setCurrentText(QString());
        m_stages.value(it.key())->clear();
        m_stages.value(it.key())->setToolTip(QString());
    }
}

void TfrmMatchAddr::setField(const QString &name, const AddressField &f)
{
    QComboBox *b = m_boxes.value(name);
    const QSignalBlocker block(b);
    // Candidates go in first, then the chosen text; as the box is editable, the text is shown even
    // when it is not one of the candidates.
    b->clear();
    b->addItems(f.candidates);
    b->setCurrentText(f.text);
    QLabel *mark = m_stages.value(name);
    mark->setText(stageCaption(f.stage));
    mark->setStyleSheet(f.stage == AddressStage::Divisions ? QStringLiteral("color:#1a7f37;font-weight:bold")
                                                           : QStringLiteral("color:#555"));
    mark->setToolTip(f.stage == AddressStage::Divisions ? QStringLiteral("由行政区划校验（第二步）填入或更正")
                     : f.stage == AddressStage::Patterns ? QStringLiteral("由规则识别（第一步）填入")
                                                         : QString());
}

// Boxes are cleared first so a field the result leaves empty shows no stale text or mark; the
// recognizer's district fills the town box.
void TfrmMatchAddr::showResult(const AddressResult &r)
{
    clearBoxes();
    setField(QStringLiteral("edtCompany"), r.company);
    setField(QStringLiteral("edtName"), r.name);
    setField(QStringLiteral("edtPhone"), r.phone);
    setField(QStringLiteral("edtHandset"), r.mobile);
    setField(QStringLiteral("cbCountry"), r.country);
    setField(QStringLiteral("edtProvince"), r.province);
    setField(QStringLiteral("edtCity"), r.city);
    setField(QStringLiteral("edtTown"), r.district);
    setField(QStringLiteral("edtAddress"), r.address);
    setField(QStringLiteral("edtZipcode"), r.postcode);
}

void TfrmMatchAddr::btPasteAndMatchClick()
{
    // When the clipboard holds a paste message rather than an address, it is shown as it is and
    // the boxes stay empty.
    const QString memo = AddressRecognizer::pastedToMemo(QGuiApplication::clipboard()->text());
    clearBoxes();
    if (AddressRecognizer::isPasteMessage(memo)) {
        memoFrom->setPlainText(memo);
        return;
    }
    // The cleaned text, not the raw clipboard, is both shown and recognised, so a later "1.2"
    // starts from the same text.
    const QString cleaned = m_recognizer.clean(memo);
    memoFrom->setPlainText(forDisplay(cleaned));
    showResult(m_recognizer.recognize(cleaned, options()));
}

void TfrmMatchAddr::btMatchOnlyClick()
{
    // The editor holds LF text; asMemo restores CRLF so recognition sees the same form as the
    // clipboard path.
    const QString text = asMemo(memoFrom->toPlainText());
    clearBoxes();
    // Empty text or a paste message leaves the boxes cleared and the memo untouched.
    if (AddressRecognizer::isPasteMessage(text.trimmed()) || text.trimmed().isEmpty())
        return;
    const QString cleaned = m_recognizer.clean(text);
    memoFrom->setPlainText(forDisplay(cleaned));
    showResult(m_recognizer.recognize(cleaned, options()));
}

void TfrmMatchAddr::btSampleClick()
{
    // The sample replaces whatever the memo held and is recognised straight away with the current
    // options.
    memoFrom->setPlainText(forDisplay(sampleText(source())));
    btMatchOnlyClick();
}

void TfrmMatchAddr::sourceChanged()
{
    const int s = int(source());
    m_hint->setText(QString::fromUtf16(kSourceHints[s]));
    // Choosing Eachnet only changes the hint; every other source reruns recognition on the memo.
    if (source() != AddressSource::Eachnet)
        btMatchOnlyClick();
}

void TfrmMatchAddr::applyContainRule()
{
    QComboBox *address = m_boxes.value("edtAddress");
    // Rebuilds the address text from the current province, city and town boxes according to the
    // check box; blocking keeps the change from firing the address box's own signals.
    const QString text = AddressRecognizer::applyContainProvinceCity(
        address->currentText(), m_boxes.value("edtProvince")->currentText(), m_boxes.value("edtCity")->currentText(),
        m_boxes.value("edtTown")->currentText(), ckContainProviceCity->isChecked());
    const QSignalBlocker block(address);
    address->setCurrentText(text);
}

void TfrmMatchAddr::loadNotes(int tab, bool again)
{
    // Tabs 0 to 2 only; a tab already loaded is skipped unless again is true.
    if (tab < 0 || tab > 2 || (m_notesLoaded[tab] && !again))
        return;
    // Row order matches the tab captions: dictionary entries of the three note kinds, then goods
    // and remarks used in past records, each capped at 200 distinct values.
    static const char16_t *const sql[] = {
        u"select distinct DMValue from DMTable where DMName='附注内容' or DMName='备注' or DMName='物品内容' limit 200",
        u"select distinct 物品内容 from DataKDDTable limit 200",
        u"select distinct 备注 from DataKDDTable limit 200",
    };
    QStringList values = m_ctx.db().column(QString::fromUtf16(sql[tab]));
    // Empty values are dropped so the lists show no blank lines; the tab counts as loaded even
    // when nothing came back.
    values.removeAll(QString());
    m_noteLists[tab]->clear();
    m_noteLists[tab]->addItems(values);
    m_notesLoaded[tab] = true;
}

void TfrmMatchAddr::btSaveRemarkClick()
{
    const QString note = edtRemark->text().trimmed();
    if (note.isEmpty()) {
        m_ctx.alert(QStringLiteral("未输入附注内容~"));
        edtRemark->setFocus();
        return;
    }
    QString error;
    // The duplicate check covers all three note kinds with CheckTypeID 0, so a value saved as
    // goods or remark also blocks saving it as a note.
    const auto found = m_ctx.db().scalar(
        QStringLiteral("Select distinct DMValue From DMTable where CheckTypeID=0 and "
                       "(DMname='附注内容' or DMname='备注' or DMname='物品内容') and DMvalue=?"),
        {note}, &error);
    // On a query error the click ends silently, with neither a duplicate alert nor an insert.
    if (!error.isEmpty())
        return;
    if (found) {
        m_ctx.alert(u'"' + note + QStringLiteral("\" 已经存在！"), QStringLiteral("提示"));
        return;
    }
    int rows = 0;
    if (!m_ctx.db().exec(QStringLiteral("insert into DMTable (CheckTypeID,DMname,DMvalue) values(0,'附注内容',?)"), {note},
                         &error, &rows))
        return;
    // Success is reported only when the insert touched a row; the dictionary tab is reloaded
    // either way, so a new entry shows without switching tabs.
    if (rows > 0)
        m_ctx.alert(QStringLiteral("添加基础资料\"附注内容\"成功！"));
    loadNotes(0, true);
}

void TfrmMatchAddr::paste(int which)
{
    auto text = [this](const char *name) { return m_boxes.value(QString::fromLatin1(name))->currentText(); };
    // A contact name is required by every paste button; focus goes back to the name box for typing
    // it in.
    if (text("edtName").isEmpty()) {
        m_ctx.alert(QStringLiteral(":),联系人不能为空，但未能识别出来，请手工调整或输入！"));
        m_boxes.value("edtName")->setFocus();
        return;
    }
    TPersonKDD p;
    p.Name = text("edtCompany");
    p.Contactor = text("edtName");
    p.Phone = text("edtPhone");
    p.Handset = text("edtHandset");
    p.Zipcode = text("edtZipcode");
    p.Country = text("cbCountry");
    p.Province = text("edtProvince");
    p.City = text("edtCity");
    p.Address = text("edtAddress");
    p.Town = text("edtTown");
    p.GoodsNote = edtRemark->text();
    // The destination site is taken from the city box.
    p.DestSite = p.City;

    if (m_batch) {
        // No batch window: nothing to add to, and the window stays.
        if (!m_batchHooks.open || !m_batchHooks.open())
            return;
        QString error;
        // A negative result from addReceiverAndGoods means failure; the error is shown and the
        // dialog stays so the user can retry.
        if (addReceiverAndGoods(m_ctx.db(), &p, &error) < 0) {
            m_ctx.alert(QStringLiteral("添加到批量打印列表失败：") + error);
            return;
        }
        if (m_batchHooks.reload)
            m_batchHooks.reload();
        // "2.0" (which 0) keeps the dialog open for the next address; the other buttons close it.
        if (which != 0)
            accept();
        return;
    }
    if (!m_waybill.open || !m_waybill.open())
        return;
    // Button 1 fills the sender; any other value fills the receiver, and only then are goods and
    // remark copied, both from the one remark box.
    if (which == 1) {
        if (m_waybill.setSender)
            m_waybill.setSender(p);
    } else {
        if (m_waybill.setReceiver)
            m_waybill.setReceiver(p);
        if (ckWPNR->isChecked() && m_waybill.setGoods)
            m_waybill.setGoods(edtRemark->text());
        if (ckRemark->isChecked() && m_waybill.setRemark)
            m_waybill.setRemark(edtRemark->text());
    }
    accept();
}

bool TfrmMatchAddr::eventFilter(QObject *watched, QEvent *event)
{
    // A double click anywhere in the memo selects all its text and is consumed, so no word
    // selection happens.
    if (watched == memoFrom->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        memoFrom->selectAll();
        return true;
    }
    if (watched == m_boxes.value("edtName")->lineEdit() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
        // An explicit paste into the name box takes a short clipboard text as one line.
        QString t = QGuiApplication::clipboard()->text();
        // Only text up to 65 bytes as counted by gbkByteLength is taken; it becomes one trimmed
        // line, so "韩雪梅\r\n" pastes as "韩雪梅", and the clipboard is rewritten with it too.
        if (gbkByteLength(t) <= 65) {
            t.remove(u'\r');
            t.remove(u'\n');
            t = t.trimmed();
            QGuiApplication::clipboard()->setText(t);
            m_boxes.value("edtName")->setCurrentText(t);
        }
        // The key press is always consumed, so longer clipboard text is not pasted into the name
        // box at all.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

TfrmMatchAddr &matchAddrWindow(AppContext &ctx, QWidget *parent)
{
    // QPointer becomes null if the dialog is ever destroyed, and the next call then builds a new
    // one; while it lives, later ctx and parent arguments are ignored.
    static QPointer<TfrmMatchAddr> window;
    if (!window) {
        // Owned by the top window of the opener (the frame), not by a form that may close.
        QWidget *owner = parent;
        // Walks up to the topmost ancestor so closing the calling form does not take the shared
        // dialog with it.
        while (owner && owner->parentWidget())
            owner = owner->parentWidget();
        window = new TfrmMatchAddr(ctx, owner);
    }
    return *window;
}

void showMatchAddrForWaybill(AppContext &ctx, QWidget *parent, const MatchAddrWaybillHooks &hooks)
{
    TfrmMatchAddr &w = matchAddrWindow(ctx, parent);
    w.setWaybillMode(hooks);
    // exec blocks until the dialog is accepted or closed; the automatic paste runs from showEvent
    // during this call.
    w.exec();
}

void showMatchAddrForBatch(AppContext &ctx, QWidget *parent, const MatchAddrBatchHooks &hooks)
{
    TfrmMatchAddr &w = matchAddrWindow(ctx, parent);
    w.setBatchMode(hooks);
    w.exec();
}

} // namespace quillet
