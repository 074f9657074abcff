#include "core/document/Recovery.h"
#include "ui/app/Startup.h"
#include "ui/app/unVedaz.h"
#include "ui/widgets/Desktop.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/WindowItems.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ranveko-spech"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    Icons::useInstalledTheme();
    // The interface is Russian whatever the system's language: the toolkit's
    // own dialogs and buttons too.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QTranslator qtbase;
    if (qtbase.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtbase);
    DialogPrompter prompter(TVedazFr::Title);
    SettingsStore store;
    SystemDesktop desktop;
    Startup startup(store, prompter, desktop);
    TVedazFr &main = startup.mainWindow();
    // the program ends with its main window, whatever else is still open
    QObject::connect(&main, &TVedazFr::closing, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    main.show();
    // a specification handed over by the file manager
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1)
        main.openFile(args.at(1));
    // after the file asked for, so that a restored specification is the one shown
    startup.startRecovery(RecoveryStore::defaultRoot());
    if (qEnvironmentVariableIsSet("RANVEKO_STARTUP_TIME")) {
        // how long until the shown main window is painted
        QTimer::singleShot(0, &app, [&clock] { std::fprintf(stderr, "startup_ms %lld\n", clock.elapsed()); });
    }
    const int rc = app.exec();
    startup.shutdown();
    return rc;
}
