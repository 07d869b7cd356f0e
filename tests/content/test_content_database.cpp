// What a first start puts into a new program folder: the item catalogue, one default template per
// bill kind, dictionaries, currencies, province and city codes, the first user and the pictures.

#include "support/TestSupport.h"

#include "core/content/FormLayout.h"
#include "core/content/ShippedContent.h"

#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace quillet;
using namespace quillet::test;

namespace {

// One fresh program folder shared by the read-only checks below.
class Shipped : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_home = std::make_unique<TempHome>(); }
    static void TearDownTestSuite() { s_home.reset(); }
    static Database &db() { return s_home->db(); }
    static TempHome &home() { return *s_home; }
    static QStringList column(const QString &sql, const QVariantList &values = {})
    {
        QString err;
        const QStringList out = db().column(sql, values, &err);
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        return out;
    }
    static qint64 count(const QString &sql, const QVariantList &values = {})
    {
        const auto v = db().scalar(sql, values);
        return v ? v->toLongLong() : -1;
    }
    static inline std::unique_ptr<TempHome> s_home;
};

std::string str(const QString &s)
{
    return s.toStdString();
}

// Every bill kind with the paper size of its default template, tenths of a millimetre.
struct KindCase {
    const char *code;
    const char *kind;
    int paperWidth, paperHeight;
};
const KindCase kKinds[] = {
    {"zp", "支票", 2400, 800},       {"jzd", "进账单", 2120, 1020},  {"dhd", "电汇单", 2120, 1020},
    {"jkd", "缴款单", 2120, 1020},   {"cdhp", "承兑汇票", 2100, 1000}, {"jwh", "境外汇款申请书", 2100, 2970},
    {"def", "定制单", 2300, 1270},   {"kdd", "快递单", 2300, 1270},
};

void PrintTo(const KindCase &c, std::ostream *os)
{
    *os << c.code;
}

class DefaultTemplate : public Shipped, public ::testing::WithParamInterface<KindCase> {};

TEST_P(DefaultTemplate, ExistsEnabledAtPaperSizeWithItsPicture)
{
    const QString kind = QString::fromUtf8(GetParam().kind);
    const auto rows = db().records(QStringLiteral("select * from CKTypeTable where TypeFirstName=? and IsDefault='默认'"),
                                   {kind});
    ASSERT_EQ(rows.size(), 1) << GetParam().kind;
    const QSqlRecord t = rows.first();
    EXPECT_EQ(t.value("Visiable").toString(), QStringLiteral("启用"));
    EXPECT_EQ(t.value("IsCommon").toString(), QStringLiteral("是"));
    EXPECT_EQ(t.value("TypeName").toString(),
              kind + QStringLiteral("（") + t.value("TypeDescribe").toString() + QStringLiteral("）"));
    EXPECT_EQ(t.value("PWidth").toInt(), GetParam().paperWidth);
    EXPECT_EQ(t.value("PHeight").toInt(), GetParam().paperHeight);
    EXPECT_TRUE(t.value("IniFile").toString().isEmpty()); // the cache is built on first use

    const QString picture = home().ctx().paths().imageDir() + t.value("ImgFile").toString();
    const QSize size = QImageReader(picture).size();
    EXPECT_EQ(size, QSize(t.value("TWidth").toInt(), t.value("THeight").toInt())) << str(picture);
}

