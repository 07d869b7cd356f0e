#pragma once
// Brings a database written by an older version up to the current layout: missing columns,
// the waybill catalogue rows, code and control-type repairs, the template kinds, the common
// marks, then the option "version". Every step checks before it changes, so a second run
// changes nothing but the version row and the common marks. The version is stored only when
// every step succeeded; otherwise the failures are reported and the run can be repeated.

#include <QString>
#include <QStringList>

#include <functional>

namespace quillet {

class Database;

// The kind part of a template name: the text before the first "（", or before the first "("
// when there is none. Empty when the name has no bracket.
QString typeFirstNameOf(const QString &typeName);
// The kind of a template for the kind-code check: the text before the first bracket of
// either width (the whole name when there is none).
QString templateKindOf(const QString &typeName);

// Column declaration of the add-column routine: "text"/"string"/"varchar" → VARCHAR(size)
// (size "50" when empty), "numeric"/"number"/"long" → INTEGER; empty for any other kind.
QString columnDeclaration(const QString &size, const QString &kind);

class Migrator {
public:
    // position, maximum and the text of the current step (may be empty).
    using Progress = std::function<void(int position, int maximum, const QString &text)>;

    enum class Outcome {
        Upgraded,       // every step succeeded; the version is stored
        AlreadyCurrent, // the stored version is the current one: nothing done
        PartlyFailed,   // some steps failed; the version is not stored
        Failed,         // an unexpected error ended the run; the version is not stored
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        QStringList failures; // the messages of failed steps, in order
        QStringList notes;    // templates whose kind has no code (not shown)
        QString message;      // what the window tells the clerk at the end
        bool ok() const { return outcome == Outcome::Upgraded; }
    };

    static constexpr int kProgressMaximum = 150;

    // `main` is the program's database; `sample` the template sample database (may be null
    // when there is none to upgrade, e.g. inside an import).
    Migrator(Database &main, Database *sample, const QString &appVersion);

    void setProgress(Progress progress) { m_progress = std::move(progress); }
    // Runs every step. With `force` the "already current" check is skipped (an import runs the
    // steps whatever version the imported data carries).
    Result run(bool force = false);

    // The routines, also used on demand (template designer, template kinds).
    // Adds the column when the probe finds it missing. False with *error (the database's
    // text) when adding failed or the kind is not supported.
    bool addColumn(Database &db, const QString &table, const QString &column, const QString &size,
                   const QString &kind, QString *error = nullptr);
    // Adds the catalogue row (kind, code in upper case) when missing.
    bool addCatalogueRow(const QString &kind, const QString &label, int order, const QString &code,
                         QString *error = nullptr);
    // update table set column=value where condition; the value is bound. Kinds "varchar",
    // "text", "string" (text), "number" (whole number), "numeric" (decimal). `condition` is a
    // fixed text of the code; empty means every row. *changed: the rows changed.
    bool bulkUpdate(const QString &table, const QString &column, const QString &condition,
                    const QString &kind, const QString &value, QString *error = nullptr,
                    int *changed = nullptr);
    // Fills empty TypeFirstName values from the template name (only names with a bracket).
    bool fillTypeFirstNames(Database &db, QString *error = nullptr, int *changed = nullptr);

    // The stored option "version" (trimmed name), empty when none.
    static QString storedVersion(Database &db, QString *error = nullptr);
    static bool storeVersion(Database &db, const QString &version, QString *error = nullptr);

private:
    void advance(int step, const QString &text);
    void fail(const QString &message);
    bool runSteps();

    Database &m_main;
    Database *m_sample;
    QString m_version;
    Progress m_progress;
    int m_position = 0;
    QString m_unexpected; // set by a step that cannot go on
    Result m_result;
};

// Repairs of a migrated database made on demand, outside the upgrade window, with the same
// routines. For the template designer: `Align` VARCHAR(24) added to CKControl when missing, and
// empty TypeFirstName values filled.
bool repairForDesign(Database &db, QString *error = nullptr);
// For reading a template's kind when TypeFirstName is missing: the column added, then filled.
bool repairTemplateKinds(Database &db, QString *error = nullptr);

// The messages of the window.
namespace MigrationText {
inline const QString AlreadyCurrent = QStringLiteral("当前软件已经是V9.28，无需再升级！");
inline const QString Success = QStringLiteral("恭喜，升级成功啦！");
inline const QString UnexpectedPrefix = QStringLiteral("升级失败，意外错误:");
inline const QString Partial = QStringLiteral("升级未全部完成，版本号未更新，处理以下问题后可再次升级：");
} // namespace MigrationText

} // namespace quillet
