#include "note/frmMain.h"
#include "platform/Dialogs.h"
#include "platform/SingleInstance.h"
#include "shapes/clsVorm.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Notavo"));
    QApplication::setOrganizationName(QStringLiteral("Notavo"));
    QApplication::setApplicationVersion(QStringLiteral(NOTAVO_VERSION));
    // The note lives on in the tray when its window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance;
    if (!instance.acquire()) {
        Dialogs::message(nullptr, QStringLiteral("Application is already running"));
        return 0;
    }

    clsVorm::setErrorReporter([](const QString &text) { Dialogs::message(nullptr, text); });

    frmMain note;
    note.Load();
    note.show();
    return app.exec();
}
