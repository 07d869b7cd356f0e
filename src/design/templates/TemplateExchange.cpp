/*
 * Moves templates between this installation's database and package files. Import takes a Package
 * already read by readPackage and checks one template's row, picture, sizes and items before any
 * write. Then, in one database transaction, it replaces a template of the same name, inserts the
 * type row and items, fills the dictionary rows in an inner transaction whose failure is only
 * reported, and writes the picture file last. importTemplates runs many imports inside one outer
 * transaction; while m_batch is set, each import keeps picture undo data in m_undo and defers
 * removing superseded pictures (m_unusedAfterCommit) until the outer commit. Export copies each
 * named template into a new SQLite package built in a temporary file, which replaces the target
 * only when at least one template succeeded.
 */
#include "TemplateExchange.h"

#include "TemplateFiles.h"

#include "bills/TemplateCatalogue.h"
#include "core/AppContext.h"
#include "core/Database.h"
#include "core/IniFile.h"
#include "core/SafeOutput.h"
#include "core/Schema.h"

#include <QBuffer>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace quillet {

namespace {

// Item columns an import writes, in statement order.
const QStringList kImportItemColumns = {
    "CtlName", "CtlCName", "CtlType", "CtlX", "CtlY", "CtlH", "CtlW", "CtlLH", "SrcX", "SrcY", "SrcH", "SrcW",
    "NeedPrint", "NeedShow", "CtlFontName", "CtlFontSize", "BreakFontSize", "Bold", "Italic", "UnderLine",
    "FitParam", "BreakNum", "ShowOrd"};
// Item columns an export writes, in statement order (after CheckTypeID).
const QStringList kExportItemColumns = {
    "CtlName", "CtlCName", "CtlType", "CtlX", "CtlY", "CtlLH", "SrcX", "SrcY", "SrcH", "SrcW", "NeedPrint",
    "NeedShow", "CtlFontName", "CtlFontSize", "BreakFontSize", "Bold", "Italic", "UnderLine", "FitParam",
    "BreakNum", "InitValue", "ShowOrd"};
// Whole-number item columns: a package value must read as a number.
const QStringList kIntegerItemColumns = {"CtlX", "CtlY", "CtlH", "CtlW", "CtlLH", "SrcX", "SrcY", "SrcH",
                                         "SrcW", "NeedPrint", "NeedShow", "CtlFontSize", "BreakFontSize",
                                         "Bold", "Italic", "UnderLine", "ShowOrd"};

// Null, or text that is empty after trimming, so "  " counts as blank as well.
bool isBlank(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// A number column's package value: null stays null; otherwise a whole number or nullopt.
std::optional<QVariant> packageNumber(const QVariant &v)
{
    // Blank gives an engaged optional holding a null QVariant, which callers bind as null; nullopt
    // is kept for values that are present but not numbers.
    if (isBlank(v))
        return QVariant();
    // A long binary column's bytes are never taken as a number.
    if (v.typeId() == QMetaType::QByteArray)
        return std::nullopt;
    const QString t = v.toString().trimmed();
    // "true" and "false", in any case, count as 1 and 0, as number columns in some files are read
    // as booleans.
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return QVariant(1);
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return QVariant(0);
    bool ok = false;
    // Example: "12.6" gives 13 and "2.5" gives 3 (llround rounds halves away from zero); "1e10"
    // fails the 1e9 bound, and "nan" or "inf" fail isfinite.
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > 1e9)
        return std::nullopt;
    return QVariant(qint64(std::llround(d)));
}

// A package id as a whole number: "7", or "7.0" as a file with number columns may give it.
int packageIdOf(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    int id = t.toInt(ok);
    if (*ok)
        return id;
    const double d = t.toDouble(ok);
    *ok = *ok && std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 2e9;
    return *ok ? int(d) : 0;
}

QString packageText(const QVariant &v)
{
    // Binary values become an empty string, so bytes are never bound into a text column.
    return v.typeId() == QMetaType::QByteArray ? QString() : v.toString();
}

QString shortText(const QString &t)
{
    // Newlines become spaces and text over 60 characters is cut to 60 plus an ellipsis, keeping
    // package text in a message short and on one line.
    QString s = t;
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.size() > 60 ? s.left(60) + QStringLiteral("…") : s;
}

// Checks that the bytes are a JPEG picture that decodes; the reason when not.
QString checkJpeg(const QByteArray &bytes)
{
    // An empty payload is the case where jpegPayload found no FF D8 FF marker.
    if (bytes.isEmpty())
        return QStringLiteral("模板图片不是有效的 JPEG 图片");
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // The limit is in megabytes and bounds the memory a decode may ask for.
    reader.setAllocationLimit(256);
    // size() reads only the header, so the 20000-pixel bound below rejects a huge declared picture
    // before any decoding.
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        return QStringLiteral("模板图片不是有效的 JPEG 图片");
    if (size.width() > 20000 || size.height() > 20000)
        return QStringLiteral("模板图片尺寸过大（%1×%2）").arg(size.width()).arg(size.height());
    // A full decode, so a picture with a good header but damaged data is still rejected.
    if (reader.read().isNull())
        return QStringLiteral("模板图片无法解码：") + reader.errorString();
    return {};
}

} // namespace