TEST_P(DefaultTemplate, EveryPrintableItemIsPlacedInsidePaperAndPicture)
{
    const QString kind = QString::fromUtf8(GetParam().kind);
    const auto t = db().records(QStringLiteral("select * from CKTypeTable where TypeFirstName=?"), {kind}).first();
    const int id = t.value("CheckTypeID").toInt();
    const int pw = t.value("PWidth").toInt(), ph = t.value("PHeight").toInt();
    const int tw = t.value("TWidth").toInt(), th = t.value("THeight").toInt();

    for (const QString &code : column(
             QStringLiteral("select CtlName from NameDict where CheckTypeName=? and PrintItem=1"), {kind}))
        EXPECT_EQ(count(QStringLiteral("select count(*) from ckControl where CheckTypeID=? and CtlName=?"), {id, code}), 1)
            << GetParam().kind << " " << str(code);

    const auto items = db().records(QStringLiteral("select * from ckControl where CheckTypeID=?"), {id});
    ASSERT_FALSE(items.isEmpty());
    for (const QSqlRecord &r : items) {
        const QString code = r.value("CtlName").toString();
        SCOPED_TRACE(str(kind + u' ' + code));
        // A row whose code the catalogue lacks would be deleted by the maintenance clean-up.
        EXPECT_EQ(count(QStringLiteral("select count(*) from NameDict where CheckTypeName=? and CtlName=?"),
                        {kind, code}),
                  1);
        const int x = r.value("CtlX").toInt(), y = r.value("CtlY").toInt();
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_GT(r.value("CtlW").toInt(), 0);
        EXPECT_GT(r.value("CtlH").toInt(), 0);
        EXPECT_LE(x + r.value("CtlW").toInt(), pw);
        EXPECT_LE(y + r.value("CtlH").toInt(), ph);
        const int sx = r.value("SrcX").toInt(), sy = r.value("SrcY").toInt();
        EXPECT_GE(sx, 0);
        EXPECT_GE(sy, 0);
        EXPECT_GE(r.value("SrcW").toInt(), 5);
        EXPECT_GE(r.value("SrcH").toInt(), 5);
        EXPECT_LE(sx + r.value("SrcW").toInt(), tw);
        EXPECT_LE(sy + r.value("SrcH").toInt(), th);
        EXPECT_EQ(r.value("NeedPrint").toInt(), r.value("NeedShow").toInt());
        // The print engine needs whole numbers here, or the item fails to print.
        const QString pitch = r.value("FitParam").toString(), wrap = r.value("BreakNum").toString();
        if (!pitch.isEmpty()) {
            EXPECT_GT(pitch.toInt(), 0) << str(pitch);
        }
        if (!wrap.isEmpty()) {
            EXPECT_GT(wrap.toInt(), 0) << str(wrap);
        }
    }
}

