#include "Schema.h"

#include "Database.h"

namespace quillet {

namespace {

using T = ColumnType;

ColumnDef key(const QString &n) { return {n, T::Key}; }
ColumnDef text(const QString &n, int len = 0) { return {n, T::Text, len}; }
ColumnDef integer(const QString &n, const QString &def = {}) { return {n, T::Integer, 0, def}; }
ColumnDef number(const QString &n) { return {n, T::Number}; }
ColumnDef date(const QString &n) { return {n, T::Date}; }

void addTexts(std::vector<ColumnDef> &cols, const QStringList &names, int len = 0)
{
    for (const QString &n : names)
        cols.push_back(text(n, len));
}

std::vector<ColumnDef> ckTypeColumns()
{
    return {
        {QStringLiteral("CheckTypeID"), T::IntKey},
        text("TypeName"),
        text("TypeFirstName", 50),
        text("TypeDescribe"),
        text("ImgFile"),
        integer("THeight"),
        integer("TWidth"),
        integer("PHeight"),
        integer("PWidth"),
        integer("XMove", "0"),
        integer("YMove", "0"),
        text("HVPrint"),
        text("IsDefault"),
        text("IsCommon", 10),
        text("Visiable"),
        number("ShowOrd"),
        text("CheckBoxs"),
        text("IniFile", 50),
        text("PreImgURL"),
        text("InputBgColor"),
        text("InputFtColor"),
    };
}

std::vector<ColumnDef> ckControlColumns()
{
    return {
        key("ID"),
        integer("CheckTypeID"),
        text("CtlName"),
        text("CtlCName"),
        text("CtlType", 30),
        integer("CtlX"),
        integer("CtlY"),
        integer("CtlH"),
        integer("CtlW"),
        integer("CtlLH"),
        integer("SrcX"),
        integer("SrcY"),
        integer("SrcH"),
        integer("SrcW"),
        integer("NeedPrint"),
        integer("NeedShow"),
        text("CtlFontName"),
        integer("CtlFontSize"),
        text("CtlFontColor"),
        integer("BreakFontSize"),
        integer("Bold"),
        integer("Italic"),
        integer("UnderLine"),
        number("FitParam"),
        number("BreakNum"),
        text("Align", 24),
        text("InitValue", 80),
        number("ShowOrd"),
    };
}

// Columns every bank-bill table has, then the table's own.
TableDef bankBill(const QString &name, const QStringList &own)
{
    TableDef t{name, {key("流水号"), text("模板种类"), text("票据编号"), text("票据状态"),
                      date("出票日期"), text("金额"), text("币种"), text("备注"), text("其他选项")}};
    addTexts(t.columns, {"自定义1", "自定义2", "自定义3", "自定义4", "自定义5"});
    addTexts(t.columns, own);
    return t;
}

std::vector<TableDef> buildMain()
{
    std::vector<TableDef> s;
    s.push_back({"configtable", {text("cname"), text("cvalue")}});
    s.push_back({"UserTable",
                 {key("ID"), text("UserName"), text("Passwd"), text("RoleName"), text("lastlogin"),
                  text("Remark")}});
    s.push_back({"coins", {text("币种", 8), text("缩写", 3), {QStringLiteral("顺序"), T::Number, 0, "0"}}});
    s.push_back({"CKTypeTable", ckTypeColumns()});
    s.push_back({"ckControl", ckControlColumns()});
    s.push_back({"NameDict",
                 {key("ID"), text("CheckTypeName"), text("CtlName"), text("CtlLabel"), text("CtlType", 20),
                  text("CtlData", 100), integer("PrintItem"), integer("ShowOrd"), text("Groups")}});
    s.push_back({"DMTable", {key("ID"), text("DMName"), text("DMValue"), integer("CheckTypeID", "0")}});
    s.push_back({"DMTable2", {text("类型"), text("一级代码"), text("二级代码")}});

    TableDef person{"CKPersonalInfoTable", {key("ID")}};
    addTexts(person.columns, {"全称", "识别号", "助记码", "联系人", "开户银行", "开户行账号", "开户行地址",
                              "开户行行号", "电话", "手机", "邮编", "国家", "地址", "省", "市", "镇区",
                              "分组", "单位类型", "自定义1", "自定义2", "自定义3", "扩展信息"});
    person.columns.push_back(integer("排序"));
    s.push_back(person);

    TableDef receivers{"ReceiverList", {key("ID")}};
    addTexts(receivers.columns, {"全称", "联系人", "电话", "手机", "国家", "省", "市", "镇区", "地址", "邮编",
                                 "目的站", "目的地", "内件说明", "件数", "重量"});
    addTexts(receivers.columns, {"体积", "费用", "运费", "保价金额", "保价费", "加急费", "包装费", "送货费", "其他费"}, 50);
    receivers.columns.push_back(text("代收金额", 30));
    addTexts(receivers.columns, {"手续费", "金额大写1"}, 50);
    receivers.columns.push_back(text("备注"));
    addTexts(receivers.columns, {"自定义3", "自定义4", "自定义5"}, 50);
    receivers.columns.push_back(text("批打分组"));
    s.push_back(receivers);

    s.push_back({"ClassPerson", {key("Id"), text("FullPathName")}});
    s.push_back({"MatchColumn",
                 {key("Id"), text("MatchType", 50), text("ItemName", 50), text("SourceName", 200),
                  integer("ShowOrd", "0")}});

    TableDef multi{"MultiPrintCDHP", {key("ID"), text("模板种类"), text("票据编号"), date("出票日期")}};
    addTexts(multi.columns, {"承兑协议号", "币种", "金额"});
    multi.columns.push_back(date("汇票到期日"));
    addTexts(multi.columns, {"收款人全称", "收款人账号", "收款人开户行", "出票人全称", "出票人账号", "付款行名称",
                             "付款行地址", "付款行行号", "自定义1", "自定义2", "自定义3", "其他选项", "批打分组",
                             "票据状态", "备注"});
    s.push_back(multi);

    s.push_back(bankBill("DataZPTable", {"收款人全称", "出票人全称", "出票人账号", "付款行名称", "支付密码", "用途"}));
    s.push_back(bankBill("DataJZDTable", {"出票人全称", "出票人账号", "付款行名称", "收款人全称", "收款人账号",
                                          "收款人开户行", "票据种类", "票据张数", "票据号码"}));
    const QStringList dhd{"出票人全称", "出票人账号", "出票人开户行", "出票人省", "出票人市县", "收款人全称",
                          "收款人账号", "收款人开户行", "收款人省", "收款人市县", "用途"};
    s.push_back(bankBill("DataDHDTable", dhd));
    s.push_back(bankBill("DataJKDTable", {"收款人全称", "收款人账号", "收款人开户行", "收款人联系人", "用途"}));
    {
        TableDef cdhp = bankBill("DataCDHPTable", {"出票人全称", "出票人账号", "付款行名称", "付款行地址",
                                                   "付款行行号", "收款人全称", "收款人账号", "收款人开户行",
                                                   "承兑协议号"});
        cdhp.columns.push_back(date("汇票到期日"));
        s.push_back(cdhp);
    }
    s.push_back(bankBill("DataJWHTable",
                         {"汇款人名称", "汇款人地址", "汇款人类型", "汇款人身份编号", "收款人名称", "收款人地址",
                          "收款人账号", "收款人开户行", "收款人开户行地址", "收款人代理行", "收款人代理行地址",
                          "收款人代理行账号", "收款人国家或地区", "收款人区域编码", "收款类型", "现汇金额",
                          "现汇账号", "购汇金额", "购汇账号", "其他金额", "其他账号", "费用承担", "交易编码1",
                          "交易金额1", "交易附言1", "交易编码2", "交易金额2", "交易附言2", "汇款附言", "合同号",
                          "发票号", "外汇局批备号", "报关单号", "报关单币种金额", "报关单经营单位代码",
                          "报关核注金额", "最迟装运日期", "进口核销项下付款", "申请人姓名", "申请人电话"}));
    s.push_back(bankBill("DataDEFTable", dhd));

    TableDef kdd{"DataKDDTable", {key("流水号")}};
    addTexts(kdd.columns, {"模板种类", "快递单号", "快递帐号", "寄件单位", "寄件联系人", "寄件电话", "寄方手机",
                           "寄件国家", "寄件省", "寄件市县", "寄件镇区", "寄件地址", "寄方邮编"});
    kdd.columns.push_back(date("寄件日期"));
    addTexts(kdd.columns, {"寄件时间", "收件单位", "收件联系人", "收件电话", "收方手机", "收件国家", "收件省",
                           "收件市县", "收件镇区", "收件地址", "收方邮编", "始发站", "目的站", "物品内容", "件数",
                           "重量", "体积", "总费用"});
    addTexts(kdd.columns, {"运费", "保价金额", "保价费", "加急费", "包装费", "送货费", "其他费"}, 50);
    kdd.columns.push_back(text("代收金额", 30));
    addTexts(kdd.columns, {"手续费", "金额大写1"}, 50);
    addTexts(kdd.columns, {"备注", "其他选项", "自定义1", "自定义2", "自定义3", "自定义4", "自定义5"});
    s.push_back(kdd);
    return s;
}

std::vector<TableDef> buildSample()
{
    std::vector<TableDef> s;
    TableDef types{"_CKTypeTable", ckTypeColumns()};
    types.columns.push_back({QStringLiteral("Img_Bytes"), T::Blob});
    types.columns.push_back(text("Ini_Text"));
    s.push_back(types);
    s.push_back({"_ckControl", ckControlColumns()});
    s.push_back({"_Config", {key("Id"), text("DMName", 50), text("DMValue", 200), integer("CheckTypeId")}});
    return s;
}

QString typeSql(const ColumnDef &c)
{
    QString t;
    switch (c.type) {
    case T::Key:
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case T::IntKey:
        return QStringLiteral("INTEGER PRIMARY KEY");
    case T::Integer:
        t = QStringLiteral("INTEGER");
        break;
    case T::Number:
        t = QStringLiteral("NUMERIC");
        break;
    case T::Text:
        t = c.maxLength > 0 ? QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(c.maxLength)
                            : QStringLiteral("TEXT COLLATE NOCASE");
        break;
    case T::Date:
        t = QStringLiteral("TEXT");
        break;
    case T::Blob:
        t = QStringLiteral("BLOB");
        break;
    }
    if (!c.defaultValue.isEmpty())
        t += QStringLiteral(" DEFAULT ") + c.defaultValue;
    return t;
}

} // namespace

QString TableDef::createSql() const
{
    QStringList cols;
    for (const auto &c : columns)
        cols << Database::quoteIdentifier(c.name) + u' ' + typeSql(c);
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + Database::quoteIdentifier(name) + u'(' + cols.join(u',')
           + u')';
}

const ColumnDef *TableDef::column(const QString &n) const
{
    for (const auto &c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const std::vector<TableDef> &mainSchema()
{
    static const std::vector<TableDef> s = buildMain();
    return s;
}

const std::vector<TableDef> &sampleSchema()
{
    static const std::vector<TableDef> s = buildSample();
    return s;
}

const TableDef *findTable(const QString &name)
{
    for (const auto *schema : {&mainSchema(), &sampleSchema()})
        for (const auto &t : *schema)
            if (t.name.compare(name, Qt::CaseInsensitive) == 0)
                return &t;
    return nullptr;
}

QStringList bankBillTables()
{
    return {"DataZPTable", "DataJZDTable", "DataDHDTable", "DataJKDTable",
            "DataCDHPTable", "DataJWHTable", "DataDEFTable"};
}

bool createSchema(Database &db, const std::vector<TableDef> &schema, QString *error)
{
    return db.transaction(
        [&](QString *err) {
            for (const auto &t : schema)
                if (!db.exec(t.createSql(), {}, err))
                    return false;
            return true;
        },
        error);
}

} // namespace quillet
