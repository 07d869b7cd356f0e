/*
 * Backs the template list window without any widgets. Free functions build the list query, each
 * page's allowed commands and cleaned names. TemplateManager changes CKTypeTable rows through the
 * context's database, and asks and reports through m_ctx. Flag changes over several ids share
 * setFlags, which runs them in one transaction. Delete and clone write several tables in one
 * transaction and keep Image/ in step. Delete drops a picture only after its commit and only when
 * unused. Clone writes its new picture as the last step and removes it when the transaction fails.
 */
#include "TemplateManager.h"

#include "TemplateFiles.h"

#include "bills/TemplateCatalogue.h"
#include "core/AppContext.h"
#include "core/Database.h"

#include <QFile>
#include <QSqlRecord>

namespace quillet {

namespace {

const QString kSetFailed = QStringLiteral("模板设置失败,中止！~");

// These columns are copied unchanged from the source row. Id, picture, names and IsDefault are set
// separately, so a clone never starts as the default.
const QStringList kCloneTypeColumns = {"XMove", "YMove", "THeight", "TWidth", "HVPrint", "Visiable", "CheckBoxs",
                                       "ShowOrd", "IsCommon", "PWidth", "PHeight", "InputBgColor", "InputFtColor"};
// The item's own ID column is not listed; only CheckTypeID is replaced, by the new id.
const QStringList kCloneItemColumns = {"CtlName", "CtlCName", "CtlX", "CtlY", "CtlH", "CtlW", "ctlLH",
                                       "SrcX", "SrcY", "SrcH", "SrcW", "CtlFontName", "CtlFontSize",
                                       "BreakFontSize", "CtlFontColor", "Bold", "Italic", "UnderLine", "FitParam",
                                       "BreakNum", "ShowOrd", "NeedShow", "NeedPrint", "CtlType", "InitValue"};

// For example, placeholders(3) gives "?,?,?" and placeholders(0) gives an empty string.
QString placeholders(qsizetype n)
{
    QStringList q;
    for (qsizetype i = 0; i < n; ++i)
        q << QStringLiteral("?");
    return q.join(u',');
}

} // namespace

QStringList templatePageCaptions()
{
    return {QStringLiteral("所有可用模板"), QStringLiteral("常用的模板"), QStringLiteral("默认的模板"),
            QStringLiteral("隐藏的模板")};
}

// The field order is makeDefault, makeCommon, hide, show, removeCommon, remove. The Defaults page
// and any unknown page allow no command at all.
PageCommands commandsOfPage(int page)
{
    switch (page) {
    case TemplatePage::All:
        return {true, true, true, false, false, true};
    case TemplatePage::Common:
        return {true, false, true, false, true, true};
    case TemplatePage::Hidden:
        return {true, true, false, true, false, true};
    default:
        return {};
    }
}

// Each condition adds its ? marks and pushes its values in the same order, so the marks and values
// stay aligned.
ListStatement templateListStatement(int page, const QString &kind, const QString &key)
{
    ListStatement s;
    s.sql = QStringLiteral("SELECT CheckTypeID as 编号,TypeName as 模板种类,isdefault as 默认,IsCommon as 常用, "
                           "Visiable as 是否启用,TypeFirstName,ImgFile as 底图 From CKTypeTable Where ");
    switch (page) {
    case TemplatePage::Common:
        s.sql += QStringLiteral(" Visiable=? and IsCommon=?");
        s.values << TemplateFlag::Enabled << TemplateFlag::Common;
        break;
    case TemplatePage::Defaults:
        s.sql += QStringLiteral(" Visiable=? and isDefault=?");
        s.values << TemplateFlag::Enabled << TemplateFlag::Default;
        break;
    case TemplatePage::Hidden:
        // The Hidden page lists every Visiable value other than the enabled flag.
        s.sql += QStringLiteral(" Visiable<>?");
        s.values << TemplateFlag::Enabled;
        break;
    default:
        s.sql += QStringLiteral(" Visiable=?");
        s.values << TemplateFlag::Enabled;
        break;
    }
    // The kind and the key are bound; their LIKE wildcards are taken as plain characters.
    auto literal = [](QString t) {
        // Backslashes are escaped first; done later, they would double the backslashes added for %
        // and _. For example, "5%_a" becomes "5\%\_a".
        t.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
        return t;
    };
    if (!kind.isEmpty() && kind != kAllTemplateKinds) {
        s.sql += QStringLiteral(" and TypeName like ? escape '\\' ");
        // The kind is matched as a prefix of TypeName, and the key anywhere inside it.
        s.values << literal(kind) + u'%';
    }
    if (!key.isEmpty()) {
        s.sql += QStringLiteral(" and TypeName like ? escape '\\'");
        s.values << u'%' + literal(key.toUpper()) + u'%';
    }
    s.sql += QStringLiteral(" order by TypeName");
    return s;
}

QString cleanTemplateName(const QString &text)
{
    // For example, " A (b)*c " becomes "Abc".
    QString n = text.trimmed();
    for (const QString &c : {QStringLiteral("("), QStringLiteral(")"), QStringLiteral("（"), QStringLiteral("）"),
                             QStringLiteral("'"), QStringLiteral("%"), QStringLiteral("*"), QStringLiteral("?"),
                             QStringLiteral(" ")})
        n.remove(c);
    return n;
}

QString TemplateManager::kindOf(int id)
{
    // Gives an empty string when no row has that id; callers take empty to mean no template.
    const auto v = m_ctx.db().scalar(QStringLiteral("select TypeFirstName from CKTypeTable where CheckTypeID=?"), {id});
    return v ? v->toString() : QString();
}

QStringList TemplateManager::filterKinds(QString *error)
{
    return m_ctx.db().column(QStringLiteral("select distinct CheckTypeName from NameDict order by CheckTypeName"), {},
                             error);
}

bool TemplateManager::makeDefault(int id)
{
    Database &db = m_ctx.db();
    const QString kind = kindOf(id);
    // An id of zero or less, or one without a row, gets the "nothing selected" message and no
    // write.
    if (id <= 0 || kind.isEmpty()) {
        m_ctx.alert(QStringLiteral("没有选中要设置的票据模板！"));
        return false;
    }
    QString error;
    // Every template of the kind loses its default flag before the chosen one gets it. Both
    // updates share one transaction, so a failure keeps the old default.
    const bool ok = db.transaction(
        [&](QString *err) {
            return db.exec(QStringLiteral("update cktypetable set IsDefault='0' where (TypeFirstName=?)"), {kind}, err)
                   && db.exec(QStringLiteral("update cktypetable set IsDefault=?,visiable=?,IsCommon=? where checktypeid=?"),
                              {TemplateFlag::Default, TemplateFlag::Enabled, TemplateFlag::Common, id}, err);
        },
        &error);
    if (!ok) {
        m_ctx.alert(kSetFailed + u'\n' + error);
        return false;
    }
    m_ctx.alert(QStringLiteral("默认【") + kind + QStringLiteral("票据】模板设置成功！"));
    return true;
}

// Runs the statement once per id, binding only the id. The result counts ids whose update touched
// at least one row, so ids without a row are not counted. Any failing update ends the transaction
// and gives -1; an empty failMessage skips the alert.
int TemplateManager::setFlags(const QList<int> &ids, const QString &sql, const QString &failMessage)
{
    Database &db = m_ctx.db();
    int count = 0;
    QString error;
    const bool ok = db.transaction(
        [&](QString *err) {
            count = 0;
            for (int id : ids) {
                int rows = 0;
                if (!db.exec(sql, {id}, err, &rows))
                    return false;
                count += rows > 0 ? 1 : 0;
            }
            return true;
        },
        &error);
    if (!ok) {
        if (!failMessage.isEmpty())
            m_ctx.alert(failMessage + u'\n' + error);
        return -1;
    }
    return count;
}

int TemplateManager::makeCommon(const QList<int> &ids)
{
    // Besides making a template common, this also enables it. An empty list still gives 0 and the
    // "0 templates" message.
    const int n = setFlags(ids, QStringLiteral("update CKTypeTable set Visiable='启用',IsCommon='是' where CheckTypeID=?"),
                           kSetFailed);
    if (n >= 0)
        m_ctx.alert(QStringLiteral("共添加 %1 个模板为常用模板！\n\n新设置常用快递后，请重开快递单填开界面生效~").arg(n));
    return n;
}

int TemplateManager::removeCommon(const QList<int> &ids)
{
    QList<int> kept;
    // Each default template gets its own alert. An id whose lookup gives no value is kept and
    // passed on.
    for (int id : ids) {
        const auto v = m_ctx.db().scalar(QStringLiteral("select IsDefault from CKTypeTable where CheckTypeID=?"), {id});
        if (v && v->toString() == TemplateFlag::Default)
            m_ctx.alert(QStringLiteral("默认模板不能从常用模板移出！"));
        else
            kept << id;
    }
    const int n = setFlags(kept, QStringLiteral("update CKTypeTable set Visiable='启用',IsCommon='否' where CheckTypeID=?"),
                           kSetFailed);
    if (n >= 0)
        m_ctx.alert(QStringLiteral("共从常用模板移出 %1 个模板为普通模板！").arg(n));
    return n;
}

int TemplateManager::hide(const QList<int> &ids)
{
    // An empty list returns 0 with no transaction and no message.
    if (ids.isEmpty())
        return 0;
    const int n = setFlags(ids, QStringLiteral("update CkTypeTable set visiable='停用隐藏' where checktypeid=?"), kSetFailed);
    if (n >= 0)
        m_ctx.alert(QStringLiteral("隐藏的模板，可在【隐藏的模板】中重新启用。"));
    return n;
}

int TemplateManager::show(const QList<int> &ids)
{
    if (ids.isEmpty())
        return 0;
    return setFlags(ids, QStringLiteral("update CkTypeTable set visiable='启用' where checktypeid=?"), kSetFailed);
}

int TemplateManager::remove(const QList<int> &ids)
{
    if (ids.isEmpty())
        return 0;
    int deleted = 0;
    // A single confirmation covers the whole list, then each template is asked about again. If the
    // first question is declined, the run reports 0 deleted.
    if (m_ctx.alert(QStringLiteral("确认要删除选中的模板吗?删除的模板无法找回，如果暂时不用，可先设置为隐藏。"),
                    QStringLiteral("删除确认"), true)) {
        Database &db = m_ctx.db();
        for (int id : ids) {
            const QList<QSqlRecord> rows =
                db.records(QStringLiteral("select TypeName,ImgFile from ckTypeTable where checktypeid=?"), {id});
            if (rows.isEmpty())
                continue;
            const QString typeName = rows.first().value(0).toString();
            const QString picture = rows.first().value(1).toString();
            // The TypeName needs a full-width or ASCII opening bracket after at least one
            // character. An index below 1 means the bracket is missing (-1) or comes first (0),
            // and then that template is skipped.
            qsizetype at = typeName.indexOf(QStringLiteral("（"));
            if (at < 1)
                at = typeName.indexOf(QLatin1Char('('));
            if (at < 1) {
                m_ctx.alert(QStringLiteral("获取单据类型失败：") + typeName);
                continue;
            }
            if (!m_ctx.alert(QStringLiteral("确认删除票据模板【") + typeName + QStringLiteral("】吗？"),
                             QStringLiteral("警告"), true))
                continue;
            QString error;
            // A failed transaction stops the whole run with -1. Templates deleted before it stay
            // deleted.
            const bool ok = db.transaction(
                [&](QString *err) {
                    return db.exec(QStringLiteral("delete from ckcontrol where checktypeid=?"), {id}, err)
                           && db.exec(QStringLiteral("delete from ckTypeTable where checktypeid=?"), {id}, err)
                           && db.exec(QStringLiteral("delete from DMTable where checktypeid=?"), {id}, err);
                },
                &error);
            if (!ok) {
                m_ctx.alert(QStringLiteral("模板删除失败,中止！~") + u'\n' + error);
                return -1;
            }
            ++deleted;
            // The picture and the cached .ini go only after the commit. The picture is kept while
            // another row still uses it, and the result of the removal is ignored.
            removeImageIfUnused(m_ctx, picture);
            QFile::remove(m_ctx.paths().cacheDir() + QString::number(id) + QStringLiteral(".ini"));
        }
    }
    m_ctx.alert(QStringLiteral("共删除 %1 个模板！").arg(deleted));
    return deleted;
}

int TemplateManager::clone(int id)
{
    Database &db = m_ctx.db();
    const QList<QSqlRecord> src = db.records(QStringLiteral("select * from CKTypeTable where CheckTypeID=?"), {id});
    if (src.isEmpty()) {
        m_ctx.alert(QStringLiteral("修改失败，错误=") + QStringLiteral("找不到源模板，ID=%1").arg(id));
        return 0;
    }
    const QSqlRecord source = src.first();
    const QString kind = source.value(QStringLiteral("TypeFirstName")).toString();
    const QString oldName = source.value(QStringLiteral("TypeDescribe")).toString();
    const QString answer = m_ctx.giveMeAnValue(QStringLiteral("输入新模板名(15个汉字以内)："), oldName, QStringLiteral("string"));
    // A cancel, or an answer equal to the old name before cleaning, returns 0 without a message.
    if (answer.isEmpty() || answer == oldName)
        return 0;
    const QString name = cleanTemplateName(answer);
    if (name.isEmpty()) {
        m_ctx.alert(kInvalidNameMessage);
        return 0;
    }
    // Names are compared after cleaning, within the same kind, and hidden templates count too.
    if (db.scalar(QStringLiteral("select 1 from CkTypeTable where TypeFirstName=? and TypeDescribe=?"), {kind, name})) {
        m_ctx.alert(QStringLiteral("模板名字已经存在,请确认是否输入了重复的名字或该模版正被隐藏。"));
        return 0;
    }
    auto fail = [&](const QString &why) {
        m_ctx.alert(QStringLiteral("修改失败，错误=") + why);
        return 0;
    };
    const QString code = getTypeCodeByTypeName(kind);
    if (code.isEmpty())
        return fail(QStringLiteral("没有找到模板的主类型编码:") + kind);
    QString error;
    // The new id is the largest id plus one, or 1 when the table is empty and max gives null. A
    // failure here shows up only as error text.
    const auto max = db.scalar(QStringLiteral("select max(checktypeid)+1 as MaxId from CkTypeTable"), {}, &error);
    if (!error.isEmpty())
        return fail(error);
    const int newId = (max && !max->isNull()) ? max->toInt() : 1;
    // For example, type code "AB" with new id 12 gives "AB12.jpg".
    const QString newPicture = code + QString::number(newId) + QStringLiteral(".jpg");
    const QList<QSqlRecord> items =
        db.records(QStringLiteral("select * from ckControl where CheckTypeID=? order by ID"), {id}, &error);
    if (!error.isEmpty())
        return fail(error);
    // A template without item rows is not cloned.
    if (items.isEmpty())
        return fail(QStringLiteral("找不到源模板细节数据，ID=%1").arg(id));
    // The source's picture; the default picture when it has none.
    QString pictureError;
    // The picture is read before the transaction opens; when the source has none or it cannot be
    // read, the default picture is used.
    QByteArray picture = readImageFile(m_ctx, source.value(QStringLiteral("ImgFile")).toString(), &pictureError);
    if (picture.isEmpty())
        picture = readImageFile(m_ctx, kDefaultPicture, &pictureError);
    if (picture.isEmpty())
        return fail(pictureError);

    bool written = false;
    const bool ok = db.transaction(
        [&](QString *err) {
            // The id came from a read outside the transaction, so it is checked again in both
            // tables before anything is inserted.
            if (db.scalar(QStringLiteral("select 1 from ckTypeTable where CheckTypeID=?"), {newId})
                || db.scalar(QStringLiteral("select 1 from ckControl where CheckTypeID=?"), {newId})) {
                *err = QStringLiteral("模板已经存在，Id=%1").arg(newId);
                return false;
            }
            // The value order follows the column list: the six set columns first, then
            // kCloneTypeColumns in their listed order.
            QVariantList values{newId, newPicture, kind, templateFullName(kind, name), name, QStringLiteral("0")};
            for (const QString &c : kCloneTypeColumns)
                values << source.value(c);
            if (!db.exec(QStringLiteral("insert into CKTypeTable (CheckTypeID,ImgFile,TypeFirstName,TypeName,TypeDescribe,"
                                        "IsDefault,")
                             + kCloneTypeColumns.join(u',') + QStringLiteral(") values(")
                             + placeholders(values.size()) + u')',
                         values, err))
                return false;
            // The statement is built once; its placeholder count is the item columns plus one for
            // CheckTypeID.
            const QString itemSql = QStringLiteral("insert into ckControl (CheckTypeID,") + kCloneItemColumns.join(u',')
                                    + QStringLiteral(") values(") + placeholders(kCloneItemColumns.size() + 1) + u')';
            for (const QSqlRecord &item : items) {
                QVariantList v{newId};
                for (const QString &c : kCloneItemColumns)
                    v << item.value(c);
                if (!db.exec(itemSql, v, err))
                    return false;
            }
            // The picture is written last, so a failed row insert leaves no file behind. A failed
            // write returns false and rolls the rows back.
            written = writeImageFile(m_ctx, newPicture, picture, err);
            return written;
        },
        &error);
    if (!ok) {
        if (written) // the rows were rolled back: so is the picture
            QFile::remove(imagePath(m_ctx, newPicture));
        return fail(error);
    }
    m_ctx.alert(QStringLiteral("克隆模板成功，已新增一个同类模板~"), QStringLiteral("提示"));
    return newId;
}

bool TemplateManager::rename(int id)
{
    Database &db = m_ctx.db();
    const QList<QSqlRecord> rows =
        db.records(QStringLiteral("select TypeName,TypeFirstName from CKTypeTable where CheckTypeID=?"), {id});
    if (rows.isEmpty())
        return false;
    const QString kind = rows.first().value(1).toString();
    QString current = rows.first().value(0).toString();
    // To prefill the prompt, the first occurrence of the kind and of each full-width bracket is
    // cut from TypeName. For example, kind "AB" and "AB（x）" give "x". ASCII brackets are left in
    // place.
    auto removeFirst = [&current](const QString &part) {
        const qsizetype at = part.isEmpty() ? -1 : current.indexOf(part);
        if (at >= 0)
            current.remove(at, part.size());
    };
    removeFirst(kind);
    removeFirst(QStringLiteral("（"));
    removeFirst(QStringLiteral("）"));
    const QString answer = m_ctx.giveMeAnValue(QStringLiteral("输入新模板名(15个汉字以内):"), current, QStringLiteral("string"));
    if (answer.isEmpty() || answer == current)
        return false;
    const QString name = cleanTemplateName(answer);
    if (name.isEmpty()) {
        m_ctx.alert(kInvalidNameMessage);
        return false;
    }
    if (db.scalar(QStringLiteral("select 1 from CkTypeTable where TypeFirstName=? and TypeDescribe=?"), {kind, name})) {
        m_ctx.alert(QStringLiteral("模板名字已经存在,请确认是否输入了重复的名字或者改模版正被隐藏。"));
        return false;
    }
    QString error;
    // A single statement, so no transaction is needed. TypeName is rebuilt from the kind and the
    // cleaned name, and the kind is written back unchanged.
    if (!db.exec(QStringLiteral("update ckTypeTable set TypeDescribe=?,TypeFirstName=?,TypeName=? where CheckTypeId=?"),
                 {name, kind, templateFullName(kind, name), id}, &error)) {
        m_ctx.alert(QStringLiteral("修改失败，错误=") + error);
        return false;
    }
    m_ctx.alert(QStringLiteral("重名名成功~"));
    return true;
}

} // namespace quillet
