/*
 * Ties the express waybill's boxes to a bill document. It maps DataKDDTable columns to box codes,
 * lists each party's boxes in the order that lines up with the TPerson fields, and turns the typed
 * amount into the text printed for the chosen format. WaybillRules is parented to the document and
 * installs deriveWaybill, which the document calls to refill the year, month, day and amount boxes
 * and to hide boxes by option. Its valueChanged handler reacts to edits, ignoring loads, to keep
 * the destination station and hidden mobiles in step.
 */
#include "WaybillDocument.h"

#include "bills/BillDocument.h"
#include "bills/forms/BillAmount.h"

namespace quillet {

namespace {

// Box codes are compared without case, so "ZDSKRXS" matches the receiver city code.
bool sameCode(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index i must name the field behind box i of waybillPartyBoxes; both the read and fill loops walk
// the two side by side, so reordering one without the other swaps fields.
QString TPerson::*const kPartyFields[10] = {&TPerson::Name,    &TPerson::Contactor, &TPerson::Province,
                                             &TPerson::City,    &TPerson::Town,      &TPerson::Address,
                                             &TPerson::Phone,   &TPerson::Handset,   &TPerson::Country,
                                             &TPerson::Zipcode};

// The date boxes are zero-padded, so 5 March 2024 gives "2024", "03" and "05".
void deriveWaybill(BillDocument &doc)
{
    const QDate date = doc.issueDate();
    doc.setDerivedValue(WaybillBox::Year, date.toString(QStringLiteral("yyyy")));
    doc.setDerivedValue(WaybillBox::Month, date.toString(QStringLiteral("MM")));
    doc.setDerivedValue(WaybillBox::Day, date.toString(QStringLiteral("dd")));
    doc.setDerivedValue(WaybillBox::Amount,
                        waybillAmountText(doc.value(WaybillBox::AmountTyped), doc.value(WaybillBox::AmountFormat)).text);
    // Printing the date defaults to on. Ticking both "only" options hides both parties' boxes.
    const bool withDate = doc.option(WaybillOption::WantPrintDate, true);
    for (const QString &code : waybillDateBoxes())
        doc.setHiddenByOption(code, !withDate);
    const bool senderOnly = doc.option(WaybillOption::SenderOnly, false);
    for (const QString &code : waybillReceiverPrintBoxes())
        doc.setHiddenByOption(code, senderOnly);
    const bool receiverOnly = doc.option(WaybillOption::ReceiverOnly, false);
    for (const QString &code : waybillSenderPrintBoxes())
        doc.setHiddenByOption(code, receiverOnly);
}

} // namespace

const QList<WaybillColumn> &waybillColumns()
{
    // Built once, on the first call; later calls return the same list.
    static const QList<WaybillColumn> columns = [] {
        const char16_t *pairs[][2] = {
            {u"快递帐号", u"zdUserCode"},  {u"快递单号", u"zdPJBH"},       {u"寄件单位", u"zdHKR"},
            {u"寄件联系人", u"zdHKRLXR"},  {u"寄件电话", u"zdhkrDH"},      {u"寄方手机", u"hkrHandset"},
            {u"寄件国家", u"edtCountryFrom"}, {u"寄件省", u"zdHKRS"},      {u"寄件市县", u"zdHKRXS"},
            {u"寄件镇区", u"edtFJRTown"},  {u"寄件地址", u"zdHkrDZ"},      {u"寄方邮编", u"zdHKRYB"},
            {u"寄件时间", u"zdTime"},      {u"收件单位", u"zdSKR"},        {u"收件联系人", u"zdSKRLXR"},
            {u"收件电话", u"zdskrDH"},     {u"收方手机", u"skrHandset"},   {u"收件国家", u"edtCountryDest"},
            {u"收件省", u"zdSKRS"},        {u"收件市县", u"zdSKRXS"},      {u"收件镇区", u"edtSJRTown"},
            {u"收件地址", u"zdSkrDZ"},     {u"收方邮编", u"zdSKRYB"},      {u"始发站", u"cbFromSite"},
            {u"目的站", u"cbDestSite"},    {u"物品内容", u"zdWPNR"},       {u"件数", u"edtAmount"},
            {u"重量", u"edtWeight"},       {u"体积", u"zdTiJi"},           {u"总费用", u"edtMoney"},
            {u"运费", u"zdYunFee"},        {u"保价金额", u"zdBJJE"},       {u"保价费", u"zdBJFee"},
            {u"加急费", u"zdJiaJiFee"},    {u"包装费", u"zdBaoZFee"},      {u"送货费", u"zdSongHFee"},
            {u"其他费", u"zdQiTaFee"},     {u"代收金额", u"zdDaisJE"},     {u"手续费", u"zdShouxuFee"},
            {u"金额大写1", u"zdJEDX1"},    {u"备注", u"zdBz"},             {u"自定义1", u"zdDef1"},
            {u"自定义2", u"zdDef2"},       {u"自定义3", u"zdDef3"},        {u"自定义4", u"zdDef4"},
            {u"自定义5", u"zdDef5"},
        };
        QList<WaybillColumn> out;
        for (const auto &p : pairs)
            out.append({QString::fromUtf16(p[0]), QString::fromUtf16(p[1])});
        return out;
    }();
    return columns;
}

QStringList waybillPartyBoxes(bool sender)
{
    if (sender)
        return {QStringLiteral("zdHKR"),  QStringLiteral("zdHKRLXR"), QStringLiteral("zdHKRS"),
                QStringLiteral("zdHKRXS"), QStringLiteral("edtFJRTown"), QStringLiteral("zdHkrDZ"),
                QStringLiteral("zdhkrDH"), QStringLiteral("hkrHandset"), QStringLiteral("edtCountryFrom"),
                QStringLiteral("zdHKRYB")};
    return {QStringLiteral("zdSKR"),  QStringLiteral("zdSKRLXR"), QStringLiteral("zdSKRS"),
            QStringLiteral("zdSKRXS"), QStringLiteral("edtSJRTown"), QStringLiteral("zdSkrDZ"),
            QStringLiteral("zdskrDH"), QStringLiteral("skrHandset"), QStringLiteral("edtCountryDest"),
            QStringLiteral("zdSKRYB")};
}

TPerson waybillPartyFromDocument(const BillDocument &doc, bool sender)
{
    TPerson person;
    const QStringList boxes = waybillPartyBoxes(sender);
    // Relies on waybillPartyBoxes returning exactly ten codes for either party.
    for (int i = 0; i < 10; ++i)
        person.*kPartyFields[i] = doc.value(boxes[i]);
    // The prompt shown in an empty receiver unit box is not a name, so it reads back as empty.
    if (person.Name == kReceiverPrompt)
        person.Name.clear();
    return person;
}

void fillWaybillParty(BillDocument &doc, bool sender, const TPerson &person)
{
    const QStringList boxes = waybillPartyBoxes(sender);
    // Every box is written, including empty fields, so an empty record clears the party.
    for (int i = 0; i < 10; ++i)
        doc.setValue(boxes[i], person.*kPartyFields[i]);
}

QStringList waybillReceiverPrintBoxes()
{
    return {QStringLiteral("zdSKR"),   QStringLiteral("zdSKRLXR"),  QStringLiteral("zdSKRS"),
            QStringLiteral("zdSKRXS"), QStringLiteral("zdskrDH"),   QStringLiteral("zdSKRYB"),
            QStringLiteral("zdSkrDZ"), QStringLiteral("edtSJRTown"), QStringLiteral("skrHandset"),
            QStringLiteral("edtCountryDest"), QStringLiteral("cbDestSite")};
}

QStringList waybillSenderPrintBoxes()
{
    return {QStringLiteral("zdHKR"),   QStringLiteral("zdHKRLXR"),  QStringLiteral("zdHKRS"),
            QStringLiteral("zdHKRXS"), QStringLiteral("zdhkrDH"),   QStringLiteral("zdHKRYB"),
            QStringLiteral("zdHkrDZ"), QStringLiteral("edtFJRTown"), QStringLiteral("hkrHandset"),
            QStringLiteral("edtCountryFrom"), QStringLiteral("cbFromSite"), QStringLiteral("zdSign")};
}

QStringList waybillDateBoxes()
{
    return {WaybillBox::Year, WaybillBox::Month, WaybillBox::Day, WaybillBox::Time};
}

QStringList waybillNewClears()
{
    return {WaybillBox::Number,          WaybillBox::DestSite,          QStringLiteral("edtWeight"),
            QStringLiteral("edtMoney"),  QStringLiteral("edtAmount"),   WaybillBox::Goods,
            WaybillBox::Remark};
}

const QStringList &waybillAmountFormats()
{
    static const QStringList formats{
        QStringLiteral("00000.00  限万位到分"),   QStringLiteral("00000.0   限万位到角"),
        QStringLiteral("00000     限万位无小数"), QStringLiteral("0000.00   限千位到分"),
        QStringLiteral("0000.0    限千位到角"),   QStringLiteral("0000      限千位无小数"),
        QStringLiteral("000.00    限百位到分"),   QStringLiteral("000.0     限百位到角"),
        QStringLiteral("000       限百位无小数"), QStringLiteral("000000.00 限十万位到分"),
        QStringLiteral("000000.0  限十万位到角"), QStringLiteral("000000    限十万位无小数"),
        kPlainAmountFormat,                       kTraditionalAmountFormat,
    };
    return formats;
}

WaybillAmountPattern waybillAmountPattern(const QString &format)
{
    WaybillAmountPattern p;
    // The plain and traditional checks use the trimmed text, so stray blanks around those names
    // still match.
    const QString f = format.trimmed();
    if (f.isEmpty() || f == kPlainAmountFormat)
        return p;
    if (f == kTraditionalAmountFormat) {
        p.kind = WaybillAmountPattern::Traditional;
        return p;
    }
    // Only the part before the first blank is the pattern. For "0000.0    限千位到角" that is "0000.0",
    // with its point at index 4.
    const qsizetype blank = format.indexOf(u' ');
    const QString pattern = blank < 0 ? format : format.left(blank);
    const qsizetype point = pattern.indexOf(u'.');
    const QString whole = point < 0 ? pattern : pattern.left(point);
    // The integer part must be all zeros; anything else, such as a label with no digit pattern,
    // falls back to Plain.
    if (whole.isEmpty() || whole.count(u'0') != whole.size())
        return p; // not a digit format: printed as typed
    p.kind = WaybillAmountPattern::Digits;
    // The point is at index 1 or later here, because an empty integer part returned above.
    // Continuing "0000.0": places is 4, and mid(3) gives decimals "0.0", which keeps one integer
    // zero. "00000" with no point gives places 5 and decimals "0".
    p.places = int(whole.size());
    p.decimals = point < 0 ? QStringLiteral("0") : pattern.mid(point - 1);
    return p;
}

WaybillAmountText waybillAmountText(const QString &typed, const QString &format)
{
    const WaybillAmountPattern p = waybillAmountPattern(format);
    // An empty box is left empty rather than reported as not a number.
    if (p.kind == WaybillAmountPattern::Plain || typed.trimmed().isEmpty())
        return {WaybillAmountText::Unchanged, typed};
    const auto cents = parseBillAmountText(typed);
    if (!cents)
        return {WaybillAmountText::NotANumber, typed};
    if (p.kind == WaybillAmountPattern::Traditional) {
        // Only the traditional capitals are range-checked here; the digit form passes the cents
        // and pattern to amountToBoxDigits as they are.
        if (*cents >= kBillAmountLimitCents)
            return {WaybillAmountText::OutOfRange, typed};
        return {WaybillAmountText::Converted, amountToChinese(*cents)};
    }
    return {WaybillAmountText::Converted, amountToBoxDigits(*cents, p.places, p.decimals)};
}

QString mergeHandsetIntoPhone(const QString &phone, const QString &mobile)
{
    if (mobile.isEmpty())
        return phone;
    if (phone.isEmpty())
        return mobile;
    // A phone that already contains the mobile is left alone, so ticking merge twice adds nothing.
    if (phone.contains(mobile))
        return phone;
    // Joined with a backslash: "0571-1234" and "138001" give "0571-1234\138001".
    return phone + u'\\' + mobile;
}

QString removeHandsetFromPhone(const QString &phone, const QString &mobile)
{
    if (mobile.isEmpty())
        return phone;
    QString out = phone;
    // Only the first "\mobile" is taken out. A telephone that is just the mobile, merged into an
    // empty phone, has no backslash and stays as it is.
    const QString merged = u'\\' + mobile;
    const qsizetype at = out.indexOf(merged);
    if (at >= 0)
        out.remove(at, merged.size());
    return out;
}

int waybillAddressFontSize(int lineCount, int boxHeight)
{
    // One line keeps size 9. With more lines, a box 21 high or less gets 7, one above 23 gets 9,
    // and a height of 22 or 23 gets 8.
    if (lineCount <= 1)
        return 9;
    if (boxHeight <= 21)
        return 7;
    if (boxHeight > 23)
        return 9;
    return 8;
}

// The document is the QObject parent, so the rules object is deleted with it.
WaybillRules::WaybillRules(BillDocument &doc) : QObject(&doc), m_doc(doc)
{
    // These four boxes are the ones deriveWaybill writes, so the document treats them as derived.
    QStringList derived = {WaybillBox::Year, WaybillBox::Month, WaybillBox::Day, WaybillBox::Amount};
    m_doc.setDerivedCodes(derived);
    m_doc.setDeriver(deriveWaybill);
    connect(&m_doc, &BillDocument::valueChanged, this, &WaybillRules::valueChanged);
}

WaybillRules *WaybillRules::attach(BillDocument &doc)
{
    // The returned pointer is owned by the document through the parent link.
    return new WaybillRules(doc);
}

void WaybillRules::valueChanged(const QString &code)
{
    // Values set while a stored bill is loading must not overwrite its saved destination station
    // or telephones.
    if (m_doc.isLoading())
        return;
    if (sameCode(code, WaybillBox::ReceiverCity)) {
        if (m_doc.option(WaybillOption::DestSiteIsCity)) {
            const QString city = m_doc.value(WaybillBox::ReceiverCity);
            // The station is written only when it differs, so the write is skipped when the two
            // already match.
            if (m_doc.value(WaybillBox::DestSite) != city)
                m_doc.setValue(WaybillBox::DestSite, city);
        }
    } else if (sameCode(code, WaybillBox::SenderMobile)) {
        copyMobile(true);
    } else if (sameCode(code, WaybillBox::ReceiverMobile)) {
        copyMobile(false);
    }
}

void WaybillRules::copyMobile(bool sender)
{
    const QString mobileBox = sender ? WaybillBox::SenderMobile : WaybillBox::ReceiverMobile;
    const QString phoneBox = sender ? WaybillBox::SenderPhone : WaybillBox::ReceiverPhone;
    // A mobile is copied only when the template hides its box and the party's telephone is still
    // empty, so a typed telephone is never replaced.
    if (m_doc.isShown(mobileBox) || !m_doc.value(phoneBox).isEmpty())
        return;
    const QString mobile = m_doc.value(mobileBox);
    if (!mobile.isEmpty())
        m_doc.setValue(phoneBox, mobile);
}

void WaybillRules::telephoneEntered(bool sender)
{
    copyMobile(sender);
}

void WaybillRules::setHandsetMerge(bool on)
{
    // The option is stored before the rewrite. Only the receiver telephone is merged or unmerged;
    // the sender's is not touched.
    m_doc.setOption(WaybillOption::Handset2Phone, on);
    const QString phone = m_doc.value(WaybillBox::ReceiverPhone);
    const QString mobile = m_doc.value(WaybillBox::ReceiverMobile);
    m_doc.setValue(WaybillBox::ReceiverPhone,
                   on ? mergeHandsetIntoPhone(phone, mobile) : removeHandsetFromPhone(phone, mobile));
}

void WaybillRules::setDestSiteIsCity(bool on)
{
    m_doc.setOption(WaybillOption::DestSiteIsCity, on);
    const QString city = m_doc.value(WaybillBox::ReceiverCity);
    // Unticking leaves the destination station as it is, and an empty city never clears it.
    if (on && !city.isEmpty() && m_doc.value(WaybillBox::DestSite) != city)
        m_doc.setValue(WaybillBox::DestSite, city);
}

} // namespace quillet
