#include "app/DisplayCheck.h"
#include "app/SessionBus.h"
#include "app/StartOptions.h"
#include "assets/Assets.h"
#include "note/frmMain.h"
#include "platform/Dialogs.h"
#include "platform/SingleInstance.h"
#include "settings/SettingsStore.h"
#include "shapes/clsVorm.h"

#include <QApplication>

#include <iostream>

int main(int argc, char *argv[])
{
    // Answered before the application object exists: no display is needed,
    // and the settings and the instance lock stay untouched.
    const StartOptions::Decision options = StartOptions::parse(argc, argv);
    switch (options.action) {
    case StartOptions::Action::Help:
        std::cout << StartOptions::helpText() << std::flush;
        return 0;
    case StartOptions::Action::Version:
        std::cout << StartOptions::versionText() << std::flush;
        return 0;
    case StartOptions::Action::Usage:
        std::cerr << StartOptions::usageText(options.badOption) << std::flush;
        return 2;
    case StartOptions::Action::Run:
        break;
    }
    StartOptions::preferX11OnWayland();
    if (const std::string problem = DisplayCheck::problemBeforeStart(argc, argv); !problem.empty()) {
        std::cerr << problem << std::endl;
        return 1;
    }
    // Decoded on a worker while the toolkit connects to the display.
    Assets::preload(frmMain::pictureFiles());

    DisplayCheck::Guard displayGuard(argc, argv);
    QApplication app(argc, argv);
    displayGuard.done();
    QApplication::setApplicationName(QStringLiteral("Notavo"));
    QApplication::setOrganizationName(QStringLiteral("Notavo"));
    QApplication::setApplicationVersion(QStringLiteral(NOTAVO_VERSION));
    // The note lives on in the tray when its window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    const SessionBusWarmUp sessionBus;

    // One note per settings file: a second one would write its list over the first's.
    SingleInstance instance;
    if (!instance.acquire(SettingsStore::fileName())) {
        Dialogs::message(nullptr, QStringLiteral("Application is already running"));
        return 0;
    }

    clsVorm::setErrorReporter([](const QString &text) { Dialogs::message(nullptr, text); });

    frmMain note;
    note.Load();
    note.show();
    Assets::dropPreloaded();
    return app.exec();
}
