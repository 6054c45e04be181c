/*
 * Loads one Qt catalogue per name and hands it to the application, and deletes the translator when
 * nothing loads.
 */
#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The program's own translations are compiled into it; Qt's come with Qt.
void install(const QString &name, const QString &folder)
{
    QCoreApplication *application = QCoreApplication::instance();
    auto *translator = new QTranslator(application);
    if (translator->load(QLocale(), name, QStringLiteral("_"), folder))
        application->installTranslator(translator);
    else
        delete translator;
}

} // namespace

void installTranslations()
{
    // Qt searches the translator installed last first, so the program's own text wins over Qt's.
    install(QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    install(QStringLiteral("mavle"), QStringLiteral(":/translations"));
}
