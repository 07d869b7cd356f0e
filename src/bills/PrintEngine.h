#pragma once
// The bill print engine: overprints the values of one bill at its template's item positions,
// shifted by the template's offset, in the items' fonts, wrapped or spread character by
// character. A job is prepare, begin, send (new page between bills), end; begin, send, new
// page and end do nothing unless prepare gave this job the go-ahead.

#include <QString>

#include <cstdint>
#include <functional>

namespace quillet {

class AppContext;
class PrintSurface;

// What differs between the bill kinds when printing.
struct PrintKindTexts {
    QString noTemplateMessage; // shown when the template box is empty
    QString titlePrefix;       // job title = prefix + template name
    int defaultCellWidth = 0;  // digit box width when the template lacks zdQY/zdBY; 0: not a bank form
};
// The texts of a kind; a kind outside the known ones gets the generic texts of a bank form.
PrintKindTexts printKindTexts(const QString &kind);

// The printer set-up dialog shown before printing when the option asks for it. The window
// library installs the real dialog; without a hook the dialog counts as not opened.
enum class SetupAnswer { Ok, Cancelled, Failed };
using PrinterSetupHook = std::function<SetupAnswer(PrintSurface &)>;
void setPrinterSetupHook(PrinterSetupHook hook);

enum class PrepareResult { Ready, NoTemplate, NoPrinter, TemplateMissing, DatabaseError, Cancelled, PrinterError };

// What a bill form hands to send: the value of each item as its entry control gives it
// (empty for a hidden or missing control), the form's own skip rules and its currency code.
struct BillValues {
    std::function<QString(const QString &code)> valueOf;
    std::function<bool(const QString &code)> skip;
    QString moneyCode;
};

struct SendResult {
    int printed = 0; // items with a value that printed without error
    int failed = 0;  // items that showed an error
    bool noItems = false; // the template has no items at all (said already)
};

class PrintEngine {
public:
    PrintEngine(AppContext &ctx, PrintSurface &surface);

    void setSurface(PrintSurface &surface) { m_surface = &surface; }
    PrintSurface &surface() const { return *m_surface; }
    // Replaces the installed set-up hook for this engine (tests).
    void setSetupHook(PrinterSetupHook hook) { m_setupHook = std::move(hook); }

    // Checks the template and the printer, reads the offset, sets orientation and paper,
    // shows the set-up dialog when the option asks for it, and sets the go-ahead.
    PrepareResult PrintPrepare(const QString &kind, int templateId, const QString &templateName);
    bool PrinterTransBegin(int copies);
    SendResult SendCheckToPrinter(const BillValues &values);
    bool NewCheckPage();
    bool PrinterTransEnd();
    void AbortPrint();

    // Draws one item of a template; true unless an error occurred while drawing.
    bool printTemplateItem(int templateId, std::int64_t xOffset, const QString &separator, const QString &value,
                           const QString &code, std::int64_t yOffset);
    // Positions in tenths of a millimetre. False on a drawing error or a pitch that is not a
    // whole number.
    bool printTextAt(std::int64_t x, std::int64_t y, const QString &text, const QString &fontName,
                     const QString &colour, int size, bool bold, bool italic, bool underline);
    bool printTextSpaced(std::int64_t x, std::int64_t y, const QString &text, const QString &fontName,
                         const QString &colour, int size, const QString &pitch, bool bold, bool italic,
                         bool underline);

    // Shared print state: the bill's currency code and the width of one digit box (0.1 mm).
    QString printMoneyCode;
    int printCellWidth = 0;

    // The go-ahead of the job under way: set by a successful prepare, cleared by end, abort
    // and any failure.
    bool goAhead() const { return m_goAhead; }

    int templateId() const { return m_templateId; }
    std::int64_t xOffset() const { return m_xOffset; }
    std::int64_t yOffset() const { return m_yOffset; }

private:
    void applyFont(const QString &fontName, const QString &colour, int size, bool bold, bool italic, bool underline);

    AppContext &m_ctx;
    PrintSurface *m_surface;
    PrinterSetupHook m_setupHook;
    QString m_kind;
    QString m_templateName;
    int m_templateId = 0;
    bool m_goAhead = false;
    std::int64_t m_xOffset = 0, m_yOffset = 0;
};

} // namespace quillet
