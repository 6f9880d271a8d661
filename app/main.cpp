#include "app/Commands.h"
#include "app/DisplayCheck.h"
#include "app/NoteService.h"
#include "app/SessionBus.h"
#include "app/StartOptions.h"
#include "app/StoreFollower.h"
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
        std::cerr << StartOptions::usageText(options.problem) << std::flush;
        return 2;
    case StartOptions::Action::Command:
    case StartOptions::Action::Run:
        break;
    }

    // One note per settings file: a second one would write its list over the first's.
    SingleInstance instance;
    bool locked = false;
    if (options.action == StartOptions::Action::Command) {
        // Answered without a display; only --show and --toggle with no note
        // running go on to start one.
        Commands::Outcome outcome;
        {
            QCoreApplication commandLine(argc, argv);
            outcome = Commands::run(options, instance);
        }
        if (!outcome.startNote)
            return outcome.status;
        locked = true;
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

    if (!locked && !instance.acquire(SettingsStore::fileName())) {
        Dialogs::message(nullptr, QStringLiteral("Application is already running"));
        return 0;
    }

    clsVorm::setErrorReporter([](const QString &text) { Dialogs::message(nullptr, text); });

    frmMain note;
    note.Load();
    note.show();
    Assets::dropPreloaded();
    // Once the note is on its way to the screen: its place on the session bus
    // and the watch on its settings file.
    std::unique_ptr<QObject> service;
    std::unique_ptr<QObject> follower;
    QMetaObject::invokeMethod(
        &note,
        [&] {
            service = NoteService::start(note);
            follower = StoreFollower::start([&note] { note.followStore(); });
        },
        Qt::QueuedConnection);
    return app.exec();
}
