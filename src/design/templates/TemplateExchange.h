#pragma once
// Moving templates between installations: importing templates of a package into the database
// and exporting templates of the database into a new package file (an SQLite file made from
// the empty model Data/Template.a01).
//
// Every import of a template is one transaction: a failed import leaves the old template as it
// was. Its picture is written under Image/ with a name made of the kind's type code and the
// template id only; nothing of the package names a file. Messages go through the context's
// answerer, as the window shows them.

#include "PackageReader.h"

#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>

namespace quillet {

class AppContext;

// done / total for the progress labels.
using ExchangeProgress = std::function<void(int done, int total)>;

struct ImportResult {
    bool ok = false;
    bool replaced = false;         // a template of the same name was replaced (its id kept)
    bool dictionaryFailed = false; // the template came in, its dictionary rows did not
    int id = 0;
    QString kind;
    QString error; // why it failed
};

struct ImportSummary {
    int succeeded = 0;
    int failed = 0;
    QStringList kinds;   // kinds whose template list changed
    QString message;     // the closing message
    QList<QPair<QString, ImportResult>> results; // each name with its result, in order
};

struct ExportSummary {
    bool started = false; // false: the package could not be made at all
    int succeeded = 0;
    int failed = 0;
    QString message;
};

class TemplateExchange {
public:
    explicit TemplateExchange(AppContext &ctx) : m_ctx(ctx) {}

    // Imports the one template of that name; messages for its failure are shown.
    ImportResult importTemplate(const Package &pkg, const QString &name);
    // Imports the templates in order and shows the closing message ("请选择要导入的票据！"
    // without names). Each template goes in on its own (a savepoint: a failed one leaves its
    // old rows and picture), and the whole run is written to disk at its end in one commit.
    ImportSummary importTemplates(const Package &pkg, const QStringList &names,
                                  const ExchangeProgress &progress = {});

    // Writes a new package with the named templates (by full name). The target must end with
    // ".bpk". Messages are shown; the closing one is in the summary too.
    ExportSummary exportTemplates(const QStringList &names, const QString &target,
                                  const ExchangeProgress &progress = {});

    // Writes the error text to Config.ini [ERROR] LASTERROR.
    void recordLastError(const QString &text);

    // Full names of the database's templates, sorted (the export list).
    QStringList databaseTemplateNames(QString *error = nullptr);

private:
    // A picture written by an import, with what it replaced (to put back when the run's
    // commit fails).
    struct PictureUndo {
        QString name;
        bool hadPrevious = false;
        QByteArray previous;
    };
    AppContext &m_ctx;
    bool m_batch = false;
    QList<PictureUndo> m_undo;
    QStringList m_unusedAfterCommit; // pictures of replaced templates, removed when unused
};

// Replacement of a missing item value, as both sides of the exchange apply it.
QVariant replaceMissingItemValue(const QString &column, const QVariant &value);

} // namespace quillet
