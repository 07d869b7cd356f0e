/*
 * Picks a template for a bill kind and builds a fresh bill document for it outside any form.
 * chooseTemplate resolves an id and a name through the template catalogue. Both builders attach
 * the kind's rules, open the template's cache file, and hold a Loading guard on the document while
 * setting it up. They set the template, mark each item shown or hidden from the cache, read the
 * remembered options, and set the issue date to today.
 */
#include "BatchDocuments.h"

#include "bills/BillDocument.h"
#include "bills/TemplateCatalogue.h"
#include "bills/forms/BankBillDocument.h"
#include "bills/forms/BankBillKind.h"
#include "core/AppContext.h"
#include "core/IniFile.h"
#include "core/Lookups.h"
#include "express/waybill/WaybillDocument.h"

namespace quillet {

namespace {

// An item is shown only when a cache exists and its "viewv" section holds a nonzero "<code>.v"; a
// missing key reads as 0 and hides the item.
bool cacheShows(const IniFile *cache, const QString &code)
{
    return cache && cache->intValue(QStringLiteral("viewv"), code + QStringLiteral(".v"), 0) != 0;
}

} // namespace

// When no template is found, the id is turned into 0, the error is set and the name stays empty;
// the name is looked up only for a found id.
TemplateChoice chooseTemplate(AppContext &ctx, const QString &kind, const QString &name)
{
    TemplateCatalogue catalogue(ctx);
    TemplateChoice choice;
    if (!name.trimmed().isEmpty()) {
        choice.id = catalogue.loadCheckTypeIDByFirstAndLastName(kind, name.trimmed());
        if (choice.id <= 0)
            choice.error = QStringLiteral("unknown template of ") + kind + QStringLiteral(": ") + name;
    } else {
        choice.id = catalogue.loadDefaultCheckTypeId(kind);
        if (choice.id <= 0)
            choice.error = QStringLiteral("no enabled template of ") + kind;
    }
    if (choice.id > 0)
        choice.name = catalogue.loadCheckTypeLastNameByID(choice.id);
    else
        choice.id = 0;
    return choice;
}

std::unique_ptr<BillDocument> makeWaybillDocument(AppContext &ctx, int templateId, const QString &templateName)
{
    auto doc = std::make_unique<BillDocument>(kWaybillKind);
    WaybillRules::attach(*doc);
    TemplateCatalogue catalogue(ctx);
    const std::unique_ptr<IniFile> cache = catalogue.OpenCheckInif(templateId);
    const auto option = [&](const QString &name) { return TemplateCatalogue::getInifCheckConfigByName(cache.get(), name); };
    const BillDocument::Loading loading(*doc);
    doc->setTemplate(templateId, templateName);
    // Every code whose visibility the cache can set: the date boxes, every waybill column, and the
    // six free tick codes 0 to 5.
    QStringList codes = waybillDateBoxes();
    for (const WaybillColumn &c : waybillColumns())
        codes << c.code;
    for (int n = 0; n < 6; ++n)
        codes << BillDocument::freeTickCode(n);
    for (const QString &code : codes)
        doc->setTemplateShown(code, cacheShows(cache.get(), code));
    // The first two options are on only for "1"; WantPrintDate is on unless the value is "0", so
    // an empty or missing value turns it on.
    doc->setOption(WaybillOption::DestSiteIsCity, option(WaybillOption::DestSiteIsCity) == u"1");
    doc->setOption(WaybillOption::Handset2Phone, option(WaybillOption::Handset2Phone) == u"1");
    doc->setOption(WaybillOption::WantPrintDate, option(WaybillOption::WantPrintDate) != u"0");
    // Any value that is not a known amount format, an empty one included, falls back to the plain
    // format.
    QString format = option(WaybillBox::AmountFormat);
    if (!waybillAmountFormats().contains(format))
        format = kPlainAmountFormat;
    doc->setValue(WaybillBox::AmountFormat, format);
    doc->setIssueDate(QDate::currentDate());
    fillWaybillParty(*doc, true, ctx.DefaultIssuer.value_or(TPerson{}));
    return doc;
}

std::unique_ptr<BillDocument> makeDraftDocument(AppContext &ctx, int templateId, const QString &templateName)
{
    const BankBillKind &kind = acceptanceDraftKind();
    auto doc = std::make_unique<BillDocument>(kind.kind);
    attachBankRules(kind, *doc);
    TemplateCatalogue catalogue(ctx);
    const std::unique_ptr<IniFile> cache = catalogue.OpenCheckInif(templateId);
    const BillDocument::Loading loading(*doc);
    doc->setTemplate(templateId, templateName);
    for (const BillControlDef &c : kind.controls)
        doc->setTemplateShown(c.code, cacheShows(cache.get(), c.code));
    // Options that are not remembered are left as the document sets them. TickedOnlyForOne options
    // turn on only for "1"; the others turn on for anything but "0".
    for (const BillOptionDef &option : kind.options) {
        if (option.remember == OptionRemember::No)
            continue;
        const QString value = TemplateCatalogue::getInifCheckConfigByName(cache.get(), option.name);
        doc->setOption(option.name, option.remember == OptionRemember::TickedOnlyForOne ? value == u"1" : value != u"0");
    }
    // An empty cfgDefaultMoney value means 人民币; the currency code is then looked up by that name.
    QString money = TemplateCatalogue::getInifCheckConfigByName(cache.get(), QStringLiteral("cfgDefaultMoney"));
    if (money.isEmpty())
        money = QStringLiteral("人民币");
    doc->setMoney(money, getMoneyCodeByName(ctx.db(), money));
    doc->setIssueDate(QDate::currentDate());
    return doc;
}

} // namespace quillet
