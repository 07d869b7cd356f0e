// calibrate: prints the calibration sheet of a template (millimetre grid, numbered crosshairs
// at stated places, the template's item boxes, its offset applied) into a PDF file.

#include "Cli.h"

#include "bills/PrintSurface.h"
#include "bills/TemplateCatalogue.h"
#include "design/geometry/CalibrationSheet.h"

#include "core/AppContext.h"
#include "core/Database.h"
#include "core/SafeOutput.h"

#include <QDir>
#include <QFileInfo>

namespace quillet::cli {
namespace {

// The usage text is appended to every usage error and registered as the command's help line.
const char *const kUsage = "--kind KIND [--template NAME] --pdf OUT.pdf";

// Arguments are parsed inline. A usage error returns 2. As in batch, the output target is checked
// before the program folder is opened, and the PDF replaces --pdf only after a successful commit.
int calibrate(const QStringList &args, const QString &home)
{
    QString kindArg, templateName, pdf;
    bool haveTemplate = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // An option given last with no value is reported as needing a value. Any other
        // unrecognised argument, including a bare word, is reported as unknown.
        const bool hasValue = i + 1 < args.size();
        if (a == u"--kind" && hasValue)
            kindArg = args[++i];
        else if (a == u"--template" && hasValue) {
            templateName = args[++i];
            haveTemplate = true;
        } else if (a == u"--pdf" && hasValue)
            pdf = args[++i];
        else
            return fail((a.startsWith(u"--") && !hasValue ? a + QStringLiteral(" needs a value") : QStringLiteral("unknown option: ") + a)
                            + QStringLiteral("\nusage: calibrate ") + QString::fromLatin1(kUsage),
                        2);
    }
    // --template alone is optional. Without it, the kind's default enabled template is used.
    if (kindArg.isEmpty() || pdf.isEmpty())
        return fail(QStringLiteral("--kind and --pdf are required\nusage: calibrate ") + QString::fromLatin1(kUsage), 2);
    const QFileInfo out(pdf);
    if (!out.absoluteDir().exists())
        return fail(QStringLiteral("no such folder: ") + out.absolutePath());
    if (const QString why = checkOutputTarget(pdf); !why.isEmpty())
        return fail(QStringLiteral("cannot write ") + pdf + QStringLiteral(": ") + why);

    QString error;
    const auto ctx = openContext(home, &error);
    if (!ctx)
        return fail(QStringLiteral("cannot open the program folder: ") + error);
    // The kind may be given as its short type code or as its name. An unrecognised code is taken
    // as a name.
    QString kind = kindNameByTypeCode(kindArg);
    if (kind.isEmpty())
        kind = kindArg;
    TemplateCatalogue catalogue(*ctx);
    int id = 0;
    // A named template must belong to the kind; otherwise the default enabled template is loaded,
    // and an id of zero or below means there is none.
    if (haveTemplate) {
        id = catalogue.loadCheckTypeIDByFirstAndLastName(kind, templateName);
        if (id <= 0)
            return fail(QStringLiteral("unknown template of ") + kind + QStringLiteral(": ") + templateName);
    } else {
        id = catalogue.loadDefaultCheckTypeId(kind);
        if (id <= 0)
            return fail(QStringLiteral("no enabled template of ") + kind);
    }

    SafeOutputFile file(pdf);
    if (!file.open())
        return fail(QStringLiteral("cannot write ") + pdf + QStringLiteral(": ") + file.errorString());
    {
        auto surface = PrinterSurface::pdf(file.writePath());
        if (!design::printCalibrationSheet(*ctx, id, *surface, &error))
            return fail(QStringLiteral("the calibration sheet could not be printed: ") + error);
    } // closes the PDF
    if (!file.commit())
        return fail(QStringLiteral("cannot write ") + pdf + QStringLiteral(": ") + file.errorString());
    return 0;
}

// Registers the command under the name "calibrate".
const Registrar r({QStringLiteral("calibrate"), QString::fromLatin1(kUsage), calibrate});

} // namespace
} // namespace quillet::cli