TEST_P(DefaultTemplate, FreeTickBoxesMatchTheCaptionsAndOptionsAreTemplateRows)
{
    const QString kind = QString::fromUtf8(GetParam().kind);
    const auto t = db().records(QStringLiteral("select * from CKTypeTable where TypeFirstName=?"), {kind}).first();
    const int id = t.value("CheckTypeID").toInt();
    const QString captions = t.value("CheckBoxs").toString();
    const int n = captions.isEmpty() ? 0 : int(captions.split(u',').size());
    // Box N of the captions is the item DEFCHECKN: those are shown, the others hidden.
    for (const auto &r :
         db().records(QStringLiteral("select CtlName,NeedShow from ckControl where CheckTypeID=? and CtlName like 'DEFCHECK%'"),
                      {id})) {
        const int index = r.value(0).toString().mid(8).toInt();
        EXPECT_EQ(r.value(1).toInt(), index < n ? 1 : 0) << str(r.value(0).toString());
    }

    const auto options = db().records(QStringLiteral("select DMName,DMValue from DMTable where CheckTypeID=?"), {id});
    EXPECT_FALSE(options.isEmpty());
    for (const auto &o : options) {
        EXPECT_TRUE(o.value(0).toString().startsWith(QStringLiteral("cfg"))) << str(o.value(0).toString());
        if (o.value(0).toString() == QStringLiteral("cfgDefaultMoney")) {
            EXPECT_EQ(count(QStringLiteral("select count(*) from coins where 币种=?"), {o.value(1)}), 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DefaultTemplate, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase> &info) { return std::string(info.param.code); });

// The currency mark is moved left by whole cells of the distance between 千 and 百, so the eleven
// digit boxes of every kind that has them must follow each other at exactly that distance.
TEST_F(Shipped, DigitBoxesAreEvenlySpaced)
{
    for (const char *kind : {"支票", "进账单", "电汇单", "缴款单", "承兑汇票", "定制单"}) {
        const int id = db().scalar(QStringLiteral("select CheckTypeID from CKTypeTable where TypeFirstName=?"),
                                   {QString::fromUtf8(kind)})
                           .value_or(0)
                           .toInt();
        QList<int> xs;
        for (const char *code : {"ZDYY", "ZDQW", "ZDBW", "ZDSW", "ZDWY", "ZDQY", "ZDBY", "ZDSY", "ZDY", "ZDJ", "ZDF"}) {
            const auto x = db().scalar(QStringLiteral("select CtlX from ckControl where CheckTypeID=? and CtlName=?"),
                                       {id, QString::fromUtf8(code)});
            ASSERT_TRUE(x.has_value()) << kind << " " << code;
            xs << x->toInt();
        }
        const int cell = xs[6] - xs[5];
        EXPECT_GE(cell, 30) << kind;
        for (int i = 1; i < xs.size(); ++i)
            EXPECT_NEAR(xs[i] - xs[i - 1], cell, 1) << kind << " " << i;
    }
}

TEST_F(Shipped, CatalogueCoversTheEightKindsWithUpperCaseUniqueCodes)
{
    QStringList kinds = column(QStringLiteral("select distinct CheckTypeName from NameDict"));
    QStringList expected = content::billKinds();
    kinds.sort();
    expected.sort();
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(count(QStringLiteral("select count(*) from NameDict where CtlName<>upper(CtlName) collate binary")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from (select 1 from NameDict group by CheckTypeName,CtlName "
                                   "having count(*)>1)")),
              0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from NameDict where CtlType not in ('TEXT','CHECKBOX','SHAPE')")), 0);
    // The free tick boxes are tick boxes, as the migration would make them; shapes never print.
    EXPECT_EQ(count(QStringLiteral("select count(*) from NameDict where CtlName like 'DEFCHECK%' and CtlType<>'CHECKBOX'")),
              0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from NameDict where CtlType='SHAPE' and PrintItem<>0")), 0);
}

// The item codes the bill forms, the waybill form and the batch lists read or print.
TEST_F(Shipped, CatalogueHoldsEveryCodeTheFormsUse)
{
    const QStringList bank = {"zdNian", "zdYue", "zdRi", "zdNianYueRi", "SelDate", "zdJEDX", "zdJEXX", "zdYY", "zdQW",
                              "zdBW", "zdSW", "zdWY", "zdQY", "zdBY", "zdSY", "zdY", "zdJ", "zdF", "zdPJBH", "zdRemark",
                              "zdDef1", "zdDef2", "zdDef3", "zdDef4", "zdDef5", "DEFCHECK0", "DEFCHECK5"};
    const std::pair<const char *, QStringList> cases[] = {
        {"支票", bank + QStringList{"cgNian", "cgYue", "cgRi", "zdInComp", "cgInComp", "cgJEXX", "zdYT", "cgYT",
                                    "zdOutComp", "zdOutBank", "zdOutBankAcct", "zdZFMM", "shpHKR", "shpskr"}},
        {"进账单", bank + QStringList{"zdInComp", "zdInBank", "zdInBankAcct", "zdOutComp", "zdOutBank", "zdOutBankAcct",
                                      "zdPJZS", "zdPJZL", "zdPJHM", "cgOutComp", "cgInBankAcct", "cgPJHM", "cgYY",
                                      "cgF", "cgJEXX", "cgNian", "shpHKR", "shpskr"}},
        {"电汇单", bank + QStringList{"zdYT", "zdInComp", "zdInBank", "zdInBankAcct", "zdInProv", "zdInCity",
                                      "zdOutComp", "zdOutBank", "zdOutBankAcct", "zdOutProv", "zdOutCity", "cgOutCity",
                                      "cgInProv", "cgNianYueRi", "shpHKR", "shpskr"}},
        {"缴款单", bank + QStringList{"zdYT", "zdInContactor", "zdInComp", "zdInBank", "zdInBankAcct", "shpskr"}},
        {"承兑汇票", bank + QStringList{"zdCDXYBH", "zdTimeOutDate", "zdInComp", "zdInBank", "zdInBankAcct", "zdOutComp",
                                        "zdOutBankAcct", "zdOutBank", "zdOutBankNO", "zdOutBankAddr", "shpHKR", "shpskr"}},
        {"境外汇款申请书",
         {"zdNianYueRi", "SelDate", "zdPJBH", "XIANHJE", "GOUHJE", "QITAJE", "TOTALJEXX", "TOTALJEDX", "XianHACCT",
          "GouHACCT", "QitaACCT", "OuterComp", "OUTERCOMPADDR", "InnerComp", "InnerAddr", "InnerBank", "InnerBankAcct",
          "InnerBankAddr", "INNERCOUNTRY", "INNERCOUNTRYCODE", "INNERAGENTBANKAcct", "INNERAGENTBANK",
          "INNERAGENTBANKAddr", "HuiKRRemark", "DUIGIDENTITY", "DUISIDENTITY", "ZUICZYDATE", "JIAOYCODE1", "JIAOYCODE2",
          "JIAOYJE1", "JIAOYJE2", "JIAOYREMARK1", "JIAOYREMARK2", "BGDNO", "BGDJE", "BGDHZJE", "HETNO", "FAPNO",
          "WAIHJPJBANO", "BGDJYDWDM", "SHENQRNAME", "OUTERPHONE", "SelOutComp", "SelInComp", "zdDef1", "DEFCHECK0"}},
        {"定制单", bank + QStringList{"zdYT", "zdInComp", "zdOutCity", "zdThirdComp", "zdThirdBank", "zdThirdBankAcct",
                                      "zdThirdProv", "zdThirdCity", "zdDef6", "zdDef20", "zdDXYY", "zdDXQW", "zdDXBW",
                                      "zdDXSW", "zdDXWY", "zdDXQY", "zdDXBY", "zdDXSY", "zdDXY", "zdDXJ", "zdDXF"}},
        {"快递单",
         {"zdHKR", "zdHkrDZ", "edtCountryFrom", "cbFromSite", "zdHKRS", "zdHKRXS", "edtFJRTown", "zdHKRLXR", "zdhkrDH",
          "hkrHandset", "zdHKRYB", "SelDate", "zdNian", "zdYue", "zdRi", "zdTime", "zdSKR", "zdSkrDZ", "cbDestSite",
          "edtCountryDest", "zdSKRS", "zdSKRXS", "edtSJRTown", "zdSKRLXR", "zdskrDH", "skrHandset", "zdSKRYB", "zdWPNR",
          "edtAmount", "edtWeight", "edtMoney", "zdUserCode", "zdPJBH", "zdBz", "zdJEDX1", "zdDef1", "zdDef2", "zdSign",
          "zdTxt1", "zdTxt2", "DEFCHECK0", "DEFCHECK12", "shpHKR", "shpskr"}},
    };
    for (const auto &[kind, codes] : cases)
        for (const QString &code : codes)
            EXPECT_EQ(count(QStringLiteral("select count(*) from NameDict where CheckTypeName=? and CtlName=?"),
                            {QString::fromUtf8(kind), code}),
                      1)
                << kind << " " << str(code);
    // The date picker and the pickers are laid out, never printed.
    EXPECT_EQ(count(QStringLiteral("select count(*) from NameDict where CtlName='SELDATE' and PrintItem<>0")), 0);
}

// The waybill rows the migration adds to older databases are already there, unchanged, so the
// migration has nothing to add to a new database.
TEST_F(Shipped, WaybillRowsOfTheMigrationAreInPlace)
{
    struct Row {
        const char *label;
        int order;
        const char *code;
    };
    const Row rows[] = {{"体积", 357, "zdTiJi"},         {"代收金额", 357, "zdDaisJE"}, {"手续费", 358, "zdShouxuFee"},
                        {"保价金额", 359, "zdBJJE"},     {"保价费", 360, "zdBJFee"},    {"运费", 361, "zdYunFee"},
                        {"寄方编码", 29, "zdJFKHBM"},    {"加急费", 362, "zdJiaJiFee"}, {"包装费", 363, "zdBaoZFee"},
                        {"送货费", 364, "zdSongHFee"},   {"其他费", 365, "zdQiTaFee"},  {"金额大写1", 366, "zdJEDX1"},
                        {"勾选0", 409, "DEFCHECK0"},     {"勾选12", 421, "DEFCHECK12"}, {"自定义3", 470, "zdDef3"},
                        {"自定义4", 471, "zdDef4"},      {"自定义5", 472, "zdDef5"}};
    for (const Row &r : rows) {
        const auto rec = db().records(
            QStringLiteral("select CtlLabel,ShowOrd,PrintItem from NameDict where CheckTypeName='快递单' and CtlName=?"),
            {QString::fromUtf8(r.code).toUpper()});
        ASSERT_EQ(rec.size(), 1) << r.code;
        EXPECT_EQ(rec.first().value(0).toString(), QString::fromUtf8(r.label));
        EXPECT_EQ(rec.first().value(1).toInt(), r.order);
        EXPECT_EQ(rec.first().value(2).toInt(), 1);
    }
}

TEST_F(Shipped, CurrenciesListRenminbiFirstWithShortCodes)
{
    const auto rows = db().records(QStringLiteral("select 币种,缩写 from coins order by 顺序 desc"));
    ASSERT_GE(rows.size(), 8);
    EXPECT_EQ(rows.first().value(0).toString(), QStringLiteral("人民币"));
    EXPECT_EQ(rows.first().value(1).toString(), QStringLiteral("￥"));
    EXPECT_EQ(column(QStringLiteral("select distinct 币种 from coins")).first(), QStringLiteral("人民币"));
    QSet<QString> codes;
    for (const auto &r : rows) {
        EXPECT_LE(r.value(0).toString().size(), 8);
        EXPECT_LE(r.value(1).toString().size(), 3);
        codes.insert(r.value(1).toString());
    }
    EXPECT_EQ(codes.size(), rows.size());
    for (const char *iso : {"USD", "EUR", "JPY", "HKD", "GBP"})
        EXPECT_TRUE(codes.contains(QString::fromUtf8(iso))) << iso;
}

TEST_F(Shipped, ProvinceCodesCoverThe34DivisionsWithTheirCities)
{
    EXPECT_EQ(count(QStringLiteral("select count(distinct 一级代码) from DMTable2 where 类型='省市'")), 34);
    EXPECT_EQ(count(QStringLiteral("select count(*) from DMTable2 where 类型='省市' and (trim(一级代码)='' or "
                                   "trim(二级代码)='' or 二级代码 in ('市辖区','县','省直辖县级行政区划'))")),
              0);
    const std::pair<const char *, const char *> pairs[] = {
        {"广东省", "深圳市"}, {"北京市", "朝阳区"},           {"重庆市", "万州区"},  {"湖北省", "仙桃市"},
        {"新疆维吾尔自治区", "乌鲁木齐市"}, {"内蒙古自治区", "锡林郭勒盟"}, {"香港特别行政区", "九龙"},
        {"澳门特别行政区", "澳门半岛"}, {"台湾省", "台北市"}};
    for (const auto &[province, city] : pairs)
        EXPECT_EQ(count(QStringLiteral("select count(*) from DMTable2 where 类型='省市' and 一级代码=? and 二级代码=?"),
                        {QString::fromUtf8(province), QString::fromUtf8(city)}),
                  1)
            << province << " " << city;
    EXPECT_EQ(count(QStringLiteral("select count(*) from DMTable2 where 类型='省市' and 一级代码='广东省'")), 21);
}

TEST_F(Shipped, SubstitutionRowsNeverSearchForAnEmptyText)
{
    EXPECT_GT(count(QStringLiteral("select count(*) from DMTable2 where 类型='其他字符'")), 0);
    // Replacing an empty text would put the replacement between every two characters.
    EXPECT_EQ(count(QStringLiteral("select count(*) from DMTable2 where 类型='其他字符' and ifnull(一级代码,'')=''")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from DMTable2 where 类型='其他字符' and 一级代码=二级代码")), 0);
}

TEST_F(Shipped, SharedDictionariesOfferReadyValues)
{
    const QStringList purposes = column(QStringLiteral("select DMValue from DMTable where DMName='用途' and CheckTypeID=0"));
    EXPECT_TRUE(purposes.contains(QStringLiteral("货款")));
    EXPECT_TRUE(purposes.contains(QStringLiteral("劳务费")));
    for (const char *name : {"票据种类", "物品内容", "备注", "国家"})
        EXPECT_GT(count(QStringLiteral("select count(*) from DMTable where DMName=? and CheckTypeID=0"),
                        {QString::fromUtf8(name)}),
                  0)
            << name;
    EXPECT_EQ(count(QStringLiteral("select count(*) from DMTable where CheckTypeID=0 and DMName like 'cfg%'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from (select 1 from DMTable group by DMName,DMValue,CheckTypeID "
                                   "having count(*)>1)")),
              0);
}

TEST_F(Shipped, FirstUserHasNoPasswordAndTheDatabaseIsCurrent)
{
    const auto users = db().records(QStringLiteral("select UserName,Passwd,RoleName from UserTable"));
    ASSERT_EQ(users.size(), 1);
    EXPECT_FALSE(users.first().value(0).toString().isEmpty());
    EXPECT_EQ(users.first().value(1).toString(), QString());
    EXPECT_FALSE(users.first().value(2).toString().isEmpty());
    EXPECT_EQ(home().ctx().getConfigByname(Option::Version), versionString(2));
}

TEST_F(Shipped, SampleDatabaseIsAnEmptyPackageModel)
{
    Database sample(QStringLiteral("sample-check"));
    ASSERT_TRUE(sample.open(home().ctx().paths().sampleDatabaseFile()));
    EXPECT_EQ(sample.countRows(QStringLiteral("_CKTypeTable")).value_or(-1), 0);
    EXPECT_EQ(sample.countRows(QStringLiteral("_ckControl")).value_or(-1), 0);
    const auto version = sample.scalar(QStringLiteral("select DMValue from _Config where DMName='version'"));
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->toString(), versionString(2));
}

TEST_F(Shipped, PicturesAreCopiedIntoImageAndStayWritable)
{
    const QString dir = home().ctx().paths().imageDir();
    for (const QString &name : content::shippedPictures()) {
        const QFileInfo info(dir + name);
        EXPECT_TRUE(info.exists()) << str(name);
        EXPECT_TRUE(info.permissions() & QFileDevice::WriteOwner) << str(name);
    }
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("dhd_default.jpg")));
    EXPECT_EQ(QImageReader(dir + QStringLiteral("Sys_boot.jpg")).size(), QSize(370, 249));
    EXPECT_TRUE(QImageReader(dir + QStringLiteral("sys_bg.jpg")).canRead());
}

TEST(ShippedFirstStart, KeepsAPictureTheFolderAlreadyHas)
{
    QTemporaryDir dir;
    const AppPaths paths = AppPaths::at(dir.path());
    ASSERT_TRUE(QDir().mkpath(paths.imageDir()));
    QFile own(paths.imageDir() + QStringLiteral("zp_default.jpg"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("the clerk's own picture");
    own.close();

    ScriptedAnswerer answers;
    {
        AppContext ctx(paths, &answers);
        QString err;
        ASSERT_TRUE(ctx.open(&err)) << str(err);
        // A second start over the same folder adds nothing twice.
        const qint64 items = ctx.db().countRows(QStringLiteral("ckControl")).value_or(-1);
        ctx.close();
        AppContext again(paths, &answers);
        ASSERT_TRUE(again.open(&err)) << str(err);
        EXPECT_EQ(again.db().countRows(QStringLiteral("ckControl")).value_or(-2), items);
    }
    QFile check(paths.imageDir() + QStringLiteral("zp_default.jpg"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("the clerk's own picture"));
}

} // namespace
