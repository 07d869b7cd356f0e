#pragma once
// Package fixtures and helpers for the template tests: the Jet packages made by the Windows
// program, small templates added to a program folder, and snapshots of the template tables.

#include "support/TestSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quillet::test {

// A fixture file of tests/templates/fixtures.
QString packageFixture(const QString &name);
// A small valid JPEG picture (w × h, one colour).
QByteArray smallJpeg(int w = 40, int h = 20, Qt::GlobalColor colour = Qt::red);

// Adds a template row (and `items` items, and its picture file when `picture` is not empty)
// to the program folder's database. Returns the id.
int addTemplate(TempHome &home, int id, const QString &kind, const QString &name, const QString &picture,
                int items = 2, const QString &isDefault = QStringLiteral("0"),
                const QString &visible = QStringLiteral("启用"));
// Every row of the template tables, as text, in a fixed order.
QString templateTables(TempHome &home);
// Every file below the folder, relative paths with their sizes and a digest.
QStringList filesBelow(const QString &dir);
// Empties the template tables of the program folder.
void clearTemplates(TempHome &home);

} // namespace quillet::test
