#include "ShippedContent.h"

#include "core/BillKinds.h"

#include <QDir>
#include <QFile>

namespace quillet::content {

namespace {

const QString kDataPrefix = QStringLiteral(":/quillet/content/");
const QString kImagePrefix = QStringLiteral(":/quillet/images/");

// The description file of each kind, in the order of billKinds().
const QStringList kFormFiles = {
    QStringLiteral("zp.json"),  QStringLiteral("jzd.json"),  QStringLiteral("dhd.json"),
    QStringLiteral("jkd.json"), QStringLiteral("cdhp.json"), QStringLiteral("jwh.json"),
    QStringLiteral("def.json"), QStringLiteral("kdd.json"),
};

bool readFile(const QString &path, QByteArray *out, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read ") + path;
        return false;
    }
    *out = f.readAll();
    return true;
}

} // namespace

const QStringList &billKinds()
{
    static const QStringList kinds = [] {
        QStringList names;
        for (const BillKindInfo &k : billKindList())
            names << k.name;
        return names;
    }();
    return kinds;
}

QString dataPath(const QString &name)
{
    return kDataPrefix + name;
}

QString picturePath(const QString &fileName)
{
    return kImagePrefix + fileName;
}

QStringList shippedPictures()
{
    return QDir(kImagePrefix).entryList(QDir::Files, QDir::Name);
}

std::optional<std::vector<QStringList>> readTable(const QString &name, int columns, QString *error)
{
    QByteArray bytes;
    if (!readFile(dataPath(name), &bytes, error))
        return std::nullopt;
    std::vector<QStringList> rows;
    bool header = true;
    int lineNo = 0;
    for (const QByteArray &raw : bytes.split('\n')) {
        ++lineNo;
        QString line = QString::fromUtf8(raw);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (header) {
            header = false;
            continue;
        }
        const QStringList fields = line.split(u'\t');
        if (fields.size() != columns) {
            if (error)
                *error = QStringLiteral("%1 line %2: %3 fields, %4 expected")
                             .arg(name)
                             .arg(lineNo)
                             .arg(fields.size())
                             .arg(columns);
            return std::nullopt;
        }
        rows.push_back(fields);
    }
    return rows;
}

std::optional<std::vector<CatalogueItem>> loadCatalogue(QString *error)
{
    const auto rows = readTable(QStringLiteral("catalogue.tsv"), 8, error);
    if (!rows)
        return std::nullopt;
    std::vector<CatalogueItem> items;
    items.reserve(rows->size());
    for (const QStringList &r : *rows)
        items.push_back({r[0], r[1], r[2], r[3], r[4].toInt(), r[5].toInt(), r[6], r[7]});
    return items;
}

std::optional<std::vector<FormDescription>> loadForms(QString *error, const QString &folder)
{
    std::vector<FormDescription> forms;
    for (const QString &file : kFormFiles) {
        const QString path = folder.isEmpty() ? dataPath(QStringLiteral("forms/") + file)
                                              : QDir(folder).filePath(file);
        QByteArray json;
        if (!readFile(path, &json, error))
            return std::nullopt;
        auto form = parseForm(json, file, error);
        if (!form)
            return std::nullopt;
        forms.push_back(std::move(*form));
    }
    return forms;
}

} // namespace quillet::content
