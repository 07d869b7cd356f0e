#include "Currencies.h"

#include "AppContext.h"

namespace quillet {

namespace {
QString quoted(const QString &s)
{
    return u'"' + s + u'"';
}
} // namespace

QList<Currency> CurrencyBook::load()
{
    QList<Currency> out;
    for (const QSqlRecord &r : m_ctx.db().records(QStringLiteral("select 币种,缩写 from coins order by 顺序 desc, rowid")))
        out.push_back({r.value(0).toString(), r.value(1).toString()});
    return out;
}

bool CurrencyBook::add(const QString &rawName, const QString &rawCode, Field *focus)
{
    const QString name = rawName.trimmed();
    const QString code = rawCode.trimmed();
    if (focus)
        *focus = Field::None;
    if (name.isEmpty()) {
        m_ctx.alert(QStringLiteral("请填写要添加的币种名称！"), QStringLiteral("输入不完整"));
        if (focus)
            *focus = Field::Name;
        return false;
    }
    if (code.isEmpty()) {
        m_ctx.alert(QStringLiteral("请填写要添加的币种简码！"), QStringLiteral("输入不完整"));
        if (focus)
            *focus = Field::Code;
        return false;
    }
    for (const Currency &c : load()) {
        if (c.name == name) {
            m_ctx.alert(QStringLiteral("币种") + quoted(name) + QStringLiteral("已经存在！"), QStringLiteral("存在的币种"));
            return false;
        }
    }
    for (const Currency &c : load()) {
        if (c.code == code) {
            m_ctx.alert(QStringLiteral("币种简码") + quoted(code) + QStringLiteral("已经存在！"),
                        QStringLiteral("存在的币种简码"));
            return false;
        }
    }
    QString err;
    int rows = 0;
    if (!m_ctx.db().exec(QStringLiteral("insert into coins (币种,缩写,顺序) values(?,?,0)"), {name, code}, &err, &rows)
        || rows == 0) {
        m_ctx.alert(QStringLiteral("添加失败！") + err, QStringLiteral("失败"));
        return false;
    }
    m_ctx.alert(QStringLiteral("新币种添加成功！"), QStringLiteral("成功"));
    return true;
}

bool CurrencyBook::remove(const QString &selectedName)
{
    if (selectedName.isEmpty()) {
        m_ctx.alert(QStringLiteral("请先选中要删除的币种！"));
        return false;
    }
    QString err;
    int rows = 0;
    if (!m_ctx.db().exec(QStringLiteral("delete from coins where 币种=?"), {selectedName}, &err, &rows) || rows == 0) {
        m_ctx.alert(QStringLiteral("币种删除失败！") + err, QStringLiteral("失败"));
        return false;
    }
    m_ctx.alert(QStringLiteral("币种") + quoted(selectedName) + QStringLiteral("删除成功！"), QStringLiteral("成功"));
    return true;
}

bool CurrencyBook::change(const QString &selectedName, const QString &typedName, const QString &rawCode)
{
    const QString code = rawCode.trimmed();
    if (selectedName.isEmpty()) {
        m_ctx.alert(QStringLiteral("请先选中要修改的币种名称！"));
        return false;
    }
    if (typedName.trimmed() != selectedName) {
        m_ctx.alert(QStringLiteral("修改不能改变币种名称！"));
        return false;
    }
    if (code.isEmpty()) {
        m_ctx.alert(QStringLiteral("请输入新的币种简码！"));
        return false;
    }
    QString err;
    int rows = 0;
    if (!m_ctx.db().exec(QStringLiteral("update coins set 缩写=? where 币种=?"), {code, selectedName}, &err, &rows)
        || rows == 0) {
        m_ctx.alert(QStringLiteral("币种修改失败！") + err, QStringLiteral("失败"));
        return false;
    }
    m_ctx.alert(QStringLiteral("币种") + quoted(selectedName) + QStringLiteral("修改成功！"), QStringLiteral("成功"));
    return true;
}

} // namespace quillet
