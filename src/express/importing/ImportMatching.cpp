/*
 * Keeps the MatchColumn table of accepted spreadsheet titles for each import item, and uses it to
 * pair the titles in a sheet's first row with items. matchColumnDefaults supplies the rows that
 * resetMatchColumns writes. ensureMatchColumns creates or refills the table when it is missing,
 * unreadable or holds no row of kMatchScene, so it should run before acceptedTitles is relied on.
 * readSheetTitles turns row 1 into numbered titles, and autoNewMatchProperty walks them in column
 * order against importPriority, asking MatchColumnOK whether an item's accepted list takes each
 * title. entryColumn reads the column number back from the "列n:title" text that SheetTitle::entry
 * builds.
 */
#include "ImportMatching.h"

#include "core/Database.h"
#include "core/sheets/SheetReader.h"

#include <QRegularExpression>

#include <algorithm>
#include <QSqlError>

namespace quillet {

namespace {

// Only used to ask whether the table exists; the SQL texts spell the name out themselves.
const QString kTable = QStringLiteral("MatchColumn");

// Blanks and control characters only, as the titles were trimmed before.
QString trimmed(const QString &s)
{
    // Cuts every code point up to 0x20 (space and control characters) from both ends, so "\t 电话
    // \r\n" gives "电话" and an all-blank text gives an empty string; a full-width space (U+3000) is
    // above 0x20 and is kept.
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

} // namespace

const QList<MatchColumnDefault> &matchColumnDefaults()
{
    // Built once on first call. Some titles appear under several items, such as "城市" under "市" and
    // "目的站", or "会员ID" under "单位全称" and "会员ID". autoNewMatchProperty gives such a title to
    // whichever item comes first in importPriority and still has no column, so a column titled
    // "会员ID" goes to "单位全称" if that item is still free.
    static const QList<MatchColumnDefault> rows{
        {QStringLiteral("联系人"), QStringLiteral("联系人,收件人,收件人姓名,收货人,收件联系人,*姓名*,name,fullname")},
        {QStringLiteral("单位全称"), QStringLiteral("会员ID,买家会员名,全称,单位全称,收件单位,收件公司,*公司*,企业名称")},
        {QStringLiteral("电话"), QStringLiteral("收件电话,固定电话,联系方式,联系电话,*电话*")},
        {QStringLiteral("手机"), QStringLiteral("收件手机,Mobile,移动电话,*手机*")},
        {QStringLiteral("地址"), QStringLiteral("收件地址,*地址*,address")},
        {QStringLiteral("省"), QStringLiteral("*省*,州,Province")},
        {QStringLiteral("市"), QStringLiteral("市,县市,城市,二级区划,city")},
        {QStringLiteral("镇区"), QStringLiteral("镇区,区县,三级区划,区镇")},
        {QStringLiteral("邮政编码"), QStringLiteral("邮政编码,邮编,PostCode")},
        {QStringLiteral("银行账号"), QStringLiteral("账号,银行账号,开户行账号,帐号")},
        {QStringLiteral("银行行号"), QStringLiteral("银行行号,开户行行号,*行号")},
        {QStringLiteral("银行地址"), QStringLiteral("银行地址,*行地址")},
        {QStringLiteral("开户银行"), QStringLiteral("开户行,开户银行,银行名称,银行")},
        {QStringLiteral("物品内容"), QStringLiteral("物品内容,内件说明,商品名称,宝贝名称,宝贝标题")},
        {QStringLiteral("重量"), QStringLiteral("重量,计费重量,weight")},
        {QStringLiteral("国家"), QStringLiteral("国家,country")},
        {QStringLiteral("备注"), QStringLiteral("备注,买家留言,扩展信息")},
        {QStringLiteral("目的站"), QStringLiteral("目的地,目的站,城市")},
        {QStringLiteral("件数"), QStringLiteral("件数,数量")},
        {QStringLiteral("费用"), QStringLiteral("费用,总费用,费用合计")},
        {QStringLiteral("订单号"), QStringLiteral("订单编号,订单ID,订单号")},
        {QStringLiteral("会员ID"), QStringLiteral("QQ,旺旺,会员ID,客户编号")},
        {QStringLiteral("保价金额"), QStringLiteral("保价金额,声明价值,保险金额")},
        {QStringLiteral("保价费"), QStringLiteral("保价费,保险费")},
        {QStringLiteral("运费"), QStringLiteral("运费,运输费")},
        {QStringLiteral("加急费"), QStringLiteral("加急费")},
        {QStringLiteral("包装费"), QStringLiteral("包装费")},
        {QStringLiteral("体积"), QStringLiteral("体积")},
        {QStringLiteral("代收金额"), QStringLiteral("代收金额,代收金额小写,代收款")},
        {QStringLiteral("手续费"), QStringLiteral("手续费,代收费")},
        {QStringLiteral("金额大写1"), QStringLiteral("金额大写1,金额")},
        {QStringLiteral("自定义3"), QStringLiteral("自定义3")},
        {QStringLiteral("自定义4"), QStringLiteral("自定义4")},
        {QStringLiteral("自定义5"), QStringLiteral("自定义5")},
        {QStringLiteral("助记码"), QStringLiteral("助记码")},
        {QStringLiteral("批打分组"), QStringLiteral("分组,批打分组,导入分组")},
    };
    return rows;
}

bool resetMatchColumns(Database &db, QString *error)
{
    QString why;
    // The delete and every insert run inside one db.transaction callback; a false return from it
    // hands the text placed in err back through why.
    const bool ok = db.transaction(
        [&](QString *err) {
            if (!db.exec(QStringLiteral("delete from MatchColumn"), {}, err))
                return false;
            // One prepared statement is reused for every default row, with MatchType always
            // kMatchScene and ShowOrd always 0. The rows therefore keep the order of
            // matchColumnDefaults only through their autoincrement Id, which acceptedTitles sorts
            // by.
            QSqlQuery q = db.query();
            if (!q.prepare(QStringLiteral(
                    "insert into MatchColumn (MatchType,ItemName,SourceName,ShowOrd) values(?,?,?,0)"))) {
                *err = q.lastError().text();
                return false;
            }
            for (const MatchColumnDefault &d : matchColumnDefaults()) {
                q.addBindValue(kMatchScene);
                q.addBindValue(d.item);
                q.addBindValue(d.sources);
                if (!q.exec()) {
                    *err = q.lastError().text();
                    return false;
                }
            }
            return true;
        },
        &why);
    // The fixed message is always given on failure; the provider's text is added on a new line
    // only when there is one.
    if (!ok && error)
        *error = QStringLiteral("MatchColumn表格初始化数据失败!") + (why.isEmpty() ? QString() : u'\n' + why);
    return ok;
}

bool ensureMatchColumns(Database &db, QString *error)
{
    QString err;
    // When the count yields no value (the query failed), tableExists is asked and the table is
    // created if it is absent.
    auto rows = db.scalar(QStringLiteral("select count(*) from MatchColumn where MatchType=?"), {kMatchScene}, &err);
    if (!rows && !db.tableExists(kTable)) {
        // The table is part of the schema; a database from elsewhere may lack it.
        if (!db.exec(QStringLiteral("create table MatchColumn (Id integer primary key autoincrement,"
                                    "MatchType text(50),ItemName text(50),SourceName text(200),"
                                    "ShowOrd integer default 0)"),
                     {}, error))
            return false;
        rows.reset();
    }
    // Reached with no value (table just created, or unreadable) or with a zero count. Both cases
    // rewrite the defaults, and that delete also removes rows of any other MatchType.
    if (rows && rows->toInt() > 0)
        return true;
    return resetMatchColumns(db, error);
}

QString acceptedTitles(Database &db, const QString &item)
{
    // If an item has several rows of the scene, only the lowest Id counts.
    const auto v = db.scalar(QStringLiteral("select SourceName from MatchColumn where ItemName=? collate nocase "
                                            "and MatchType=? order by Id limit 1"),
                             {item, kMatchScene});
    const QString s = v ? v->toString() : QString();
    // A missing row, a failed read or a blank SourceName makes the item name its own single
    // accepted title. Items without a default row, such as "送货费" or "单位类型", then match only a
    // column titled exactly that, ignoring letter case.
    return trimmed(s).isEmpty() ? item : s;
}

bool MatchColumnOK(const QString &accepted, const QString &title)
{
    // Both sides are upper-cased before comparing, so the title "mobile" equals the entry
    // "Mobile".
    const QString t = title.toUpper();
    for (const QString &entry : accepted.split(u',')) {
        if (entry.isEmpty())
            continue;
        if (entry.contains(u'*')) {
            QString part = entry;
            // Every "*" is removed wherever it stands, so "*行号" matches any title containing "行号",
            // not only titles ending in it, and "*电话*" accepts "收件电话号码". An entry made only of "*"
            // becomes empty and matches nothing.
            part.remove(u'*');
            if (!part.isEmpty() && t.contains(part.toUpper()))
                return true;
        } else if (entry.toUpper() == t) {
            return true;
        }
    }
    return false;
}

QString SheetTitle::entry() const
{
    // Column 3 titled "电话" gives "列3:电话", the form that entryColumn parses back.
    return QStringLiteral("列") + QString::number(column) + u':' + title;
}

QList<SheetTitle> readSheetTitles(const SheetData &sheet)
{
    QList<SheetTitle> titles;
    if (sheet.rows.isEmpty())
        return titles;
    const QStringList &first = sheet.rows.first();
    // Titles past column 61 (kImportMaxColumns) are ignored even when present.
    const int n = std::min<int>(kImportMaxColumns, int(first.size()));
    for (int c = 0; c < n; ++c) {
        // Trimming comes first, so only inner runs of CR, LF and tab remain to be collapsed:
        // "收件\r\n电话" becomes "收件 电话".
        QString t = trimmed(first.at(c));
        // A title is one line in the boxes.
        t.replace(QRegularExpression(QStringLiteral("[\\r\\n\\t]+")), QStringLiteral(" "));
        // Blank title cells are dropped, but column numbers still count them, so titles in columns
        // 1 and 3 keep the numbers 1 and 3.
        if (!t.isEmpty())
            titles.push_back({c + 1, t});
    }
    return titles;
}

QString noTitlesMessage(const QString &sheetName)
{
    return QStringLiteral("Excel的[") + sheetName +
           QStringLiteral("]没有可识别的列(表格第一行必须为非空的列标题，比如：联系人,电话..)!");
}

int entryColumn(const QString &entry)
{
    // For "列12:电话" the colon is at index 3, so characters 1 to 2 ("12") are parsed and 12 is
    // returned.
    if (!entry.startsWith(QStringLiteral("列")))
        return -1;
    const qsizetype colon = entry.indexOf(u':');
    // A colon index below 2 means no digits between "列" and ":" (as in "列:x"), or no colon at all
    // (-1).
    if (colon < 2)
        return -1;
    bool ok = false;
    const int n = entry.mid(1, colon - 1).toInt(&ok);
    // Numbers outside 1 to 61 also give -1, so "列0:x" and "列62:x" are rejected.
    return ok && n >= 1 && n <= kImportMaxColumns ? n : -1;
}

QStringList importPriority(ImportScene scene)
{
    // The order decides which item gets a title that several items accept; the first fifteen items
    // are shared by both scenes.
    QStringList items{QStringLiteral("单位全称"), QStringLiteral("联系人"), QStringLiteral("电话"),
                      QStringLiteral("手机"),     QStringLiteral("省"),     QStringLiteral("开户银行"),
                      QStringLiteral("银行账号"), QStringLiteral("银行地址"), QStringLiteral("银行行号"),
                      QStringLiteral("市"),       QStringLiteral("镇区"),   QStringLiteral("地址"),
                      QStringLiteral("邮政编码"), QStringLiteral("国家"),   QStringLiteral("备注")};
    if (scene == ImportScene::AddressBook) {
        items << QStringLiteral("批打分组") << QStringLiteral("单位类型") << QStringLiteral("助记码");
    } else {
        items << QStringLiteral("批打分组") << QStringLiteral("物品内容") << QStringLiteral("目的站")
              << QStringLiteral("件数") << QStringLiteral("重量") << QStringLiteral("费用")
              << QStringLiteral("保价费") << QStringLiteral("保价金额") << QStringLiteral("加急费")
              << QStringLiteral("运费") << QStringLiteral("送货费") << QStringLiteral("体积")
              << QStringLiteral("包装费") << QStringLiteral("代收金额") << QStringLiteral("手续费")
              << QStringLiteral("其他费") << QStringLiteral("自定义3") << QStringLiteral("自定义4")
              << QStringLiteral("自定义5") << QStringLiteral("金额大写1") << QStringLiteral("订单号")
              << QStringLiteral("会员ID");
    }
    return items;
}

QHash<QString, int> autoNewMatchProperty(const QList<SheetTitle> &titles, ImportScene scene,
                                         const std::function<QString(const QString &item)> &accepted)
{
    // accepted is called once per priority item before any title is looked at, so the database
    // variant costs one query per item, whatever the number of titles.
    const QStringList items = importPriority(scene);
    QHash<QString, QString> sources;
    for (const QString &item : items)
        sources.insert(item, accepted(item));
    QHash<QString, int> match;
    for (const SheetTitle &t : titles) {
        // Take titles "收件电话" (column 1) and "联系电话" (column 2). The first goes to "电话". For the
        // second, "电话" already has a column and is skipped, so the title goes to a later item that
        // accepts it or stays unmatched. Once matched, a title is offered to no further item.
        for (const QString &item : items) {
            if (match.contains(item))
                continue;
            if (MatchColumnOK(sources.value(item), t.title)) {
                match.insert(item, t.column);
                break;
            }
        }
    }
    return match;
}

QHash<QString, int> autoNewMatchProperty(Database &db, const QList<SheetTitle> &titles, ImportScene scene)
{
    // The lambda holds db by reference and is used only during this call.
    return autoNewMatchProperty(titles, scene, [&db](const QString &item) { return acceptedTitles(db, item); });
}

QString cleanSourceNames(const QString &text)
{
    // "a，b,,,c'?" loses "'" and "?" and becomes "a,b,,,c"; the first ",," pass gives "a,b,,c" and
    // the second "a,b,c". Each pass roughly halves a run, so a run of up to four commas ends as
    // one.
    QString s = text;
    s.remove(u'\'');
    s.remove(u'?');
    s.replace(QStringLiteral("，"), QStringLiteral(","));
    s.replace(QStringLiteral(",,"), QStringLiteral(","));
    s.replace(QStringLiteral(",,"), QStringLiteral(","));
    return trimmed(s);
}

} // namespace quillet
