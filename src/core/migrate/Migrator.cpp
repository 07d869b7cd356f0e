#include "Migrator.h"

#include "core/BillKinds.h"
#include "core/Database.h"
#include "core/Schema.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quillet {

namespace {

struct ColumnStep {
    const char *table;
    const char *column;
    const char *size;
    const char *kind;
};

// Columns of the main database added when missing, in this order.
const ColumnStep kMainColumns[] = {
    {"CKControl", "ctlLH", "", "long"},       {"CKControl", "ctlH", "", "long"},
    {"CKControl", "ctlW", "", "long"},        {"CKControl", "NeedShow", "", "long"},
    {"CKControl", "NeedPrint", "", "long"},   {"CKControl", "SrcX", "", "long"},
    {"CKControl", "SrcY", "", "long"},        {"CKControl", "SrcW", "", "long"},
    {"CKControl", "SrcH", "", "long"},        {"CKControl", "CtlType", "30", "varchar"},
    {"CKControl", "InitValue", "80", "varchar"},
    {"NameDict", "CtlData", "100", "varchar"}, {"NameDict", "CtlType", "20", "varchar"},
    {"CKTypeTable", "IsCommon", "10", "varchar"}, {"CKTypeTable", "PWidth", "", "long"},
    {"CKTypeTable", "PHeight", "", "long"},
    {"ReceiverList", "体积", "50", "varchar"},   {"ReceiverList", "手续费", "50", "varchar"},
    {"ReceiverList", "保价金额", "50", "varchar"}, {"ReceiverList", "保价费", "50", "varchar"},
    {"ReceiverList", "运费", "50", "varchar"},   {"ReceiverList", "加急费", "50", "varchar"},
    {"ReceiverList", "包装费", "50", "varchar"}, {"ReceiverList", "送货费", "50", "varchar"},
    {"ReceiverList", "其他费", "50", "varchar"}, {"ReceiverList", "金额大写1", "50", "varchar"},
    {"ReceiverList", "自定义3", "50", "varchar"}, {"ReceiverList", "自定义4", "50", "varchar"},
    {"ReceiverList", "自定义5", "50", "varchar"}, {"ReceiverList", "代收金额", "30", "varchar"},
    {"DataKDDTable", "体积", "50", "varchar"},   {"DataKDDTable", "手续费", "50", "varchar"},
    {"DataKDDTable", "保价金额", "50", "varchar"}, {"DataKDDTable", "保价费", "50", "varchar"},
    {"DataKDDTable", "运费", "50", "varchar"},   {"DataKDDTable", "加急费", "50", "varchar"},
    {"DataKDDTable", "包装费", "50", "varchar"}, {"DataKDDTable", "送货费", "50", "varchar"},
    {"DataKDDTable", "其他费", "50", "varchar"}, {"DataKDDTable", "金额大写1", "50", "varchar"},
    {"DataKDDTable", "自定义1", "50", "varchar"}, {"DataKDDTable", "自定义2", "50", "varchar"},
    {"DataKDDTable", "自定义3", "50", "varchar"}, {"DataKDDTable", "自定义4", "50", "varchar"},
    {"DataKDDTable", "自定义5", "50", "varchar"}, {"DataKDDTable", "代收金额", "30", "varchar"},
};

// Columns of the template sample database.
const ColumnStep kSampleColumns[] = {
    {"_CKControl", "SrcX", "", "long"},      {"_CKControl", "SrcY", "", "long"},
    {"_CKControl", "SrcH", "", "long"},      {"_CKControl", "SrcW", "", "long"},
    {"_CKControl", "NeedShow", "", "long"},  {"_CKControl", "NeedPrint", "", "long"},
    {"_CKControl", "CtlLH", "", "long"},     {"_CKControl", "CtlType", "30", "varchar"},
    {"_CKControl", "InitValue", "60", "varchar"},
    {"_CKTypeTable", "PWidth", "", "long"},  {"_CKTypeTable", "PHeight", "", "long"},
};

struct CatalogueStep {
    QString label;
    int order;
    QString code;
};

std::vector<CatalogueStep> waybillCatalogue()
{
    std::vector<CatalogueStep> rows = {
        {QStringLiteral("体积"), 357, QStringLiteral("zdTiJi")},
        {QStringLiteral("代收金额"), 357, QStringLiteral("zdDaisJE")},
        {QStringLiteral("手续费"), 358, QStringLiteral("zdShouxuFee")},
        {QStringLiteral("保价金额"), 359, QStringLiteral("zdBJJE")},
        {QStringLiteral("保价费"), 360, QStringLiteral("zdBJFee")},
        {QStringLiteral("运费"), 361, QStringLiteral("zdYunFee")},
        {QStringLiteral("寄方编码"), 29, QStringLiteral("zdJFKHBM")},
        {QStringLiteral("加急费"), 362, QStringLiteral("zdJiaJiFee")},
        {QStringLiteral("包装费"), 363, QStringLiteral("zdBaoZFee")},
        {QStringLiteral("送货费"), 364, QStringLiteral("zdSongHFee")},
        {QStringLiteral("其他费"), 365, QStringLiteral("zdQiTaFee")},
        {QStringLiteral("金额大写1"), 366, QStringLiteral("zdJEDX1")},
    };
    for (int i = 0; i <= 12; ++i)
        rows.push_back({QStringLiteral("勾选%1").arg(i), 409 + i, QStringLiteral("DEFCHECK%1").arg(i)});
    for (int i = 3; i <= 5; ++i)
        rows.push_back({QStringLiteral("自定义%1").arg(i), 467 + i, QStringLiteral("zdDef%1").arg(i)});
    return rows;
}

// Conditions of the common marks (fixed texts).
const char *const kCommonConditions[] = {
    " TypeName like '%邮政快递%' and visiable='启用'", " TypeName like '%申通速递%' and visiable='启用'",
    " TypeName like '%圆通速递%' and visiable='启用'", " TypeName like '%韵达快运%' and visiable='启用'",
    " TypeName like '%顺丰速运%' and visiable='启用'", " IsDefault='默认'",
};

bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

QString typeFirstNameOf(const QString &typeName)
{
    qsizetype at = typeName.indexOf(QStringLiteral("（"));
    if (at < 0)
        at = typeName.indexOf(u'(');
    return at < 0 ? QString() : typeName.left(at);
}

QString templateKindOf(const QString &typeName)
{
    QString name = typeName;
    name.replace(QStringLiteral("（"), QStringLiteral("("));
    const qsizetype at = name.indexOf(u'(');
    return at < 0 ? name : name.left(at);
}

QString columnDeclaration(const QString &size, const QString &kind)
{
    const QString k = kind.trimmed().toLower();
    if (k == u"text" || k == u"string" || k == u"varchar") {
        bool ok = false;
        const int n = size.trimmed().isEmpty() ? 50 : size.trimmed().toInt(&ok);
        if (!size.trimmed().isEmpty() && (!ok || n <= 0))
            return {};
        return QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(n);
    }
    if (k == u"numeric" || k == u"number" || k == u"long")
        return QStringLiteral("INTEGER");
    return {};
}

Migrator::Migrator(Database &main, Database *sample, const QString &appVersion)
    : m_main(main), m_sample(sample), m_version(appVersion)
{
}

void Migrator::advance(int step, const QString &text)
{
    m_position = std::min(kProgressMaximum, m_position + step);
    if (m_progress)
        m_progress(m_position, kProgressMaximum, text);
}

void Migrator::fail(const QString &message)
{
    m_result.failures << message;
}

bool Migrator::addColumn(Database &db, const QString &table, const QString &column, const QString &size,
                         const QString &kind, QString *error)
{
    if (db.columnExists(table, column))
        return true;
    const QString decl = columnDeclaration(size, kind);
    const QString t = Database::quoteIdentifier(table), c = Database::quoteIdentifier(column);
    if (decl.isEmpty() || t.isEmpty() || c.isEmpty())
        return setError(error, QStringLiteral("不支持的列定义 ") + kind + u'(' + size + u')');
    return db.exec(QStringLiteral("alter table ") + t + QStringLiteral(" add column ") + c + u' ' + decl, {}, error);
}

bool Migrator::addCatalogueRow(const QString &kind, const QString &label, int order, const QString &code,
                               QString *error)
{
    QString err;
    const auto found = m_main.scalar(QStringLiteral("select count(*) from NameDict where CheckTypeName=? and CtlName=?"),
                                     {kind, code}, &err);
    if (!found)
        return setError(error, err);
    if (found->toInt() > 0)
        return true;
    return m_main.exec(QStringLiteral("insert into NameDict (CheckTypeName,CtlName,CtlLabel,CtlType,PrintItem,ShowOrd) "
                                      "values(?,?,?,'Text',1,?)"),
                       {kind, code.toUpper(), label, order}, error);
}

bool Migrator::bulkUpdate(const QString &table, const QString &column, const QString &condition, const QString &kind,
                          const QString &value, QString *error, int *changed)
{
    const QString k = kind.trimmed().toLower();
    QVariant bound;
    if (k == u"varchar" || k == u"text" || k == u"string") {
        bound = value;
    } else if (k == u"number") {
        bool ok = false;
        const qlonglong n = value.trimmed().toLongLong(&ok);
        if (!ok)
            return setError(error, QStringLiteral("不是整数:") + value);
        bound = n;
    } else if (k == u"numeric") {
        bool ok = false;
        const double d = value.trimmed().toDouble(&ok);
        if (!ok)
            return setError(error, QStringLiteral("不是数值:") + value);
        bound = d;
    } else {
        return setError(error, QStringLiteral("类型错误，不支持的类型-") + kind);
    }
    const QString where = condition.trimmed().isEmpty() ? QStringLiteral(" 1=1 ") : condition;
    const QString t = Database::quoteIdentifier(table), c = Database::quoteIdentifier(column);
    if (t.isEmpty() || c.isEmpty())
        return setError(error, QStringLiteral("无效的表或列名"));
    return m_main.exec(QStringLiteral("update ") + t + QStringLiteral(" set ") + c + QStringLiteral("=? where ") + where,
                       {bound}, error, changed);
}

bool Migrator::fillTypeFirstNames(Database &db, QString *error, int *changed)
{
    QString err;
    const auto rows = db.records(QStringLiteral("select CheckTypeID,TypeName from CKTypeTable "
                                                "where TypeFirstName is null or TypeFirstName=''"),
                                 {}, &err);
    if (!err.isEmpty())
        return setError(error, err);
    int n = 0;
    for (const QSqlRecord &r : rows) {
        const QString first = typeFirstNameOf(r.value(1).toString());
        if (first.isEmpty())
            continue;
        int one = 0;
        if (!db.exec(QStringLiteral("update CKTypeTable set TypeFirstName=? where CheckTypeID=?"), {first, r.value(0)},
                     error, &one))
            return false;
        n += one;
    }
    if (changed)
        *changed = n;
    return true;
}

QString Migrator::storedVersion(Database &db, QString *error)
{
    QString err;
    const auto v = db.scalar(
        QStringLiteral("select cvalue from configtable where trim(cname)=trim(?) collate nocase order by rowid"),
        {QStringLiteral("version")}, &err);
    if (!err.isEmpty() && error)
        *error = err;
    return v ? v->toString().trimmed() : QString();
}

bool Migrator::storeVersion(Database &db, const QString &version, QString *error)
{
    int changed = 0;
    if (!db.exec(QStringLiteral("update configtable set cvalue=? where trim(cname)=trim(?) collate nocase"),
                 {version, QStringLiteral("version")}, error, &changed))
        return false;
    if (changed > 0)
        return true;
    return db.exec(QStringLiteral("insert into configtable (cname,cvalue) values(?,?)"),
                   {QStringLiteral("version"), version}, error);
}

Migrator::Result Migrator::run(bool force)
{
    m_result = Result{};
    m_position = 0;
    m_unexpected.clear();

    QString err;
    const QString stored = storedVersion(m_main, &err);
    if (!err.isEmpty()) {
        m_result.outcome = Outcome::Failed;
        m_result.message = MigrationText::UnexpectedPrefix + err;
        return m_result;
    }
    if (!force && stored == m_version) {
        m_result.outcome = Outcome::AlreadyCurrent;
        m_result.message = MigrationText::AlreadyCurrent;
        return m_result;
    }
    advance(0, QString());

    if (!runSteps()) {
        m_result.outcome = Outcome::Failed;
        m_result.message = MigrationText::UnexpectedPrefix + m_unexpected;
        return m_result;
    }
    if (!m_result.failures.isEmpty()) {
        m_result.outcome = Outcome::PartlyFailed;
        m_result.message = MigrationText::Partial + u'\n' + m_result.failures.join(u'\n');
        return m_result;
    }
    if (!storeVersion(m_main, m_version, &err)) {
        m_result.outcome = Outcome::Failed;
        m_result.message = MigrationText::UnexpectedPrefix + err;
        return m_result;
    }
    m_position = kProgressMaximum;
    if (m_progress)
        m_progress(m_position, kProgressMaximum, QStringLiteral("    升级完成！"));
    m_result.outcome = Outcome::Upgraded;
    m_result.message = MigrationText::Success;
    return m_result;
}

bool Migrator::runSteps()
{
    QString err;
    const auto addColumns = [&](Database &db, const ColumnStep *begin, const ColumnStep *end) {
        for (const ColumnStep *s = begin; s != end; ++s) {
            const QString table = QString::fromUtf8(s->table), column = QString::fromUtf8(s->column);
            if (!addColumn(db, table, column, QString::fromUtf8(s->size), QString::fromUtf8(s->kind), &err))
                fail(QStringLiteral("修改表结构(") + column + QStringLiteral(")错误,Error=") + err);
            advance(1, QStringLiteral("升级表存储结构...") + table);
        }
    };

    // Columns of the main database.
    addColumns(m_main, std::begin(kMainColumns), std::end(kMainColumns));

    // The template sample database: its columns and its version row.
    if (m_sample) {
        advance(1, QStringLiteral("升级模板样本结构"));
        if (!m_sample->isOpen()) {
            m_unexpected = QStringLiteral("模板样本数据库未打开");
            return false;
        }
        addColumns(*m_sample, std::begin(kSampleColumns), std::end(kSampleColumns));
    }

    // The file of the template cache and the kind of each template.
    for (const ColumnStep &s : {ColumnStep{"CKTypeTable", "IniFile", "50", "varchar"},
                                ColumnStep{"CKTypeTable", "TypeFirstName", "50", "varchar"}}) {
        const QString column = QString::fromUtf8(s.column);
        if (!addColumn(m_main, QString::fromUtf8(s.table), column, QString::fromUtf8(s.size),
                       QString::fromUtf8(s.kind), &err))
            fail(QStringLiteral("修改表结构(") + column + QStringLiteral(")错误,Error=") + err);
        advance(1, QStringLiteral("升级表存储结构...CKTypeTable"));
    }
    if (m_main.columnExists(QStringLiteral("CKTypeTable"), QStringLiteral("TypeFirstName"))
        && !fillTypeFirstNames(m_main, &err))
        fail(QStringLiteral("TypeFirstName:") + err);

    if (m_sample) {
        const auto row = m_sample->tableExists(QStringLiteral("_Config"))
                             ? m_sample->scalar(QStringLiteral("select count(*) from _Config where DMName='version'"), {}, &err)
                             : std::optional<QVariant>();
        if (!m_sample->tableExists(QStringLiteral("_Config"))) {
            // A failure to create the table is only noted, as the row cannot be written then.
            const TableDef *config = findTable(QStringLiteral("_Config"));
            if (!config || !m_sample->exec(config->createSql(), {}, &err))
                m_result.notes << QStringLiteral("_Config:") + err;
        }
        if (m_sample->tableExists(QStringLiteral("_Config"))) {
            const bool present = row && row->toInt() > 0;
            const bool ok = present
                                ? m_sample->exec(QStringLiteral("update _Config set DMValue=? where DMName='version'"),
                                                 {m_version}, &err)
                                : m_sample->exec(QStringLiteral("insert into _Config (DMName,DMValue,CheckTypeId) values('version',?,0)"),
                                                 {m_version}, &err);
            if (!ok)
                fail(QStringLiteral("_Config:") + err);
        }
    }

    // The waybill catalogue rows.
    const QString waybill = BillKindName::Waybill;
    for (const CatalogueStep &c : waybillCatalogue()) {
        if (!addCatalogueRow(waybill, c.label, c.order, c.code, &err))
            fail(QStringLiteral("升级模型数据失败(") + waybill + u',' + c.code + QStringLiteral("):") + err);
        advance(1, QStringLiteral("升级单据模型..."));
    }

    // Codes in upper case; control types: TEXT only where none is given (an IMAGE or SHAPE
    // item keeps its type), CHECKBOX for the tick boxes.
    const struct {
        QString text;
        QString sql;
    } repairs[] = {
        {QStringLiteral("编码大小写修正..."),
         QStringLiteral("update NameDict set CtlName=ucase(CtlName) where CtlName<>ucase(CtlName) collate binary")},
        {QStringLiteral("编码修正，控件类型TEXT..."),
         QStringLiteral("update NameDict set CtlType='TEXT' where CtlType is null or trim(CtlType)='' "
                        "or (CtlType='TEXT' and CtlType<>'TEXT' collate binary)")},
        {QStringLiteral("编码修正，控件类型CHECKBOX..."),
         QStringLiteral("update NameDict set CtlType='CHECKBOX' where CtlName like 'DEFCHECK%' "
                        "and (CtlType is null or CtlType<>'CHECKBOX' collate binary)")},
    };
    for (const auto &r : repairs) {
        if (m_main.exec(r.sql, {}, &err))
            advance(5, r.text);
        else
            fail(QStringLiteral("NameDict表升级数据失败.") + err);
    }

    // Every template's kind must have a kind code.
    QSqlQuery q = m_main.query();
    if (!m_main.run(q, QStringLiteral("select CheckTypeID,TypeName from CKTypeTable"), {}, &err)) {
        m_unexpected = err;
        return false;
    }
    while (q.next()) {
        const QString kind = templateKindOf(q.value(1).toString());
        const BillKindInfo *info = findBillKindInfo(kind);
        if (!info || info->typeCode.isEmpty())
            m_result.notes << QStringLiteral("不匹配的单据类型，TypeCode=") + kind;
        advance(1, QStringLiteral("升级模板数据.."));
    }

    // Common templates.
    for (const char *condition : kCommonConditions) {
        if (bulkUpdate(QStringLiteral("CKTypeTable"), QStringLiteral("IsCommon"), QString::fromUtf8(condition),
                       QStringLiteral("varchar"), QStringLiteral("是"), &err))
            advance(5, QStringLiteral("CKTypeTable升级数据"));
        else
            fail(QStringLiteral("CKTypeTable表升级数据失败.") + err);
    }
    return true;
}

bool repairForDesign(Database &db, QString *error)
{
    Migrator m(db, nullptr, QString());
    return m.addColumn(db, QStringLiteral("CKControl"), QStringLiteral("Align"), QStringLiteral("24"),
                       QStringLiteral("text"), error)
           && (!db.columnExists(QStringLiteral("CKTypeTable"), QStringLiteral("TypeFirstName"))
               || m.fillTypeFirstNames(db, error));
}

bool repairTemplateKinds(Database &db, QString *error)
{
    Migrator m(db, nullptr, QString());
    return m.addColumn(db, QStringLiteral("CKTypeTable"), QStringLiteral("TypeFirstName"), QStringLiteral("50"),
                       QStringLiteral("text"), error)
           && m.fillTypeFirstNames(db, error);
}

} // namespace quillet
