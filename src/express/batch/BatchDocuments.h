#pragma once
// A bill document laid out for a template without a form: the template's items shown or
// hidden as its cache file says, its options ticked as the form ticks them, today's date and
// (for a waybill) the default issuer as sender. The command-line batch and the tests start
// their runs from it; the windows use the form's own document instead.

#include <QString>

#include <memory>

namespace quillet {

class AppContext;
class BillDocument;

struct TemplateChoice {
    int id = 0;
    QString name;
    QString error; // set when there is no such template
};
// The named template of the kind, or its default one when the name is empty.
TemplateChoice chooseTemplate(AppContext &ctx, const QString &kind, const QString &name);

// A waybill document (with the waybill's rules) for the template.
std::unique_ptr<BillDocument> makeWaybillDocument(AppContext &ctx, int templateId, const QString &templateName);
// An acceptance-draft document (with the kind's rules) for the template, in its default currency.
std::unique_ptr<BillDocument> makeDraftDocument(AppContext &ctx, int templateId, const QString &templateName);

} // namespace quillet
