#include "TemplatesFixture.h"

#include "core/Database.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace quillet::test {

QString packageFixture(const QString &name)
{
    return QStringLiteral(TEMPLATES_FIXTURES "/") + name;
}

QByteArray smallJpeg(int w, int h, Qt::GlobalColor colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPEG");
    return bytes;
}

int addTemplate(TempHome &home, int id, const QString &kind, const QString &name, const QString &picture, int items,
                const QString &isDefault, const QString &visible)
{
    Database &db = home.db();
    QString err;
    EXPECT_TRUE(db.exec(QStringLiteral("insert into CKTypeTable (CheckTypeID,TypeName,TypeFirstName,TypeDescribe,ImgFile,"
                                       "THeight,TWidth,XMove,YMove,HVPrint,IsDefault,IsCommon,Visiable,ShowOrd,CheckBoxs) "
                                       "values(?,?,?,?,?,300,600,5,-7,'0',?,'是',?,0,'甲,乙')"),
                        {id, kind + QStringLiteral("（") + name + QStringLiteral("）"), kind, name, picture, isDefault,
                         visible},
                        &err))
        << err.toStdString();
    for (int i = 0; i < items; ++i)
        EXPECT_TRUE(db.exec(QStringLiteral("insert into ckControl (CheckTypeID,CtlName,CtlCName,CtlType,CtlX,CtlY,CtlH,CtlW,"
                                           "CtlLH,SrcX,SrcY,SrcH,SrcW,NeedPrint,NeedShow,CtlFontName,CtlFontSize,"
                                           "BreakFontSize,Bold,Italic,UnderLine,FitParam,BreakNum,Align,InitValue,ShowOrd) "
                                           "values(?,?,?,'Text',?,?,30,200,50,10,10,20,50,1,1,'宋体',12,7,0,0,0,1,0,'L',?,?)"),
                            {id, QStringLiteral("ZD%1").arg(i), QStringLiteral("项目%1").arg(i), 100 + i, 200 + i,
                             QStringLiteral("初值%1").arg(i), i},
                            &err))
            << err.toStdString();
    if (!picture.isEmpty()) {
        QDir().mkpath(home.ctx().paths().imageDir());
        QFile f(home.ctx().paths().imageDir() + picture);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(smallJpeg(40 + id % 7, 20));
    }
    return id;
}

QString templateTables(TempHome &home)
{
    QString out;
    for (const char *sql : {"select * from CKTypeTable order by CheckTypeID", "select * from ckControl order by ID",
                            "select * from DMTable order by ID"}) {
        for (const QSqlRecord &r : home.db().records(QString::fromLatin1(sql))) {
            for (int c = 0; c < r.count(); ++c)
                out += r.value(c).toString() + (r.value(c).isNull() ? QStringLiteral("<null>") : QString()) + u'|';
            out += u'\n';
        }
        out += QStringLiteral("--\n");
    }
    return out;
}

QStringList filesBelow(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        out << QDir(dir).relativeFilePath(path) + u' '
                   + QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex());
    }
    out.sort();
    return out;
}

void clearTemplates(TempHome &home)
{
    for (const char *t : {"CKTypeTable", "ckControl", "DMTable"})
        home.db().exec(QStringLiteral("delete from ") + QString::fromLatin1(t));
}

} // namespace quillet::test
