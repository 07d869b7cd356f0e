#include "PersonsUiFixture.h"

#include "core/ui/DbGrid.h"
#include "express/persons/DAOPerson.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace quillet::test {

TPerson party(const QString &name, const QString &kind, const QString &province, const QString &address,
              const QString &group)
{
    TPerson p;
    p.Name = name;
    p.AcountType = kind;
    p.Province = province;
    p.Address = address;
    p.Group = group;
    return p;
}

Book::Book()
{
    home.db().exec(QStringLiteral("delete from CKPersonalInfoTable"));
}

int Book::add(TPerson p)
{
    QString error;
    EXPECT_TRUE(savePerson(home.db(), p, &error)) << error.toStdString();
    return p.ID;
}

int Book::count(const QString &where)
{
    return home.db().scalar(QStringLiteral("select count(*) from CKPersonalInfoTable where ") + where)->toInt();
}

TPerson Book::stored(int id)
{
    TPerson p;
    p.ID = id;
    EXPECT_EQ(loadPersonByID(home.db(), p), 1);
    return p;
}

QStringList names(const DbGrid *grid)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->value(r, QStringLiteral("全称")).toString();
    return out;
}

int rowOf(const DbGrid *grid, const QString &name)
{
    return int(names(grid).indexOf(name));
}

void whenModal(const std::function<void(QWidget *)> &body)
{
    QTimer::singleShot(0, [body] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w) {
            ADD_FAILURE() << "no modal window was shown";
            return;
        }
        body(w);
        if (w->isVisible()) // never leave a test waiting on a window
            w->close();
    });
}

} // namespace quillet::test
