/*
 * Looks for Qt's Chinese catalogue in two folders in turn, Qt's own translations path first and
 * then a "translations" folder beside the executable, and installs the first file found. The
 * translator is made a child of the application and given the catalogue's name, which is how a
 * later call finds it and returns at once.
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QString>
#include <QStringList>
#include <QTranslator>

namespace quillet {

namespace {
const QString kCatalogue = QStringLiteral("qtbase_zh_CN");
}

bool installChineseTranslations(QCoreApplication &app, QString *reason)
{
    // Installed once: a second call finds the translator already on the application.
    if (app.findChild<QTranslator *>(kCatalogue, Qt::FindDirectChildrenOnly))
        return true;
    // The order decides which copy is used when both exist. The first folder that holds the file
    // ends the search there, even if loading or installing that file then fails.
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    QStringList tried;
    for (const QString &folder : folders) {
        const QString file = QDir(folder).filePath(kCatalogue + QStringLiteral(".qm"));
        if (!QFileInfo::exists(file)) {
            tried << file;
            continue;
        }
        auto *translator = new QTranslator(&app);
        translator->setObjectName(kCatalogue);
        if (!translator->load(file)) {
            delete translator;
            if (reason)
                *reason = file + QStringLiteral(" could not be read");
            return false;
        }
        if (!QCoreApplication::installTranslator(translator)) {
            delete translator;
            if (reason)
                *reason = file + QStringLiteral(" could not be installed");
            return false;
        }
        return true;
    }
    if (reason)
        *reason = QStringLiteral("Qt's Chinese translation is missing (package qt6-translations-l10n): ")
                  + tried.join(QStringLiteral(", "));
    return false;
}

} // namespace quillet
