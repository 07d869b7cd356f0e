#pragma once
// Helpers of the migration tests: a whole database as text, and an older database made from
// a current one.

#include "core/Database.h"

#include <QSqlRecord>
#include <QStringList>

namespace quillet::test {

// Every table (but the sequence table) with its columns and rows, in a stable order.
inline QString dumpDatabase(Database &db)
{
    QStringList out;
    const QStringList tables = db.column(
        "select name from sqlite_master where type='table' and name<>'sqlite_sequence' order by name");
    for (const QString &t : tables) {
        out << "== " + t + ": " + db.columnNames(t).join(',');
        for (const QSqlRecord &r : db.records("select * from " + Database::quoteIdentifier(t) + " order by rowid")) {
            QStringList values;
            for (int i = 0; i < r.count(); ++i)
                values << (r.isNull(i) ? QStringLiteral("<null>") : r.value(i).toString());
            out << values.join('|');
        }
    }
    return out.join('\n');
}

// Turns a current database into one an older version left: columns, catalogue rows and
// kinds missing, codes in mixed case, control types empty or spelled otherwise.
inline void makeOlder(Database &db)
{
    const char *const statements[] = {
        "alter table ReceiverList drop column 体积",
        "alter table DataKDDTable drop column 自定义1",
        "alter table ckControl drop column SrcX",
        "alter table CKTypeTable drop column IsCommon",
        "delete from NameDict where CheckTypeName='快递单' and CtlName in ('ZDTIJI','DEFCHECK5','ZDDEF4')",
        "update NameDict set CtlName='zdNian' where CheckTypeName='支票' and CtlName='ZDNIAN'",
        "insert into NameDict (CheckTypeName,CtlName,CtlLabel,CtlType,PrintItem,ShowOrd) values('支票','ZDLOGO','标志','IMAGE',0,900)",
        "insert into NameDict (CheckTypeName,CtlName,CtlLabel,CtlType,PrintItem,ShowOrd) values('支票','ZDEMPTY','空类型','',1,901)",
        "insert into NameDict (CheckTypeName,CtlName,CtlLabel,CtlType,PrintItem,ShowOrd) values('支票','ZDMIXED','混写','Text',1,902)",
        "update CKTypeTable set TypeFirstName='' where CheckTypeID=1",
        "insert into CKTypeTable (CheckTypeID,TypeName,TypeFirstName,Visiable) values(900,'无括号名','','启用')",
        "update configtable set cvalue='9.27' where cname='version'",
    };
    for (const char *s : statements) {
        QString err;
        if (!db.exec(QString::fromUtf8(s), {}, &err))
            qFatal("makeOlder: %s: %s", s, qPrintable(err));
    }
    if (!db.scalar("select count(*) from configtable where cname='version'")->toInt())
        db.exec("insert into configtable (cname,cvalue) values('version','9.27')");
}

} // namespace quillet::test
