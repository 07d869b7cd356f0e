/*
 * Drives a print job over a PrintSurface through calls that must come in order. PrintPrepare reads
 * the template's offsets, orientation and paper size, and may ask the set-up hook.
 * PrinterTransBegin starts the surface job, and SendCheckToPrinter prints each non-empty item
 * value at its template position. PrinterTransEnd or AbortPrint closes the job. m_goAhead carries
 * success from step to step, so every later call except AbortPrint does nothing once an earlier
 * step failed or was cancelled. Errors are alerted where they happen, and template units become
 * device pixels through deviceValue with the surface's dpi.
 */
#include "PrintEngine.h"

#include "PrintSurface.h"
#include "PrintText.h"
#include "TemplateCatalogue.h"

#include "core/AppContext.h"
#include "core/BillKinds.h"
#include "core/Database.h"
#include "core/Gbk.h"

#include <QSqlRecord>

namespace quillet {

namespace {

// Process-wide hook, used only when the engine has no hook of its own.
PrinterSetupHook &installedHook()
{
    static PrinterSetupHook hook;
    return hook;
}

const QString kPrintErrorMessage = QStringLiteral("打印出错，请检查打印机是否可用！");
const QString kHint = QStringLiteral("提示");
const QString kNoItemsMessage = QStringLiteral("该模板没有任何打印项目，请先在设计模式中设置！");
const QString kDefaultFont = QStringLiteral("宋体");
// Colour used by spaced items that give none; printTextAt uses "0" instead.
const QString kWindowTextColour = QStringLiteral("-2147483640");

bool hasDoubleByte(const QString &text)
{
    // Any code unit from 0x80 up counts, so any non-ASCII character makes the text double-byte.
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return true;
    return false;
}

} // namespace

PrintKindTexts printKindTexts(const QString &kind)
{
    const BillKindInfo *info = findBillKindInfo(kind);
    // Non-bank kinds get cell width 0, which makes SendCheckToPrinter skip the currency-mark
    // set-up. Unknown kinds are treated as bank forms with width 36.
    if (info && !info->bank)
        return {QStringLiteral("请选择") + kind + QStringLiteral("的类型!"), info->printTitlePrefix, 0};
    return {QStringLiteral("请选择") + kind + QStringLiteral("模板的类型!"),
            info ? info->printTitlePrefix : QStringLiteral("Tarnvik打印-"), info ? info->cellWidth : 36};
}

void setPrinterSetupHook(PrinterSetupHook hook)
{
    installedHook() = std::move(hook);
}

PrintEngine::PrintEngine(AppContext &ctx, PrintSurface &surface) : m_ctx(ctx), m_surface(&surface) {}

PrepareResult PrintEngine::PrintPrepare(const QString &kind, int templateId, const QString &templateName)
{
    // Cleared first so that every early return leaves the later steps refusing.
    m_goAhead = false;
    // The currency-mark state belongs to one job: a waybill never inherits a bank bill's.
    printMoneyCode.clear();
    printCellWidth = 0;
    m_kind = kind;
    m_templateId = templateId;
    m_templateName = templateName;

    // A blank or whitespace-only template name stops before any printer check.
    if (templateName.trimmed().isEmpty()) {
        m_ctx.alert(printKindTexts(kind).noTemplateMessage);
        return PrepareResult::NoTemplate;
    }
    // A printer chosen earlier and gone since: never fall back to another one silently.
    if (const QString gone = m_surface->missingPrinterName(); !gone.isEmpty()) {
        m_ctx.alert(QStringLiteral("打印机“") + gone
                        + QStringLiteral("”不存在或已被删除，请在【打印机设置】中重新选择打印机！"),
                    QStringLiteral("错误"));
        return PrepareResult::NoPrinter;
    }
    if (!m_surface->hasPrinter()) {
        m_ctx.alert(QStringLiteral("你需要安装打印机才能打印！"), QStringLiteral("错误"));
        return PrepareResult::NoPrinter;
    }
    QString err;
    const auto rows = m_ctx.db().records(
        QStringLiteral("select XMove,YMove,HVPrint,PWidth,PHeight from CKTypeTable where CheckTypeID=?"), {templateId},
        &err);
    if (!err.isEmpty()) {
        m_ctx.alert(QStringLiteral("Err:数据库连接错误，无法取得整体打印偏移量！"), kHint);
        return PrepareResult::DatabaseError;
    }
    if (rows.isEmpty()) {
        m_ctx.alert(QStringLiteral("Err:\"\"没有进行初始化，无法取得整体打印偏移量！"), kHint);
        return PrepareResult::TemplateMissing;
    }
    const QSqlRecord &t = rows.first();
    m_xOffset = t.value(QStringLiteral("XMove")).toLongLong();
    m_yOffset = t.value(QStringLiteral("YMove")).toLongLong();

    // Landscape only when HVPrint is exactly "1". The paper size is set only when both dimensions
    // are positive; otherwise the surface keeps its current size.
    const bool landscape = t.value(QStringLiteral("HVPrint")).toString() == u"1";
    const int paperW = t.value(QStringLiteral("PWidth")).toInt();
    const int paperH = t.value(QStringLiteral("PHeight")).toInt();
    bool ok = m_surface->setLandscape(landscape);
    if (ok && paperW > 0 && paperH > 0)
        ok = m_surface->setPaperSize(paperW, paperH);
    // On a failed orientation or size change the surface is aborted and m_goAhead stays false.
    if (!ok) {
        m_ctx.alert(kPrintErrorMessage, kHint);
        m_surface->abort();
        return PrepareResult::PrinterError;
    }
    // Set before the set-up hook, so a Failed answer still proceeds after its alert; only
    // Cancelled stops the job.
    m_goAhead = true;

    if (m_ctx.PopPrinterSetup) {
        // The engine's own hook wins over the installed one, and having no hook at all counts as
        // Failed.
        const PrinterSetupHook &hook = m_setupHook ? m_setupHook : installedHook();
        const SetupAnswer answer = hook ? hook(*m_surface) : SetupAnswer::Failed;
        if (answer == SetupAnswer::Cancelled) {
            m_goAhead = false;
            return PrepareResult::Cancelled;
        }
        if (answer == SetupAnswer::Failed)
            m_ctx.alert(QStringLiteral("打开打印机设置对话框出错，请确认打印机是否可用！"), kHint);
    }
    return PrepareResult::Ready;
}

bool PrintEngine::PrinterTransBegin(int copies)
{
    if (!m_goAhead)
        return false;
    // Copies below 2, including 0 or negative values, become 1. The job title is the kind's prefix
    // followed by the template name.
    if (!m_surface->begin(copies < 2 ? 1 : copies, printKindTexts(m_kind).titlePrefix + m_templateName)) {
        // A job that cannot start prints nothing, and says so.
        m_goAhead = false;
        m_ctx.alert(kPrintErrorMessage, kHint);
        return false;
    }
    return true;
}

SendResult PrintEngine::SendCheckToPrinter(const BillValues &values)
{
    SendResult result;
    if (!m_goAhead)
        return result;
    const int defaultCellWidth = printKindTexts(m_kind).defaultCellWidth;
    // Both values are set again for each job, since PrintPrepare cleared them.
    if (defaultCellWidth > 0) { // bank forms; the waybill sets neither
        printMoneyCode = values.moneyCode;
        // The template's cell width is looked up through TemplateCatalogue, with the kind's
        // default passed in.
        printCellWidth = TemplateCatalogue(m_ctx).getCellsWidth(m_templateId, QStringLiteral("zdQY"), defaultCellWidth,
                                                                QStringLiteral("zdBY"));
    }
    QString err;
    // A template that has no items would give a blank page without a word.
    const auto count = m_ctx.db().scalar(QStringLiteral("select count(*) from ckControl where CheckTypeID=?"),
                                         {m_templateId}, &err);
    if (!err.isEmpty()) {
        m_ctx.alert(QStringLiteral("读取打印项目失败:") + err, QStringLiteral("错误"));
        ++result.failed;
        return result;
    }
    // A count that comes back empty without an error is not treated as zero, and printing goes on.
    if (count && count->toInt() == 0) {
        m_ctx.alert(kNoItemsMessage, kHint);
        result.noItems = true;
        return result;
    }
    const auto items = m_ctx.db().records(
        QStringLiteral("select CtlName,CtlType from NameDict where CheckTypeName=? and PrintItem=1 order by ShowOrd"),
        {m_kind}, &err);
    if (!err.isEmpty()) {
        m_ctx.alert(QStringLiteral("读取打印项目失败:") + err, QStringLiteral("错误"));
        ++result.failed;
        return result;
    }
    for (const QSqlRecord &item : items) {
        const QString code = item.value(0).toString();
        // An empty type is treated as TEXT.
        QString type = item.value(1).toString().toUpper();
        if (type.isEmpty())
            type = QStringLiteral("TEXT");
        if (values.skip && values.skip(code))
            continue;
        QString value = values.valueOf ? values.valueOf(code) : QString();
        QString separator;
        if (type == u"TEXT") {
            // Line breaks become the ## separator so printTemplateItem splits them into lines.
            // Carriage returns are dropped, so \r\n yields a single ##.
            value.replace(u'\n', QStringLiteral("##"));
            value.remove(u'\r');
            separator = QStringLiteral("##");
        } else if (type != u"CHECKBOX") {
            continue; // pictures and anything else are never printed
        }
        // Blank values are neither printed nor failed, so a bill whose values are all blank ends
        // with printed == 0.
        if (value.trimmed().isEmpty())
            continue;
        if (printTemplateItem(m_templateId, m_xOffset, separator, value, code, m_yOffset))
            ++result.printed;
        else
            ++result.failed;
    }
    return result;
}

bool PrintEngine::NewCheckPage()
{
    return m_goAhead && m_surface->newPage();
}

bool PrintEngine::PrinterTransEnd()
{
    if (!m_goAhead)
        return false;
    m_goAhead = false;
    if (!m_surface->end()) {
        m_ctx.alert(kPrintErrorMessage, kHint);
        return false;
    }
    return true;
}

void PrintEngine::AbortPrint()
{
    m_surface->abort();
    m_goAhead = false;
}

bool PrintEngine::printTemplateItem(int templateId, std::int64_t xOffset, const QString &separator,
                                    const QString &value, const QString &code, std::int64_t yOffset)
{
    if (value.trimmed().isEmpty())
        return true;
    const auto failed = [&] {
        m_ctx.alert(QStringLiteral("打印") + code + QStringLiteral("出现错误！"), QStringLiteral("错误"));
        return false;
    };
    QString err;
    const auto rows = m_ctx.db().records(
        QStringLiteral("select * from ckControl where CheckTypeID=? and CtlName=?"), {templateId, code}, &err);
    if (!err.isEmpty())
        return failed();
    // Returns true, so SendCheckToPrinter counts the item as printed although nothing is drawn.
    if (rows.isEmpty())
        return true; // the template does not print this item
    const QSqlRecord &r = rows.first();
    const auto get = [&](const char *column) { return r.value(QLatin1String(column)); };

    const QString fontName = get("CtlFontName").toString();
    const QString colour = get("CtlFontColor").toString();
    const int size = qRound(get("CtlFontSize").toDouble());
    const bool bold = get("Bold").toInt() == 1;
    const bool italic = get("Italic").toInt() == 1;
    const bool underline = get("UnderLine").toInt() == 1;
    // Wrapped lines use BreakFontSize, never below 6.
    const int breakFontSize = std::max(6, qRound(get("BreakFontSize").toDouble()));
    std::int64_t lineHeight = get("CtlLH").toLongLong();
    // A missing or non-positive line height becomes 50 template units.
    if (lineHeight < 1)
        lineHeight = 50;
    const QString pitch = get("FitParam").toString();
    const QString breakNum = get("BreakNum").toString();

    std::int64_t x = xOffset + get("CtlX").toLongLong();
    const std::int64_t y = yOffset + get("CtlY").toLongLong();
    int n = -1;
    // BreakNum gives a wrap width only when isAllDigits accepts it and it converts to an int.
    // Otherwise n stays -1 and parts are not wrapped by width.
    if (isAllDigits(breakNum)) {
        bool ok = false;
        n = breakNum.toInt(&ok);
        if (!ok)
            n = -1;
    }

    const QString text = value.trimmed();
    const QStringList parts = !separator.isEmpty() && text.contains(separator) ? splitByText(text, separator)
                                                                               : QStringList{text};
    QStringList lines;
    for (const QString &part : parts) {
        // Empty parts, such as those between consecutive separators, are dropped.
        if (part.isEmpty())
            continue;
        if (n < 1)
            lines << part;
        else
            lines << splitByWidth(part, n);
    }

    // A single line prints at the item's own size. Several lines, from ## breaks or width
    // wrapping, print at the break size, each lineHeight below the one before.
    if (lines.size() == 1) {
        // Only when the whole text equals the job's currency code is the mark moved.
        if (text == printMoneyCode) {
            // The currency mark stands in the box left of the highest digit: move it onto the paper's
            // own mark position.
            const int bytes = textWidthBytes(text);
            if (hasDoubleByte(text))
                x -= 10;
            else if (bytes > 1 && printCellWidth > 0)
                x = x - std::int64_t(bytes - 2) * printCellWidth + 4;
        }
        if (!printTextSpaced(x, y, lines.first(), fontName, colour, size, pitch, bold, italic, underline))
            return failed();
        return true;
    }
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!printTextSpaced(x, y + std::int64_t(i) * lineHeight, lines[i], fontName, colour, breakFontSize, pitch, bold,
                             italic, underline))
            return failed();
    return true;
}

