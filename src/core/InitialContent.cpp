#include "InitialContent.h"

#include "AppContext.h"
#include "Database.h"
#include "IniFile.h"
#include "content/ShippedContent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace quillet {

namespace {

using namespace quillet::content;

// One prepared INSERT, run once per row.
class Inserter {
public:
    Inserter(Database &db, const QString &sql, QString *error) : m_q(db.query()), m_error(error)
    {
        m_ok = m_q.prepare(sql);
        if (!m_ok)
            report(sql);
    }
    bool add(const QVariantList &values)
    {
        if (!m_ok)
            return false;
        for (int i = 0; i < values.size(); ++i)
            m_q.bindValue(i, values[i]);
        m_ok = m_q.exec();
        if (!m_ok)
            report(m_q.lastQuery());
        return m_ok;
    }

private:
    void report(const QString &sql)
    {
        if (m_error)
            *m_error = sql + QStringLiteral(": ") + m_q.lastError().text();
    }
    QSqlQuery m_q;
    QString *m_error;
    bool m_ok = false;
};

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

bool addCatalogue(Database &db, const std::vector<CatalogueItem> &items, QString *error)
{
    Inserter ins(db,
                 QStringLiteral("insert into NameDict (CheckTypeName,CtlName,CtlLabel,CtlType,CtlData,PrintItem,"
                                "ShowOrd,Groups) values(?,?,?,?,?,?,?,?)"),
                 error);
    for (const CatalogueItem &c : items)
        if (!ins.add({c.kind, c.code.toUpper(), c.label, c.type, c.sample, c.print, c.order, c.group}))
            return false;
    return true;
}

bool addTemplates(Database &db, const std::vector<FormDescription> &forms,
                  const std::vector<CatalogueItem> &catalogue, QString *error)
{
    Inserter types(db,
                   QStringLiteral("insert into CKTypeTable (CheckTypeID,TypeName,TypeFirstName,TypeDescribe,ImgFile,"
                                  "THeight,TWidth,PHeight,PWidth,XMove,YMove,HVPrint,IsDefault,IsCommon,Visiable,"
                                  "ShowOrd,CheckBoxs,IniFile,PreImgURL,InputBgColor,InputFtColor) "
                                  "values(?,?,?,?,?,?,?,?,?,0,0,?,'默认','是','启用',?,?,'','','','')"),
                   error);
    Inserter controls(db,
                      QStringLiteral("insert into ckControl (CheckTypeID,CtlName,CtlCName,CtlType,CtlX,CtlY,CtlH,CtlW,"
                                     "CtlLH,SrcX,SrcY,SrcH,SrcW,NeedPrint,NeedShow,CtlFontName,CtlFontSize,"
                                     "CtlFontColor,BreakFontSize,Bold,Italic,UnderLine,FitParam,BreakNum,Align,"
                                     "InitValue,ShowOrd) "
                                     "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'0',?,?,0,0,?,?,'0',?,?)"),
                      error);
    Inserter options(db, QStringLiteral("insert into DMTable (DMName,DMValue,CheckTypeID) values(?,?,?)"), error);

    for (size_t i = 0; i < forms.size(); ++i) {
        const FormDescription &f = forms[i];
        const int id = int(i) + 1;
        const QSize pic = f.pictureSize();
        if (!types.add({id, f.kind + QStringLiteral("（") + f.describe + QStringLiteral("）"), f.kind, f.describe, f.image, pic.height(),
                        pic.width(), f.paperHeightTenths(), f.paperWidthTenths(), f.hvPrint, id, f.checkBoxs}))
            return false;

        int placed = 0;
        for (const CatalogueItem &c : catalogue) {
            if (c.kind != f.kind)
                continue;
            const Placement *p = f.placement(c.code);
            if (!p)
                return fail(error, f.source + QStringLiteral(": no place for item ") + c.code);
            ++placed;
            const ItemGeometry g = f.geometry(*p);
            const int shown = p->show ? 1 : 0;
            const auto text = [](const QString &s) { return s.isEmpty() ? QVariant(QString()) : QVariant(s); };
            if (!controls.add({id, c.code.toUpper(), c.label, c.type, g.ctlX, g.ctlY, g.ctlH, g.ctlW, g.ctlLH, g.srcX,
                               g.srcY, g.srcH, g.srcW, shown, shown, f.fontName, g.fontSize, g.breakFontSize,
                               p->bold ? 1 : 0, text(g.fitParam), text(g.breakNum), p->init, c.order}))
                return false;
        }
        if (placed != int(f.items.size()))
            return fail(error, f.source + QStringLiteral(": an item placed there is not in the catalogue of ") + f.kind);
        for (const auto &[name, value] : f.options)
            if (!options.add({name, value, id}))
                return false;
    }
    return true;
}

bool addRows(Database &db, const QString &file, int columns, const QString &sql,
             const std::function<QVariantList(const QStringList &)> &values, QString *error)
{
    const auto rows = readTable(file, columns, error);
    if (!rows)
        return false;
    Inserter ins(db, sql, error);
    for (const QStringList &r : *rows)
        if (!ins.add(values(r)))
            return false;
    return true;
}

// The pictures go into Image/ beside the Data folder of the new database; a picture that is
// already there is kept.
bool copyPictures(const Database &db, QString *error)
{
    const QString dbPath = db.path();
    if (dbPath.isEmpty() || dbPath.startsWith(u':'))
        return true;
    QDir root = QFileInfo(dbPath).absoluteDir();
    root.cdUp();
    const QString imageDir = root.filePath(QStringLiteral("Image"));
    if (!QDir().mkpath(imageDir))
        return fail(error, QStringLiteral("cannot create folder ") + imageDir);
    for (const QString &name : shippedPictures()) {
        const QString target = QDir(imageDir).filePath(name);
        if (QFileInfo::exists(target))
            continue;
        if (!QFile::copy(picturePath(name), target))
            return fail(error, QStringLiteral("cannot write ") + target);
        // Copies of embedded files are read-only; the clerk's own folder must stay editable.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther);
    }
    return true;
}

} // namespace

