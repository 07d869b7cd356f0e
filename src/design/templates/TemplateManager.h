#pragma once
// Template management without windows: the list's statement, which commands each page allows,
// and the operations that change a template's standing (default, common, hidden), clone,
// rename and delete it. Each operation that writes several rows is one transaction. Messages
// and questions go through the context's answerer, as the window shows them.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace quillet {

class AppContext;

namespace TemplatePage {
enum Page { All = 0, Common = 1, Defaults = 2, Hidden = 3 };
}

// Page captions, in page order.
QStringList templatePageCaptions();
// The kind filter's first entry: no kind condition.
inline const QString kAllTemplateKinds = QStringLiteral("所有模板种类");

struct PageCommands {
    bool makeDefault = false, makeCommon = false, hide = false, show = false, removeCommon = false, remove = false;
};
PageCommands commandsOfPage(int page);

struct ListStatement {
    QString sql;
    QVariantList values;
};
// The list for a page, a kind ("所有模板种类" or empty: all kinds) and a key (upper-cased).
ListStatement templateListStatement(int page, const QString &kind, const QString &key);

// Trims the name and removes ( ) （ ） ' % * ? and spaces.
QString cleanTemplateName(const QString &text);
inline const QString kInvalidNameMessage = QStringLiteral("输入了无效的字符(引号\\?\\*\\(\\)\\%)!");

class TemplateManager {
public:
    explicit TemplateManager(AppContext &ctx) : m_ctx(ctx) {}

    // Makes the template the default of its kind (also in use and common). False after a
    // message when it failed.
    bool makeDefault(int id);
    // Number made common; -1 after "模板设置失败,中止！~".
    int makeCommon(const QList<int> &ids);
    // Default templates are skipped with a message; the number removed, -1 on failure.
    int removeCommon(const QList<int> &ids);
    // Hidden / back in use; the number changed, -1 on failure.
    int hide(const QList<int> &ids);
    int show(const QList<int> &ids);
    // Asks, then deletes the templates (each in one transaction) and their unused pictures;
    // the number deleted, -1 on failure.
    int remove(const QList<int> &ids);
    // Asks for the new name; the new id, 0 when nothing was made.
    int clone(int id);
    // Asks for the new name; true when renamed.
    bool rename(int id);

    // The kind of a template (TypeFirstName); empty when none.
    QString kindOf(int id);
    // Kinds for the filter: the distinct kinds of the item catalogue.
    QStringList filterKinds(QString *error = nullptr);

private:
    int setFlags(const QList<int> &ids, const QString &sql, const QString &failMessage);
    AppContext &m_ctx;
};

} // namespace quillet
