#include "BillFixture.h"

#include "bills/TemplateCatalogue.h"
#include "core/Database.h"

#include <gtest/gtest.h>

namespace quillet::test {

void insertRow(Database &db, const QString &table, const QVariantMap &columns)
{
    QStringList names, marks;
    QVariantList values;
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        names << Database::quoteIdentifier(it.key());
        marks << QStringLiteral("?");
        values << it.value();
    }
    QString err;
    const bool ok = db.exec(QStringLiteral("insert into ") + Database::quoteIdentifier(table) + u'(' + names.join(u',')
                                + QStringLiteral(") values(") + marks.join(u',') + u')',
                            values, &err);
    EXPECT_TRUE(ok) << err.toStdString();
}

void clearTemplates(Database &db)
{
    for (const char *table : {"CKTypeTable", "ckControl", "NameDict", "DMTable"})
        EXPECT_TRUE(db.exec(QStringLiteral("delete from ") + QLatin1String(table)));
}

void addTemplate(Database &db, int id, const QString &kind, const QString &name, const QVariantMap &columns)
{
    QVariantMap row{{"CheckTypeID", id},
                    {"TypeFirstName", kind},
                    {"TypeDescribe", name},
                    {"TypeName", templateFullName(kind, name)},
                    {"IsDefault", QStringLiteral("默认")},
                    {"Visiable", QStringLiteral("启用")},
                    {"IsCommon", QStringLiteral("是")},
                    {"THeight", 420},
                    {"TWidth", 780},
                    {"XMove", 0},
                    {"YMove", 0},
                    {"HVPrint", QStringLiteral("0")}};
    row.insert(columns);
    insertRow(db, QStringLiteral("CKTypeTable"), row);
}

void addCatalogueItem(Database &db, const QString &kind, const QString &code, int showOrd, const QString &type,
                      int printItem)
{
    insertRow(db, QStringLiteral("NameDict"),
              {{"CheckTypeName", kind}, {"CtlName", code}, {"CtlType", type}, {"PrintItem", printItem},
               {"ShowOrd", showOrd}, {"CtlLabel", code}});
}

void addControl(Database &db, int id, const QString &code, const QVariantMap &columns)
{
    QVariantMap row{{"CheckTypeID", id},
                    {"CtlName", code.toUpper()},
                    {"CtlType", QStringLiteral("TEXT")},
                    {"CtlX", 0},
                    {"CtlY", 0},
                    {"SrcX", 10},
                    {"SrcY", 10},
                    {"SrcW", 100},
                    {"SrcH", 20},
                    {"NeedShow", 1},
                    {"NeedPrint", 1},
                    {"CtlFontName", QStringLiteral("WenQuanYi Micro Hei")},
                    {"CtlFontSize", 12}};
    row.insert(columns);
    insertRow(db, QStringLiteral("ckControl"), row);
}

} // namespace quillet::test
