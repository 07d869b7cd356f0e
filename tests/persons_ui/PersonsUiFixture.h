#pragma once
// An address book with a few parties, and helpers to drive its windows.

#include "core/TPerson.h"
#include "support/TestSupport.h"

#include <QStringList>

#include <functional>

class QWidget;

namespace quillet {
class DbGrid;
}

namespace quillet::test {

TPerson party(const QString &name, const QString &kind, const QString &province = {}, const QString &address = {},
              const QString &group = {});

struct Book {
    TempHome home;
    Book(); // a first start without the shipped parties
    int add(TPerson p);
    int count(const QString &where = QStringLiteral("1=1"));
    TPerson stored(int id);
};

// Names of the listed rows, in grid order.
QStringList names(const DbGrid *grid);
// The row of the party named so; -1 when it is not listed.
int rowOf(const DbGrid *grid, const QString &name);

// Runs `body` on the modal window that the next call opens, once it is shown.
void whenModal(const std::function<void(QWidget *)> &body);

} // namespace quillet::test