bool fillInitialContent(Database &db, QString *error)
{
    const auto catalogue = loadCatalogue(error);
    if (!catalogue)
        return false;
    const auto forms = loadForms(error);
    if (!forms)
        return false;

    const QString regionSql = QStringLiteral("insert into DMTable2 (类型,一级代码,二级代码) values(?,?,?)");
    return addCatalogue(db, *catalogue, error) && addTemplates(db, *forms, *catalogue, error)
           && addRows(db, QStringLiteral("dictionaries.tsv"), 2,
                      QStringLiteral("insert into DMTable (DMName,DMValue,CheckTypeID) values(?,?,0)"),
                      [](const QStringList &r) { return QVariantList{r[0], r[1]}; }, error)
           && addRows(db, QStringLiteral("regions/regions.tsv"), 2, regionSql,
                      [](const QStringList &r) { return QVariantList{QStringLiteral("省市"), r[0], r[1]}; }, error)
           && addRows(db, QStringLiteral("other_chars.tsv"), 2, regionSql,
                      [](const QStringList &r) { return QVariantList{QStringLiteral("其他字符"), r[0], r[1]}; },
                      error)
           && addRows(db, QStringLiteral("coins.tsv"), 3, QStringLiteral("insert into coins (币种,缩写,顺序) values(?,?,?)"),
                      [](const QStringList &r) { return QVariantList{r[0], r[1], r[2].toInt()}; }, error)
           && addRows(db, QStringLiteral("users.tsv"), 4,
                      QStringLiteral("insert into UserTable (UserName,Passwd,RoleName,Remark) values(?,?,?,?)"),
                      [](const QStringList &r) { return QVariantList{r[0], r[1], r[2], r[3]}; }, error)
           // A new database already has the current layout, so the migration has nothing to do.
           && db.exec(QStringLiteral("insert into configtable (cname,cvalue) values(?,?)"),
                      {Option::Version, versionString(2)}, error)
           // The background picture is shown from the first start.
           && db.exec(QStringLiteral("insert into configtable (cname,cvalue) values(?,?)"),
                      {Option::SystemBackImage, QStringLiteral("yes")}, error)
           && copyPictures(db, error);
}

bool fillSampleContent(Database &db, QString *error)
{
    // The sample database is the empty model of a template package: its tables stay empty, and
    // the version row tells which version wrote it.
    return db.exec(QStringLiteral("insert into _Config (DMName,DMValue,CheckTypeId) values(?,?,0)"),
                   {Option::Version, versionString(2)}, error);
}


bool fillPrinterPresets(IniFile &ini, QString *error)
{
    const auto rows = readTable(QStringLiteral("printer-presets.tsv"), 6, error);
    if (!rows)
        return false;
    QStringList models;
    const QString section = QStringLiteral("printerweknow");
    for (const QStringList &r : *rows) {
        const QString prefix = QStringLiteral("default.") + r[0] + u'.';
        models << r[0];
        ini.setValue(section, prefix + QStringLiteral("x"), r[1]);
        ini.setValue(section, prefix + QStringLiteral("y"), r[2]);
        ini.setValue(section, prefix + QStringLiteral("d"), r[3]);
        ini.setValue(section, prefix + QStringLiteral("board"), r[4]);
        ini.setValue(section, prefix + QStringLiteral("img"), r[5]);
    }
    ini.setValue(QStringLiteral("PrinterWeKnow"), QStringLiteral("printers"), models.join(u','));
    return true;
}

} // namespace quillet
