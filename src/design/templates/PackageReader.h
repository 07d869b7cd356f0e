#pragma once
// Reading template package files. A package holds three tables: _CKTypeTable (one row per
// template, the picture bytes in Img_Bytes), _ckControl (the items) and _Config (the version
// row and the templates' dictionary rows). Packages made by Windows installations are Jet 4
// files, read through libmdb; packages made here are SQLite files with the same tables. The
// two are told apart by their first bytes.
//
// A package is outside input: the file is read in a child process with limits on memory,
// time, row counts and value sizes, so a damaged or hostile file can at worst give an error
// naming the file; nothing of it ever reaches a statement except as a bound value.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace quillet {

// One table as read: column names as the file spells them, values as text (QString),
// bytes (QByteArray, long binary columns) or null.
struct PackageTable {
    bool present = false;
    QStringList columns;
    QList<QVariantList> rows;

    int columnIndex(const QString &name) const; // case ignored; -1 when missing
    bool hasColumn(const QString &name) const { return columnIndex(name) >= 0; }
    QVariant value(int row, const QString &column) const; // null when missing
    QString text(int row, const QString &column) const;
};

enum class PackageFormat { Unknown, Jet, Sqlite };

struct Package {
    QString path;
    PackageFormat format = PackageFormat::Unknown;
    PackageTable types;    // _CKTypeTable
    PackageTable controls; // _ckControl
    PackageTable config;   // _Config; missing in old packages

    // "V928" when the package has a readable _Config table, "V927" otherwise.
    QString version() const { return config.present ? QStringLiteral("V928") : QStringLiteral("V927"); }
    // Template names (typename column), in file order, blanks skipped.
    QStringList templateNames() const;
    // Row of the template of that name in `types`; -1 when none.
    int templateRow(const QString &typeName) const;
};

// Bounds on what a package may hold; anything beyond fails the read.
struct PackageLimits {
    qint64 maxFileBytes = 256LL * 1024 * 1024;
    int maxTemplates = 5000;
    int maxItems = 200000;
    int maxConfigRows = 100000;
    qint64 maxValueBytes = 16LL * 1024 * 1024; // one picture or text
    qint64 maxTotalBytes = 512LL * 1024 * 1024;
    int timeoutMs = 30000;
};

// The format by the file's first bytes: Jet ("Standard Jet DB" at offset 4) or SQLite
// ("SQLite format 3\0").
PackageFormat detectPackageFormat(const QByteArray &head);

// What to read: everything, or the lists only (each picture's byte count, as a number, in
// place of its bytes; of the items and dictionary rows only their CheckTypeID).
enum class PackageRead { Everything, ListOnly };

// Reads the package. nullopt on failure with *error a message that names the file.
std::optional<Package> readPackage(const QString &path, QString *error = nullptr,
                                   const PackageLimits &limits = {},
                                   PackageRead what = PackageRead::Everything);

// The JPEG inside a picture value: from the first FF D8 FF (a wrapper written by other tools
// is skipped). Empty when there is none.
QByteArray jpegPayload(const QByteArray &bytes);

} // namespace quillet