void PrintEngine::applyFont(const QString &fontName, const QString &colour, int size, bool bold, bool italic,
                            bool underline)
{
    PrintFont f;
    f.name = fontName.isEmpty() ? kDefaultFont : fontName;
    f.size = size;
    f.bold = bold;
    f.italic = italic;
    f.underline = underline;
    f.colour = colourFromText(colour);
    m_surface->setFont(f);
}

bool PrintEngine::printTextAt(std::int64_t x, std::int64_t y, const QString &text, const QString &fontName,
                              const QString &colour, int size, bool bold, bool italic, bool underline)
{
    if (text.trimmed().isEmpty())
        return true;
    // Any device Y below -2 becomes -3.
    std::int64_t devY = deviceValue(y, m_surface->dpiY()) - m_surface->physicalOffsetY();
    if (devY < -2)
        devY = -3;
    // The item's own font is applied before its width is measured, so that an item's place
    // never depends on what was printed before it.
    applyFont(fontName, colour.isEmpty() ? QStringLiteral("0") : colour, size, bold, italic, underline);
    // X is shifted right by two average character widths of the font just applied.
    const std::int64_t devX = deviceValue(x, m_surface->dpiX()) + 2 * std::int64_t(m_surface->averageCharWidth());
    return m_surface->drawText(devX, devY, text);
}

