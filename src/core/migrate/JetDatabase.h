#pragma once
// Reading a Jet (Access) database file through libmdb: its user tables and their rows, with
// text as Unicode, dates as "yyyy-MM-dd HH:mm:ss", whole numbers as integers, currency and
// decimal values as exact text and long binary values as bytes. A file that is not a Jet
// database or is cut short is refused with a clear message; a table whose rows cannot all be
// read is an error, never a shorter table.

#include "WindowsImport.h"

#include <memory>

namespace quillet {

// The text of a Jet currency value as libmdb gives it ("1234.5000") in the form amounts are
// stored ("1234.50"); digits beyond the cents are kept when they are not zero.
QString jetMoneyText(const QString &text);

class JetDatabase : public ImportSource {
public:
    ~JetDatabase() override;
    // Null with *error set when the file cannot be read as a Jet database.
    static std::unique_ptr<JetDatabase> open(const QString &path, QString *error);
    // Whether the file starts like a Jet or ACE database (it may still be damaged).
    static bool looksLikeJet(const QString &path);

    QStringList tableNames() const override;
    bool readTable(const QString &table, QStringList *columns,
                   const std::function<bool(const QVariantList &values)> &row, QString *error) override;
    // Rows the table's definition records (-1 for an unknown table).
    qint64 rowCount(const QString &table) const override;

private:
    struct Handle;
    explicit JetDatabase(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> m_handle;
};

} // namespace quillet