// Fills blank item values with defaults, matching column names without regard to case. Example:
// CtlLH blank or "0" becomes "50", SrcW blank becomes "50", CtlType blank becomes "Text". Defaults
// are text; import turns the number columns into numbers afterwards with packageNumber. Columns
// not named here pass through unchanged. Export applies the same rules to database values.
QVariant replaceMissingItemValue(const QString &column, const QVariant &value)
{
    const QString c = column.toLower();
    const bool blank = isBlank(value);
    if (c == QLatin1String("bold") || c == QLatin1String("italic") || c == QLatin1String("underline"))
        return blank ? QVariant(QStringLiteral("0")) : value;
    if (c == QLatin1String("breaknum"))
        return blank ? QVariant(QString()) : value;
    if (c == QLatin1String("breakfontsize"))
        return blank ? QVariant(QStringLiteral("7")) : value;
    if (c == QLatin1String("ctllh"))
        return blank || value.toString().trimmed() == QLatin1String("0") ? QVariant(QStringLiteral("50")) : value;
    if (c == QLatin1String("srcx") || c == QLatin1String("srcy"))
        return blank ? QVariant(QStringLiteral("10")) : value;
    if (c == QLatin1String("srcw"))
        return blank ? QVariant(QStringLiteral("50")) : value;
    if (c == QLatin1String("srch"))
        return blank ? QVariant(QStringLiteral("20")) : value;
    if (c == QLatin1String("needprint") || c == QLatin1String("needshow"))
        return blank ? QVariant(QStringLiteral("1")) : value;
    if (c == QLatin1String("ctltype"))
        return blank ? QVariant(QStringLiteral("Text")) : value;
    if (c == QLatin1String("showord"))
        return blank ? QVariant(QStringLiteral("0")) : value;
    return value;
}

// Each call overwrites the previous message under ERROR/LASTERROR; the flush puts it on disk at
// once.
void TemplateExchange::recordLastError(const QString &text)
{
    IniFile &ini = m_ctx.userIni();
    ini.setValue(QStringLiteral("ERROR"), QStringLiteral("LASTERROR"), text);
    ini.flush();
}