bool PrintEngine::printTextSpaced(std::int64_t x, std::int64_t y, const QString &text, const QString &fontName,
                                  const QString &colour, int size, const QString &pitch, bool bold, bool italic,
                                  bool underline)
{
    // With no pitch the whole string is drawn in one call.
    if (pitch.isEmpty())
        return printTextAt(x, y, text, fontName, colour, size, bold, italic, underline);
    if (text.trimmed().isEmpty())
        return true;
    // The font is applied before the pitch is parsed. A pitch that is not a whole number then
    // fails the item.
    applyFont(fontName, colour.isEmpty() ? kWindowTextColour : colour, size, bold, italic, underline);
    bool ok = false;
    const std::int64_t step = pitch.trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    const std::int64_t devY = deviceValue(y, m_surface->dpiY()) - m_surface->physicalOffsetY();
    const std::int64_t shift = 2 * std::int64_t(m_surface->averageCharWidth());
    std::int64_t i = 0;
    // One character per step, with a surrogate pair counted as one character. Character i is drawn
    // at x + i*pitch in template units before conversion, so with pitch 40 the third character
    // sits at x + 80.
    for (qsizetype pos = 0; pos < text.size(); ++i) {
        const qsizetype len = text.at(pos).isHighSurrogate() && pos + 1 < text.size() ? 2 : 1;
        const std::int64_t devX = deviceValue(x + i * step, m_surface->dpiX()) + shift;
        // The first failed draw stops the item; characters already drawn stay on the page.
        if (!m_surface->drawText(devX, devY, text.mid(pos, len)))
            return false;
        pos += len;
    }
    return true;
}

} // namespace quillet
