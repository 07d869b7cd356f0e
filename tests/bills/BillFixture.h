#pragma once
// Small templates built straight into a test database.

#include <QString>
#include <QVariantMap>

namespace quillet {
class Database;
}

namespace quillet::test {

// Empties the template tables (templates, items, catalogue, options), so that a test starts
// from its own small fixture whatever a new database ships with.
void clearTemplates(Database &db);
// One CKTypeTable row; `columns` adds or overrides columns (IsDefault, Visiable, XMove, ...).
// Enabled and default unless told otherwise.
void addTemplate(Database &db, int id, const QString &kind, const QString &name, const QVariantMap &columns = {});
// One NameDict row of the kind.
void addCatalogueItem(Database &db, const QString &kind, const QString &code, int showOrd,
                      const QString &type = QStringLiteral("TEXT"), int printItem = 1);
// One ckControl row of the template; `columns` sets CtlX, CtlY, FitParam, ... (the font is
// WenQuanYi Micro Hei at 12 points unless told otherwise).
void addControl(Database &db, int id, const QString &code, const QVariantMap &columns = {});
// Inserts one row of any columns into a table.
void insertRow(Database &db, const QString &table, const QVariantMap &columns);

} // namespace quillet::test
