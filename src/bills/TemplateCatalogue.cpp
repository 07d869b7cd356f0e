#include "TemplateCatalogue.h"

#include "core/migrate/Migrator.h"

#include "core/AppContext.h"
#include "core/Database.h"
#include "core/IniFile.h"
#include "core/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlRecord>

#include <optional>

namespace quillet {

namespace {

struct TypeCode {
    const char *kind;
    const char *code;
};

constexpr TypeCode kTypeCodes[] = {
    {"电汇单", "dhd"},   {"支票", "zp"},      {"进账单", "jzd"},     {"汇票申请书", "hp"},
    {"承兑汇票", "cdhp"}, {"缴款单", "jkd"},   {"境外汇款申请书", "jwh"}, {"贷记凭证", "djpz"},
    {"快递单", "kdd"},   {"海关缴款单", "hgjkd"}, {"海关载货单", "hgzhd"}, {"普通发票收据", "fpiv"},
    {"发票及收据", "fpiv"}, {"货运发票", "hyfp"}, {"出口商品发票", "cksp"}, {"国际货运发票", "ivIntel"},
    {"定制单", "def"},
};

const QString kCacheSections[] = {QStringLiteral("view"),  QStringLiteral("viewx"),  QStringLiteral("viewy"),
                                  QStringLiteral("viewh"), QStringLiteral("vieww"),  QStringLiteral("viewv"),
                                  QStringLiteral("viewdv"), QStringLiteral("CheckConfig")};

QString text(const QSqlRecord &r, const char *column)
{
    return r.value(QLatin1String(column)).toString();
}

} // namespace

QString getTypeCodeByTypeName(const QString &kind)
{
    for (const auto &t : kTypeCodes)
        if (kind == QString::fromUtf8(t.kind))
            return QString::fromLatin1(t.code);
    return {};
}

QString kindNameByTypeCode(const QString &code)
{
    for (const BillKindInfo &kind : billKindList())
        if (kind.typeCode.compare(code, Qt::CaseInsensitive) == 0)
            return kind.name;
    return {};
}

QString templateFullName(const QString &kind, const QString &name)
{
    return kind + QStringLiteral("（") + name + QStringLiteral("）");
}

// ---------------------------------------------------------------------------------------------
// Choosing a template

int TemplateCatalogue::loadDefaultCheckTypeId(const QString &kind)
{
    Database &db = m_ctx.db();
    QString err;
    // A database error is said as such, never taken for a missing template.
    const auto failed = [&] {
        m_ctx.alert(QStringLiteral("读取模板失败：") + err, QStringLiteral("错误"));
        m_ctx.DebugOutN(QStringLiteral("loadDefaultCheckTypeId"), err);
        return -1;
    };
    if (const auto v = db.scalar(
            QStringLiteral("select CheckTypeID from CKTypeTable where IsDefault=? and TypeFirstName=?"),
            {TemplateFlag::Default, kind}, &err))
        return v->toInt();
    if (!err.isEmpty())
        return failed();
    m_ctx.alert(QStringLiteral("没有设定默认的") + kind + QStringLiteral(",请到【系统管理】-【模板管理】，设定!"));
    if (const auto v = db.scalar(QStringLiteral("select CheckTypeID from CKTypeTable where Visiable=? and "
                                                "TypeFirstName=? order by CheckTypeID"),
                                 {TemplateFlag::Enabled, kind}, &err))
        return v->toInt();
    if (!err.isEmpty())
        return failed();
    m_ctx.alert(QStringLiteral("没有找到任何启用的【") + kind + QStringLiteral("】模板！"));
    return -1;
}

int TemplateCatalogue::loadCheckTypeIDByFirstAndLastName(const QString &kind, const QString &name)
{
    Database &db = m_ctx.db();
    if (const auto v = db.scalar(
            QStringLiteral("select CheckTypeID from CKTypeTable where TypeFirstName=? and TypeDescribe=?"),
            {kind, name}))
        return v->toInt();
    if (const auto v = db.scalar(QStringLiteral("select CheckTypeID from CKTypeTable where TypeName=?"),
                                 {templateFullName(kind, name)}))
        return v->toInt();
    return 0;
}

QStringList TemplateCatalogue::loadCheckTypeLastNameList(const QString &kind)
{
    if (kind.isEmpty()) {
        m_ctx.alert(QStringLiteral("没有指定单据类型，无法调入确定的模板种类！"));
        return {};
    }
    return m_ctx.db().column(QStringLiteral("select TypeDescribe from CKTypeTable where Visiable=? and "
                                            "TypeFirstName=? order by TypeDescribe"),
                             {TemplateFlag::Enabled, kind});
}

QStringList TemplateCatalogue::loadCommonTypeLastNameList(const QString &kind)
{
    QString err;
    const auto rows = m_ctx.db().records(QStringLiteral("select distinct TypeDescribe,IsDefault from CKTypeTable "
                                                        "where Visiable=? and IsCommon=? and TypeFirstName=?"),
                                         {TemplateFlag::Enabled, TemplateFlag::Common, kind}, &err);
    if (!err.isEmpty()) {
        if (err.contains(QStringLiteral("IsCommon"), Qt::CaseInsensitive)) {
            // A database from an older version: add the column, then ask for a restart.
            m_ctx.db().addColumnIfMissing(QStringLiteral("CKTypeTable"), QStringLiteral("IsCommon"),
                                          QStringLiteral("VARCHAR(10) COLLATE NOCASE"));
            m_ctx.alert(QStringLiteral("请尝试重新启动软件！"));
        }
        return {};
    }
    QStringList out;
    for (const QSqlRecord &r : rows) {
        if (text(r, "IsDefault") == TemplateFlag::Default)
            out.prepend(text(r, "TypeDescribe"));
        else
            out.append(text(r, "TypeDescribe"));
    }
    return out;
}

QStringList TemplateCatalogue::loadCheckTypeFullNameList(const QString &kind)
{
    if (kind.isEmpty())
        return m_ctx.db().column(
            QStringLiteral("select TypeName from CKTypeTable where Visiable=? order by TypeName"),
            {TemplateFlag::Enabled});
    return m_ctx.db().column(
        QStringLiteral("select TypeName from CKTypeTable where Visiable=? and TypeFirstName=? order by TypeName"),
        {TemplateFlag::Enabled, kind});
}

QStringList TemplateCatalogue::loadCheckTypeFirstNameList()
{
    return m_ctx.db().column(QStringLiteral("select distinct CheckTypeName from NameDict order by CheckTypeName"));
}

QString TemplateCatalogue::loadDefaultTypeFirstName()
{
    const auto v = m_ctx.db().scalar(QStringLiteral("select CheckTypeName from NameDict limit 1"));
    return v ? v->toString() : QString();
}

// ---------------------------------------------------------------------------------------------
// Reading one template

QString TemplateCatalogue::loadCheckTypeFirstNameByID(int id)
{
    QString err;
    const auto rows = m_ctx.db().records(
        QStringLiteral("select TypeFirstName,TypeName from CKTypeTable where CheckTypeID=?"), {id}, &err);
    if (!err.isEmpty()) {
        if (err.contains(QStringLiteral("TypeFirstName"), Qt::CaseInsensitive)) {
            // A database from an older version: the upgrade's routine adds the kind column and
            // fills it from the names that carry a bracket.
            QString repairError;
            if (!repairTemplateKinds(m_ctx.db(), &repairError))
                m_ctx.DebugOutN(QStringLiteral("loadCheckTypeFirstNameByID"), repairError);
        }
        return {};
    }
    if (rows.isEmpty())
        return {};
    const QString kind = text(rows.first(), "TypeFirstName");
    if (!kind.isEmpty())
        return kind;
    const QString full = text(rows.first(), "TypeName");
    qsizetype cut = full.indexOf(QStringLiteral("（"));
    if (cut < 0)
        cut = full.indexOf(u'(');
    return cut < 0 ? full : full.left(cut);
}

QString TemplateCatalogue::loadCheckTypeLastNameByID(int id)
{
    const auto v = m_ctx.db().scalar(QStringLiteral("select TypeDescribe from CKTypeTable where CheckTypeID=?"), {id});
    return v ? v->toString() : QString();
}

QString TemplateCatalogue::loadCheckTypeFullNameByID(int id)
{
    const auto v = m_ctx.db().scalar(QStringLiteral("select TypeName from CKTypeTable where CheckTypeID=?"), {id});
    return v ? v->toString() : QString();
}

QString TemplateCatalogue::loadCheckTypeIDByTypeFullName(const QString &fullName)
{
    const auto v = m_ctx.db().scalar(QStringLiteral("select CheckTypeID from CKTypeTable where TypeName=?"), {fullName});
    return v ? v->toString() : QStringLiteral("0");
}

QString TemplateCatalogue::getHXPaperIn(int id)
{
    const auto v = m_ctx.db().scalar(QStringLiteral("select HVPrint from CKTypeTable where CheckTypeID=?"), {id});
    return v ? v->toString() : QString();
}

bool TemplateCatalogue::loadUserXYMoveByFirstName(const QString &kind, int &x, int &y, QString *error)
{
    QString err;
    const auto rows = m_ctx.db().records(
        QStringLiteral("select XMove,YMove from CKTypeTable where TypeFirstName=? order by IsCommon,IsDefault"), {kind},
        &err);
    if (!err.isEmpty()) {
        if (error)
            *error = QStringLiteral("用户常用单据偏移参数获取失败!:") + err;
        return false;
    }
    if (rows.isEmpty())
        return false;
    x = rows.first().value(0).toInt();
    y = rows.first().value(1).toInt();
    return true;
}

bool TemplateCatalogue::CheckTypeExists(const QString &kind, const QString &name, QString *error)
{
    QString err;
    const auto v = m_ctx.db().scalar(
        QStringLiteral("select 1 from CKTypeTable where TypeFirstName=? and TypeDescribe=?"), {kind, name}, &err);
    if (!err.isEmpty() && error)
        *error = QStringLiteral("CheckTypeExists:") + err;
    return v.has_value();
}

QString TemplateCatalogue::loadMaxNewCheckTypeId(QString *error)
{
    // An empty table gives 1 (max() alone would give null there).
    QString err;
    const auto v = m_ctx.db().scalar(QStringLiteral("select coalesce(max(CheckTypeID),0)+1 from CKTypeTable"), {}, &err);
    if (!err.isEmpty()) {
        if (error)
            *error = QStringLiteral("NewMaxCheckTypeId:") + err;
        return {};
    }
    return v ? v->toString() : QStringLiteral("1");
}

// ---------------------------------------------------------------------------------------------
// Options and dictionaries

bool TemplateCatalogue::setCheckConfigByName(int id, const QString &name, const QString &value)
{
    Database &db = m_ctx.db();
    QString err;
    const auto existing = db.scalar(
        QStringLiteral("select ID from DMTable where CheckTypeID=? and ucase(DMName)=? order by ID"), {id, name.toUpper()},
        &err);
    bool ok = err.isEmpty();
    if (ok && existing)
        ok = db.exec(QStringLiteral("update DMTable set DMValue=? where ID=?"), {value, *existing}, &err);
    else if (ok)
        ok = db.exec(QStringLiteral("insert into DMTable (CheckTypeID,DMName,DMValue) values(?,?,?)"), {id, name, value},
                     &err);
    if (!ok)
        m_ctx.alert(name + QStringLiteral("设置模板参数错误:") + err);
    return ok;
}

QString TemplateCatalogue::getInifCheckConfigByName(const IniFile *file, const QString &name)
{
    return file ? file->value(QStringLiteral("CheckConfig"), name) : QString();
}

QStringList TemplateCatalogue::loadDMListByName(const QString &name, const QList<int> &ids)
{
    if (ids.isEmpty())
        return {};
    QVariantList values{name};
    QStringList marks;
    for (int id : ids) {
        values << id;
        marks << QStringLiteral("?");
    }
    return m_ctx.db().column(QStringLiteral("select distinct DMValue,CheckTypeID from DMTable where DMName=? and "
                                            "CheckTypeID in (")
                                 + marks.join(u',') + QStringLiteral(") order by CheckTypeID desc"),
                             values);
}

int TemplateCatalogue::getCellsWidth(int id, const QString &nameA, int def, const QString &nameB)
{
    QString err;
    const auto rows = m_ctx.db().column(
        QStringLiteral("select CtlX from ckControl where CheckTypeID=? and (CtlName=? or CtlName=?)"), {id, nameA, nameB},
        &err);
    if (!err.isEmpty())
        return 0;
    if (rows.size() < 2)
        return def;
    return std::abs(rows[0].toInt() - rows[1].toInt());
}

QStringList TemplateCatalogue::loadCheckNOList(const QString &table, const QString &status, const QString &column)
{
    // Table and column names come from the schema only.
    const TableDef *t = findTable(table);
    const ColumnDef *c = t ? t->column(column) : nullptr;
    if (!t || !c || !t->column(QStringLiteral("票据状态")))
        return {};
    QString sql = QStringLiteral("select distinct ") + Database::quoteIdentifier(c->name) + QStringLiteral(" from ")
                  + Database::quoteIdentifier(t->name);
    QVariantList values;
    if (!status.isEmpty()) {
        sql += QStringLiteral(" where 票据状态=?");
        values << status;
    }
    return m_ctx.db().column(sql, values);
}

// ---------------------------------------------------------------------------------------------
// The cache file

QString TemplateCatalogue::cacheFilePath(int id) const
{
    return m_ctx.paths().cacheDir() + QString::number(id) + QStringLiteral(".ini");
}

namespace {

struct CachePart {
    const char *section;
    const char *suffix;
    const char *column;
};
constexpr CachePart kCacheParts[] = {{"viewx", ".x", "SrcX"},     {"viewy", ".y", "SrcY"},
                                     {"viewh", ".h", "SrcH"},     {"vieww", ".w", "SrcW"},
                                     {"viewv", ".v", "NeedShow"}, {"viewdv", ".dv", "InitValue"}};

// What the cache file of a template is made from.
struct CacheSource {
    QStringList items;            // the kind's item codes (NameDict)
    QList<QSqlRecord> controls;   // the template's entry fields
    QList<QSqlRecord> options;    // its cfg* options
};

std::optional<CacheSource> readCacheSource(Database &db, const QString &kind, int id, QString *error)
{
    CacheSource src;
    QString err;
    src.items = db.column(QStringLiteral("select CtlName from NameDict where CheckTypeName=?"), {kind}, &err);
    if (err.isEmpty())
        src.controls = db.records(QStringLiteral("select ucase(CtlName) as CtlName,SrcX,SrcY,SrcH,SrcW,NeedShow,"
                                                 "InitValue from ckControl where CheckTypeID=?"),
                                  {id}, &err);
    if (err.isEmpty())
        src.options = db.records(
            QStringLiteral("select DMName,DMValue from DMTable where CheckTypeID=? and DMName like 'cfg%'"), {id}, &err);
    if (!err.isEmpty()) {
        if (error)
            *error = err;
        return std::nullopt;
    }
    return src;
}

void writeCacheSections(IniFile &ini, const CacheSource &src)
{
    for (const QString &s : kCacheSections)
        ini.eraseSection(s);
    // All eight sections, in their order, even when a template has nothing to put in one.
    for (const QString &s : kCacheSections) {
        ini.setValue(s, QString(), QString());
        ini.removeKey(s, QString());
    }
    QString configItems;
    for (const QString &code : src.items)
        configItems += code + u',';
    ini.setValue(QStringLiteral("view"), QStringLiteral("ConfigItems"), configItems);
    for (const CachePart &p : kCacheParts) {
        const QString section = QLatin1String(p.section);
        for (const QSqlRecord &r : src.controls)
            ini.setValue(section, text(r, "CtlName") + QLatin1String(p.suffix), text(r, p.column));
    }
    for (const QSqlRecord &r : src.options)
        ini.setValue(QStringLiteral("CheckConfig"), text(r, "DMName"), text(r, "DMValue"));
}

// A cache file is sound when it has its eight sections, names the kind's items, and holds a
// whole-number place for every entry field of the template and nothing for fields it no
// longer has. Garbage, a cut-off file or one left from before fields were added or removed
// fails; a moved field is only picked up by an explicit rebuild.
bool cacheFileSound(const IniFile &ini, const CacheSource &src)
{
    for (const QString &s : kCacheSections)
        if (!ini.hasSection(s))
            return false;
    QSet<QString> items;
    for (const QString &code : src.items)
        items.insert(code.toUpper());
    QSet<QString> listed;
    for (const QString &code : ini.value(QStringLiteral("view"), QStringLiteral("ConfigItems")).split(u',', Qt::SkipEmptyParts))
        listed.insert(code.trimmed().toUpper());
    if (listed != items)
        return false;
    QSet<QString> controls;
    for (const QSqlRecord &r : src.controls)
        controls.insert(text(r, "CtlName"));
    for (const CachePart &p : kCacheParts) {
        const QString section = QLatin1String(p.section);
        const QString suffix = QLatin1String(p.suffix);
        QSet<QString> keys;
        for (const QString &k : ini.keys(section))
            keys.insert(k.toUpper());
        if (keys.size() != controls.size())
            return false;
        for (const QString &code : controls) {
            if (!keys.contains((code + suffix).toUpper()))
                return false;
            if (section == u"viewdv")
                continue;
            // An empty value stands for an empty column and is written that way.
            bool number = false;
            const QString v = ini.value(section, code + suffix).trimmed();
            v.toInt(&number);
            if (!number && !v.isEmpty())
                return false;
        }
    }
    return true;
}

} // namespace

std::unique_ptr<IniFile> TemplateCatalogue::OpenCheckInif(int id)
{
    const QString path = cacheFilePath(id);
    const auto recorded = m_ctx.db().scalar(
        QStringLiteral("select IniFile from CKTypeTable where CheckTypeID=? and IniFile<>'' and IniFile is not null"),
        {id});
    QString err;
    const auto src = readCacheSource(m_ctx.db(), loadCheckTypeFirstNameByID(id), id, &err);
    if (!src) {
        // The database cannot say what the file should hold: use it as it is.
        m_ctx.DebugOutN(QStringLiteral("OpenCheckInif"), path + QStringLiteral(": ") + err);
        return std::make_unique<IniFile>(path);
    }
    auto ini = std::make_unique<IniFile>(path);
    // A file that is recorded but missing, damaged or out of step with the template is built again.
    if (recorded && QFileInfo(path).isFile() && cacheFileSound(*ini, *src))
        return ini;
    if (buildCheckIniFile(id, &err))
        return std::make_unique<IniFile>(path);

    // It cannot be written: the form is laid out from the database all the same, and the clerk
    // is told why the file stays as it is.
    m_ctx.DebugOutN(QStringLiteral("buildCheckIniFile"), path + QStringLiteral(": ") + err);
    const bool readOnly = !canWriteIn(m_ctx.paths().cacheDir());
    m_ctx.alert(QStringLiteral("模板缓存文件 ") + QDir::toNativeSeparators(path)
                + QStringLiteral(" 缺失、损坏或已过期，但无法重建")
                + (readOnly ? QStringLiteral("：软件文件夹不可写（只读）。") : QStringLiteral("：") + err + u'。')
                + QStringLiteral("\n本次按数据库中的模板显示填写框，请检查软件文件夹的权限。"));
    auto memory = std::make_unique<IniFile>();
    writeCacheSections(*memory, *src);
    return memory;
}

bool TemplateCatalogue::buildCheckIniFile(int id, QString *error)
{
    const auto fail = [&](const QString &e) {
        if (error)
            *error = e;
        return false;
    };
    if (!makePrivatePath(m_ctx.paths().cacheDir()))
        return fail(QStringLiteral("cannot create ") + m_ctx.paths().cacheDir());

    QString err;
    const auto src = readCacheSource(m_ctx.db(), loadCheckTypeFirstNameByID(id), id, &err);
    if (!src)
        return fail(err);
    IniFile ini(cacheFilePath(id));
    writeCacheSections(ini, *src);
    if (!ini.flush(&err))
        return fail(err);
    if (!m_ctx.db().exec(QStringLiteral("update CKTypeTable set IniFile=? where CheckTypeID=?"),
                         {QString::number(id) + QStringLiteral(".ini"), id}, &err))
        return fail(err);
    return true;
}

// ---------------------------------------------------------------------------------------------
// What a bill form lays out

std::optional<TemplateLayout> TemplateCatalogue::loadTemplateLayout(int id, QString *error)
{
    QString err;
    const auto rows = m_ctx.db().records(
        QStringLiteral("select THeight,TWidth,ImgFile,CheckBoxs from CKTypeTable where CheckTypeID=?"), {id}, &err);
    if (error)
        *error = err;
    if (rows.isEmpty())
        return std::nullopt;
    const QSqlRecord &r = rows.first();
    TemplateLayout layout;
    layout.height = r.value(QStringLiteral("THeight")).toInt();
    layout.width = r.value(QStringLiteral("TWidth")).toInt();
    layout.imageFile = r.value(QStringLiteral("ImgFile")).toString();
    layout.freeTickCaptions = r.value(QStringLiteral("CheckBoxs")).toString();
    return layout;
}

QStringList TemplateCatalogue::loadItemCodes(const QString &kind, QString *error)
{
    return m_ctx.db().column(QStringLiteral("select CtlName from NameDict where CheckTypeName=?"), {kind}, error);
}

} // namespace quillet