// Imports one named template from the package; fail() fills the result, records the reason and
// shows an alert naming the template and the package path.
ImportResult TemplateExchange::importTemplate(const Package &pkg, const QString &name)
{
    ImportResult res;
    Database &db = m_ctx.db();
    auto fail = [&](const QString &reason) {
        res.ok = false;
        res.error = reason;
        recordLastError(name + u':' + reason);
        m_ctx.alert(QStringLiteral("导入失败，单据：") + name + u'\n' + reason + QStringLiteral("\n模板包：")
                    + QDir::toNativeSeparators(pkg.path));
        return res;
    };

    // templateRow gives -1 when the name is not among the package's templates.
    const int row = pkg.templateRow(name);
    if (row < 0)
        return fail(QStringLiteral("包里没有这个模板"));
    const PackageTable &t = pkg.types;
    bool idOk = false;
    // The id inside the package picks out this template's items and dictionary rows; the id in the
    // database is chosen later, in the transaction.
    const int packageId = packageIdOf(t.text(row, QStringLiteral("CheckTypeID")), &idOk);
    if (!idOk)
        return fail(QStringLiteral("模板编号不是数字：") + shortText(t.text(row, QStringLiteral("CheckTypeID"))));

    // Everything the package gives is checked before anything is written.
    QString kind = t.hasColumn(QStringLiteral("TypeFirstName")) ? t.text(row, QStringLiteral("TypeFirstName")).trimmed()
                                                                : QString();
    // Without TypeFirstName the kind is the name before the first full-width "（", else before "(":
    // "Invoice（A4）" gives "Invoice". Since at must be above 0, a name that starts with a bracket
    // yields no kind.
    if (kind.isEmpty()) {
        qsizetype at = name.indexOf(QStringLiteral("（"));
        if (at < 0)
            at = name.indexOf(QLatin1Char('('));
        if (at > 0)
            kind = name.left(at).trimmed();
    }
    if (kind.isEmpty())
        return fail(QStringLiteral("模板名中找不到票据种类"));
    res.kind = kind;

    // A value with no JPEG inside gives an empty payload, which checkJpeg rejects; only an absent
    // or empty value gets the missing-picture message.
    const QByteArray rawPicture = t.value(row, QStringLiteral("Img_Bytes")).toByteArray();
    const QByteArray picture = jpegPayload(rawPicture);
    const QString pictureProblem = rawPicture.isEmpty() ? QStringLiteral("包里没有模板图片") : checkJpeg(picture);
    if (!pictureProblem.isEmpty())
        return fail(pictureProblem);

    // Offsets that are not numbers do not fail the import; they are only used when the offset
    // lookup in the transaction fails. Height and width must be numbers or null.
    std::optional<QVariant> height = packageNumber(t.value(row, QStringLiteral("THeight")));
    std::optional<QVariant> width = packageNumber(t.value(row, QStringLiteral("TWidth")));
    std::optional<QVariant> pkgX = packageNumber(t.value(row, QStringLiteral("XMove")));
    std::optional<QVariant> pkgY = packageNumber(t.value(row, QStringLiteral("YMove")));
    if (!height || !width)
        return fail(QStringLiteral("模板尺寸不是数字"));

    // Items (new-format packages only), with the replacements and number checks.
    QList<QVariantList> items;
    // Only packages with _Config (V928) have their items read; an old package imports with no
    // items.
    if (pkg.config.present) {
        const PackageTable &c = pkg.controls;
        for (int r = 0; r < c.rows.size(); ++r) {
            bool ok = false;
            // Ids are compared as numbers, so an item's "7.0" matches a template's "7"; an
            // unreadable id gives ok false and the row is skipped.
            if (packageIdOf(c.text(r, QStringLiteral("CheckTypeID")), &ok) != packageId || !ok)
                continue;
            QVariantList values;
            for (const QString &col : kImportItemColumns) {
                QVariant v = c.value(r, col);
                // A binary value in any item column fails the whole template, before anything is
                // written.
                if (v.typeId() == QMetaType::QByteArray)
                    return fail(QStringLiteral("项目的 %1 不是文字").arg(col));
                v = replaceMissingItemValue(col, v);
                // Number columns go through packageNumber after their defaults, so "12.0" binds as
                // 12, and a blank column with no default (CtlX, say) stays null. Null text columns
                // become an empty string, except FitParam, CtlFontName, CtlCName and CtlName,
                // which stay null.
                if (kIntegerItemColumns.contains(col)) {
                    const auto n = packageNumber(v);
                    if (!n)
                        return fail(QStringLiteral("项目 %1 的 %2 不是数字：%3")
                                        .arg(shortText(c.text(r, QStringLiteral("CtlName"))), col, shortText(v.toString())));
                    v = *n;
                } else if (v.isNull() && col != QLatin1String("FitParam") && col != QLatin1String("CtlFontName")
                           && col != QLatin1String("CtlCName") && col != QLatin1String("CtlName")) {
                    v = QString();
                }
                values << v;
            }
            // One row per item, in kImportItemColumns order, matching the insert's column list.
            items << values;
        }
    }

    // Set inside the transaction and read after it: the picture file name, the replaced template's
    // picture, and what is needed to restore a file the transaction overwrote.
    QString pictureName, oldPicture;
    QByteArray previousPicture;
    bool hadPicture = false, pictureWritten = false;
    bool dictionaryFailed = false;
    QString dictionaryError;
    QString error;
    // Returning false, with *err set, rolls the whole step back; failed queries are detected by a
    // non-empty *err.
    const bool ok = db.transaction(
        [&](QString *err) {
            // A template of the same name is replaced under its id, keeping its default mark.
            const QList<QSqlRecord> existing = db.records(
                QStringLiteral("select checktypeid,IsDefault,ImgFile from ckTypeTable where typename=? order by checktypeid"),
                {name}, err);
            if (!err->isEmpty())
                return false;
            int target = 0;
            QString isDefault = QStringLiteral("0");
            // With several rows of this name the lowest id is reused, and only rows of that id are
            // deleted.
            if (!existing.isEmpty()) {
                target = existing.first().value(0).toInt();
                if (existing.first().value(1).toString() == TemplateFlag::Default)
                    isDefault = TemplateFlag::Default;
                oldPicture = existing.first().value(2).toString().trimmed();
                if (!db.exec(QStringLiteral("delete from ckTypeTable where checktypeid=?"), {target}, err)
                    || !db.exec(QStringLiteral("delete from ckControl where checktypeid=?"), {target}, err))
                    return false;
                res.replaced = true;
            }
            // A new template needs a type code for its kind; a replaced one may go on without it,
            // with "img" as the picture prefix. Example: code "ab" and id 12 give "ab12.jpg".
            const QString code = getTypeCodeByTypeName(kind);
            if (!target) {
                if (code.isEmpty()) {
                    *err = QStringLiteral("没有找到模板的主类型编码:") + kind;
                    return false;
                }
                const auto max = db.scalar(QStringLiteral("select max(checktypeid) from cktypetable"), {}, err);
                if (!err->isEmpty())
                    return false;
                // The new id is one above the largest: max 41 gives 42; an empty table gives 1.
                target = (max && !max->isNull()) ? max->toInt() + 1 : 1;
            }
            res.id = target;
            pictureName = (code.isEmpty() ? QStringLiteral("img") : code) + QString::number(target)
                          + QStringLiteral(".jpg");

            // The offsets this installation already uses for the kind; none: left empty.
            QVariant x, y;
            // A separate error string keeps a failed lookup from failing the transaction. On
            // failure the package's offsets are used; with no row of the kind the offsets stay
            // null and the package's are not used; otherwise the first row, ordered by IsCommon
            // then IsDefault, gives them.
            QString lookupError;
            const QList<QSqlRecord> offs = db.records(
                QStringLiteral("select XMove,YMove from CkTypeTable where TypeFirstName=? order by IsCommon,IsDefault limit 1"),
                {kind}, &lookupError);
            if (!lookupError.isEmpty()) {
                x = pkgX.value_or(QVariant());
                y = pkgY.value_or(QVariant());
            } else if (!offs.isEmpty()) {
                x = offs.first().value(0);
                y = offs.first().value(1);
            }
            // The new row is always enabled, common and ShowOrd "0"; IsDefault is kept from the
            // template it replaces.
            if (!db.exec(QStringLiteral("insert into CKTypeTable (CheckTypeID,TypeName,TypeFirstName,TypeDescribe,"
                                        "XMove,YMove,THeight,TWidth,HVPrint,CheckBoxs,ImgFile,Visiable,IsCommon,"
                                        "ShowOrd,IsDefault) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                         {target, name, kind, packageText(t.value(row, QStringLiteral("TypeDescribe"))), x, y, *height,
                          *width, packageText(t.value(row, QStringLiteral("HVPrint"))),
                          packageText(t.value(row, QStringLiteral("CheckBoxs"))), pictureName, TemplateFlag::Enabled,
                          TemplateFlag::Common, QStringLiteral("0"), isDefault},
                         err))
                return false;
            // Each row binds the database id first: 1 plus 23 item values for 24 placeholders.
            for (const QVariantList &values : items) {
                QVariantList bound{target};
                bound << values;
                if (!db.exec(QStringLiteral("insert into ckControl (CheckTypeID,CtlName,CtlCName,CtlType,CtlX,CtlY,CtlH,"
                                            "CtlW,ctlLH,srcX,srcY,srcH,srcW,needprint,needshow,CtlFontName,CtlFontSize,"
                                            "BreakFontSize,Bold,Italic,UnderLine,fitParam,BreakNum,ShowOrd) "
                                            "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                             bound, err))
                    return false;
            }
            // Dictionary rows: all of them or none (a failure keeps the old ones).
            QString dictErr;
            // An inner transaction: when it fails, the outer step goes on, so the template and its
            // items are kept and dictionaryFailed is reported after the commit. A package without
            // _Config always takes this path.
            const bool dictOk = db.transaction(
                [&](QString *e) {
                    if (!db.exec(QStringLiteral("delete from DMTable where checktypeid=?"), {target}, e))
                        return false;
                    if (!pkg.config.present) {
                        *e = QStringLiteral("包里没有 _Config 表（旧格式 V927）");
                        return false;
                    }
                    const PackageTable &cfg = pkg.config;
                    for (int r = 0; r < cfg.rows.size(); ++r) {
                        bool idok = false;
                        // This column is spelled CheckTypeId; columnIndex ignores case anyway.
                        if (packageIdOf(cfg.text(r, QStringLiteral("CheckTypeId")), &idok) != packageId || !idok)
                            continue;
                        if (!db.exec(QStringLiteral("insert into DMTable (DMName,DMValue,CheckTypeID) values(?,?,?)"),
                                     {packageText(cfg.value(r, QStringLiteral("DMName"))),
                                      packageText(cfg.value(r, QStringLiteral("DMValue"))), target},
                                     e))
                            return false;
                    }
                    return true;
                },
                &dictErr);
            if (!dictOk) {
                dictionaryFailed = true;
                dictionaryError = dictErr;
            }
            // The picture goes in last, when all rows are in; the file it replaces is kept
            // aside so that a failed commit can put it back.
            const QString path = imagePath(m_ctx, pictureName);
            // The file about to be overwritten is read first; hadPicture is true only when it
            // exists and opens.
            QFile previous(path);
            hadPicture = !path.isEmpty() && QFileInfo(path).isFile() && previous.open(QIODevice::ReadOnly);
            if (hadPicture)
                previousPicture = previous.readAll();
            QString fileError;
            // A failed write rolls back every row; nothing before this step touches the disk.
            if (!writeImageFile(m_ctx, pictureName, picture, &fileError)) {
                *err = fileError;
                return false;
            }
            // Tells the code after the transaction that a file on disk was changed and may need
            // restoring.
            pictureWritten = true;
            return true;
        },
        &error);
    if (!ok) {
        // A failed commit leaves the picture as it was: the earlier bytes are written back, or the
        // new file is removed when there was none.
        if (pictureWritten) {
            QString ignored;
            if (hadPicture)
                writeImageFile(m_ctx, pictureName, previousPicture, &ignored);
            else
                QFile::remove(imagePath(m_ctx, pictureName));
        }
        return fail(error.isEmpty() ? QStringLiteral("数据库写入失败") : error);
    }
    // A replaced template's own picture of another name is no longer used by it.
    const bool oldPictureLeft = !oldPicture.isEmpty() && oldPicture.compare(pictureName, Qt::CaseInsensitive) != 0;
    // In a batch this commit is not final: the undo entry lets importTemplates restore the file,
    // and removal waits for the outer commit.
    if (m_batch) {
        m_undo << PictureUndo{pictureName, hadPicture, previousPicture};
        if (oldPictureLeft)
            m_unusedAfterCommit << oldPicture;
    } else if (oldPictureLeft) {
        // removeImageIfUnused decides whether any template still uses it.
        removeImageIfUnused(m_ctx, oldPicture);
    }
    // Removes the cache file named after the id, e.g. "42.ini" for id 42.
    QFile::remove(m_ctx.paths().cacheDir() + QString::number(res.id) + QStringLiteral(".ini"));
    res.ok = true;
    // A dictionary failure does not fail the import: ok stays true, with its own alert.
    if (dictionaryFailed) {
        res.dictionaryFailed = true;
        recordLastError(name + u':' + dictionaryError);
        m_ctx.alert(QStringLiteral("导入配置项目失败-") + name);
    }
    return res;
}

// Imports the named templates as one run and reports the counts; an empty list only alerts.
ImportSummary TemplateExchange::importTemplates(const Package &pkg, const QStringList &names,
                                                const ExchangeProgress &progress)
{
    ImportSummary s;
    if (names.isEmpty()) {
        s.message = QStringLiteral("请选择要导入的票据！");
        m_ctx.alert(s.message);
        return s;
    }
    // m_batch switches importTemplate to deferred undo while the outer transaction is open; the
    // lists are emptied so they hold only this run.
    m_batch = true;
    m_undo.clear();
    m_unusedAfterCommit.clear();
    QString commitError;
    const bool committed = m_ctx.db().transaction(
        [&](QString *) {
            for (int i = 0; i < names.size(); ++i) {
                const ImportResult r = importTemplate(pkg, names[i]);
                s.results << qMakePair(names[i], r);
                if (r.ok) {
                    ++s.succeeded;
                    if (!s.kinds.contains(r.kind))
                        s.kinds << r.kind;
                } else {
                    ++s.failed;
                }
                // Called after each template with the number done and the total.
                if (progress)
                    progress(i + 1, int(names.size()));
            }
            return true;
        },
        &commitError);
    m_batch = false;
    if (!committed) {
        // Nothing of the run reached the database: its pictures are put back as they were.
        for (auto u = m_undo.crbegin(); u != m_undo.crend(); ++u) {
            QString ignored;
            if (u->hadPrevious)
                writeImageFile(m_ctx, u->name, u->previous, &ignored);
            else
                QFile::remove(imagePath(m_ctx, u->name));
        }
        recordLastError(commitError);
        m_ctx.alert(QStringLiteral("导入失败，数据库写入失败：") + commitError);
        // Nothing was committed, so every success is turned into a failure carrying the commit
        // error.
        s.failed += s.succeeded;
        s.succeeded = 0;
        s.kinds.clear();
        for (auto &r : s.results)
            if (r.second.ok) {
                r.second.ok = false;
                r.second.error = commitError;
            }
    } else {
        // Old pictures are removed only now, so a run that is rolled back never loses a picture
        // still in use.
        for (const QString &picture : std::as_const(m_unusedAfterCommit))
            removeImageIfUnused(m_ctx, picture);
    }
    m_undo.clear();
    m_unusedAfterCommit.clear();
    // The message depends on whether there were failures, successes, or only failures.
    if (s.failed == 0)
        s.message = QStringLiteral("导入结束，成功导入单据%1个!").arg(s.succeeded);
    else if (s.succeeded > 0)
        s.message = QStringLiteral("导入结束，成功导入单据%1个，失败%2个!").arg(s.succeeded).arg(s.failed);
    else
        s.message = QStringLiteral("导入结束，失败%1个!").arg(s.failed);
    m_ctx.alert(s.message);
    return s;
}

// Template names sorted by the default locale's collation; duplicates are kept and errors go to
// *error.
QStringList TemplateExchange::databaseTemplateNames(QString *error)
{
    QStringList names = m_ctx.db().column(QStringLiteral("select typename from ckTypeTable"), {}, error);
    QCollator collator;
    std::sort(names.begin(), names.end(), [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return names;
}

// Writes the named templates into a new package at target; stop() sets the message, alerts and
// returns the summary.
ExportSummary TemplateExchange::exportTemplates(const QStringList &names, const QString &target,
                                                const ExchangeProgress &progress)
{
    ExportSummary s;
    auto stop = [&](const QString &message) {
        s.message = message;
        m_ctx.alert(message);
        return s;
    };
    if (names.isEmpty())
        return stop(QStringLiteral("还没有选择要导出的票据格式！"));
    // Only a target ending in ".bpk", in any case, is accepted.
    if (!target.endsWith(QStringLiteral(".bpk"), Qt::CaseInsensitive))
        return stop(QStringLiteral("请选择或输入标准的票据包，例如：顺风快递07.bpk、天地达.bpk"));

    // Writes go to the temporary file; the target is replaced only at commit.
    SafeOutputFile out(target);
    if (!out.open())
        return stop(QStringLiteral("无法写入模板包：") + out.errorString());
    // The new package starts as a copy of the empty model; without a usable model the same
    // tables are made afresh.
    {
        QFile model(m_ctx.paths().sampleDatabaseFile());
        QByteArray bytes;
        // The model is used only under 64 MiB and when its first bytes mark it as SQLite;
        // otherwise the temporary file is left as open() made it.
        if (model.open(QIODevice::ReadOnly) && model.size() < 64LL * 1024 * 1024)
            bytes = model.readAll();
        if (detectPackageFormat(bytes.left(32)) == PackageFormat::Sqlite) {
            QFile tmp(out.temporaryPath());
            if (!tmp.open(QIODevice::WriteOnly | QIODevice::Truncate) || tmp.write(bytes) != bytes.size()
                || !tmp.flush())
                return stop(QStringLiteral("无法写入模板包：") + tmp.errorString());
        }
    }
    // A separate connection, named "package-out", on the temporary file.
    Database pkgDb(QStringLiteral("package-out"));
    QString error;
    // Any rows copied from the model are removed, and one version row with CheckTypeId 0 is added.
    if (!pkgDb.open(out.temporaryPath(), &error) || !createSchema(pkgDb, sampleSchema(), &error)
        || !pkgDb.exec(QStringLiteral("delete from _ckTypeTable"), {}, &error)
        || !pkgDb.exec(QStringLiteral("delete from _ckControl"), {}, &error)
        || !pkgDb.exec(QStringLiteral("delete from _Config"), {}, &error)
        || !pkgDb.exec(QStringLiteral("insert into _Config (DMName,DMValue,CheckTypeId) values('version',?,0)"),
                       {m_ctx.AppVersion}, &error)) {
        pkgDb.close();
        recordLastError(error);
        return stop(QStringLiteral("无法建立模板包：") + error);
    }
    s.started = true;
    Database &db = m_ctx.db();
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names[i];
        QString why;
        // Each template gets its own package transaction: a failure leaves no partial rows of it,
        // and the templates before it stay.
        const bool ok = pkgDb.transaction(
            [&](QString *err) {
                const QList<QSqlRecord> rows =
                    db.records(QStringLiteral("select * from CKTypeTable where typename=? order by CheckTypeID"), {name}, err);
                if (!err->isEmpty())
                    return false;
                if (rows.isEmpty()) {
                    *err = QStringLiteral("数据库里没有这个模板");
                    return false;
                }
                const QSqlRecord rec = rows.first();
                const int id = rec.value(QStringLiteral("CheckTypeID")).toInt();
                QString pictureError;
                // A missing or unreadable picture fails this template with the reader's message.
                const QByteArray picture = readImageFile(m_ctx, rec.value(QStringLiteral("ImgFile")).toString(), &pictureError);
                if (picture.isEmpty()) {
                    *err = pictureError;
                    return false;
                }
                const bool isDefault = rec.value(QStringLiteral("IsDefault")).toString() == TemplateFlag::Default;
                // 17 columns: Visiable and IsCommon are reset, IsDefault becomes Default or "0",
                // the picture goes into Img_Bytes and Ini_Text is one space.
                if (!pkgDb.exec(QStringLiteral("insert into _CKTypeTable (CheckTypeID,TypeName,TypeFirstName,TypeDescribe,"
                                               "XMove,YMove,THeight,TWidth,HVPrint,ImgFile,Visiable,CheckBoxs,IsCommon,"
                                               "ShowOrd,IsDefault,Img_Bytes,Ini_Text) "
                                               "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                                {id, rec.value(QStringLiteral("TypeName")), rec.value(QStringLiteral("TypeFirstName")),
                                 rec.value(QStringLiteral("TypeDescribe")), rec.value(QStringLiteral("XMove")),
                                 rec.value(QStringLiteral("YMove")), rec.value(QStringLiteral("THeight")),
                                 rec.value(QStringLiteral("TWidth")), rec.value(QStringLiteral("HVPrint")),
                                 rec.value(QStringLiteral("ImgFile")), TemplateFlag::Enabled,
                                 rec.value(QStringLiteral("CheckBoxs")), TemplateFlag::Common, QStringLiteral("0"),
                                 isDefault ? TemplateFlag::Default : QStringLiteral("0"), picture, QStringLiteral(" ")},
                                err)) {
                    *err = QStringLiteral("导出失败，单据：") + name + u'\n' + *err;
                    return false;
                }
                const QList<QSqlRecord> items = db.records(
                    QStringLiteral("select * from ckControl where checktypeid=? order by ID"), {id}, err);
                if (!err->isEmpty())
                    return false;
                for (const QSqlRecord &item : items) {
                    // The id comes first, then 22 values with defaults filled: 23 placeholders.
                    QVariantList values{id};
                    for (const QString &col : kExportItemColumns)
                        values << replaceMissingItemValue(col, item.value(col));
                    if (!pkgDb.exec(QStringLiteral("insert into _ckControl (CheckTypeID,CtlName,CtlCName,CtlType,CtlX,CtlY,"
                                                   "CtlLH,SrcX,SrcY,SrcH,SrcW,NeedPrint,NeedShow,CtlFontName,CtlFontSize,"
                                                   "BreakFontSize,Bold,Italic,UnderLine,fitParam,BreakNum,InitValue,"
                                                   "ShowOrd) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                                    values, err)) {
                        *err = QStringLiteral("Export Controls Error:") + *err;
                        return false;
                    }
                }
                const QList<QSqlRecord> dict = db.records(
                    QStringLiteral("select DMName,DMValue from dmtable where checktypeid=? order by ID"), {id}, err);
                // This id's _Config rows are cleared before its rows are inserted.
                if (!err->isEmpty()
                    || !pkgDb.exec(QStringLiteral("delete from _Config where checktypeid=?"), {id}, err)) {
                    *err = QStringLiteral("导出配置项目失败-") + name + u'\n' + *err;
                    return false;
                }
                for (const QSqlRecord &d : dict)
                    if (!pkgDb.exec(QStringLiteral("insert into _Config (DMName,DMValue,CheckTypeId) values(?,?,?)"),
                                    {d.value(0), d.value(1), id}, err)) {
                        *err = QStringLiteral("导出配置项目失败-") + name + u'\n' + *err;
                        return false;
                    }
                return true;
            },
            &why);
        if (ok) {
            ++s.succeeded;
        } else {
            ++s.failed;
            recordLastError(name + u':' + why);
            // Messages already starting with the export prefix are shown as they are; others get a
            // prefix naming the template.
            m_ctx.alert(why.startsWith(QStringLiteral("导出")) || why.startsWith(QStringLiteral("Export"))
                            ? why
                            : QStringLiteral("导出失败，单据：") + name + u'\n' + why);
        }
        // Progress is reported after each template, whether it failed or not.
        if (progress)
            progress(i + 1, int(names.size()));
    }
    // The package is closed before the file is committed or discarded.
    pkgDb.close();
    // With no success, nothing is written at the target; a failed commit turns every success into
    // a failure.
    if (s.succeeded == 0) {
        out.discard();
    } else if (!out.commit()) {
        s.failed += s.succeeded;
        s.succeeded = 0;
        return stop(QStringLiteral("无法写入模板包：") + out.errorString());
    }
    // Two wordings: all succeeded, or the failures with a note on the successes.
    if (s.failed == 0)
        s.message = QStringLiteral("导出完成,成功导出%1个单据！").arg(s.succeeded);
    else
        s.message = QStringLiteral("导出结束,失败%1个模板！").arg(s.failed)
                    + (s.succeeded == 0 ? QStringLiteral(",模板未能导出成功！")
                                        : QStringLiteral("成功导出%1个模板").arg(s.succeeded));
    m_ctx.alert(s.message);
    return s;
}

} // namespace quillet
