#pragma once
// The content that ships with the program, embedded as resources: the item catalogue, the form
// descriptions of the default templates, dictionaries, currencies, code lists, the first user,
// and the pictures that a new program folder gets in Image/.

#include "FormLayout.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillet::content {

// One row of the item catalogue (NameDict).
struct CatalogueItem {
    QString kind, code, label, type;
    int print = 0;
    int order = 0;
    QString group, sample;
};

// The eight bill kinds, in the order their default templates are numbered.
const QStringList &billKinds();

// Reads a tab-separated data file of the shipped content: lines starting with "#" are comments,
// the first other line names the columns and is skipped. Every row has exactly `columns` fields.
std::optional<std::vector<QStringList>> readTable(const QString &name, int columns, QString *error);

std::optional<std::vector<CatalogueItem>> loadCatalogue(QString *error);
// Form descriptions, one per bill kind, in the order of billKinds(). `folder` reads the JSON files
// from a folder instead of the embedded ones (used by the picture generator).
std::optional<std::vector<FormDescription>> loadForms(QString *error, const QString &folder = {});

// Resource path of a shipped data file ("catalogue.tsv", "forms/zp.json", ...).
QString dataPath(const QString &name);
// Every picture that goes into Image/ (file names) and the resource path of one.
QStringList shippedPictures();
QString picturePath(const QString &fileName);

} // namespace quillet::content
