/*
 * Starts the shape editor. It reads the command line, shows a frmRegionEditor window and, if a
 * file is named, opens it once the window is exposed or two seconds have passed, then runs the
 * event loop.
 */
#include "designer/frmRegionEditor.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <cstring>
#include <memory>

namespace {

// --help and --version print and leave; they must work without a display.
bool onlyPrints(int argc, char *argv[])
{
    // Every argument is checked, so "shape.dat --help" also counts as print-only.
    for (int i = 1; i < argc; ++i) {
        for (const char *option : {"-h", "--help", "-?", "--help-all", "-v", "--version"}) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("Notavo Shape Editor"));
    QCoreApplication::setOrganizationName(QStringLiteral("Notavo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(NOTAVO_VERSION));

    std::unique_ptr<QCoreApplication> app;
    // A QCoreApplication needs no display, unlike QApplication.
    if (onlyPrints(argc, argv))
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Draws the shapes of Notavo's note (its outline and its hot spots) over the note picture.\n"
        "Click the corners of a polygon with the left button; the line from the last corner follows the pointer.\n"
        "File > Save As... writes the corners as a shape file (\"2DPOLY\") that the note reads; File > Open reads "
        "one back."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A shape file to open at start."),
                                 QStringLiteral("[file]"));
    // For help or version options, process() prints and exits here, so the window below is only
    // ever built under a QApplication.
    parser.process(*app);

    frmRegionEditor editor;
    editor.show();
    const QStringList files = parser.positionalArguments();
    if (!files.isEmpty()) {
        // Wait until the window manager has placed the window, so a message
        // about the file appears over it, not in a corner of the screen.
        QElapsedTimer waited;
        waited.start();
        // Each round waits up to about 50 ms for events. After 2000 ms the file is opened even if
        // the window is still not exposed.
        while (!(editor.windowHandle() && editor.windowHandle()->isExposed()) && waited.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Only the first positional argument is opened; any others are ignored.
        editor.openAtStart(files.first());
    }
    return app->exec();
}
