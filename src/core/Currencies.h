#pragma once
// Adding, deleting and changing currencies (the coins table), with the checks and messages
// of the currency window.

#include <QString>
#include <QStringList>

namespace quillet {

class AppContext;

struct Currency {
    QString name; // 币种
    QString code; // 缩写
};

class CurrencyBook {
public:
    explicit CurrencyBook(AppContext &ctx) : m_ctx(ctx) {}

    // In descending order of 顺序.
    QList<Currency> load();

    enum class Field { None, Name, Code };
    // Each shows its message through the context's answerer; false when nothing changed.
    // `focus` tells which entry field the window should focus after a refusal.
    bool add(const QString &name, const QString &code, Field *focus = nullptr);
    bool remove(const QString &selectedName);
    // Changes the code of the selected currency; the name may not change.
    bool change(const QString &selectedName, const QString &typedName, const QString &code);

private:
    AppContext &m_ctx;
};

} // namespace quillet
