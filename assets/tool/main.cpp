// Draws every picture of the note, writes its shape files and synthesises its
// sounds, all from one description of the note, into a source tree:
//
//     notavo-asset-generator <source-root>
//
// writes assets/*.png, assets/icons/*.png, data/menuskin*.dat and data/*.wav.
// The output is committed; running the generator again reproduces it byte for
// byte.

#include "Icons.h"
#include "NoteGeometry.h"
#include "Pictures.h"
#include "Sounds.h"

#include "shapes/ShapeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace {

bool failed = false;

void report(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    failed = true;
}

void savePng(const QDir &root, const QString &path, const QImage &image)
{
    root.mkpath(QFileInfo(root.filePath(path)).path());
    // Fixed compression, no gamma or text chunks: the same bytes every run.
    QImageWriter writer(root.filePath(path), "png");
    writer.setQuality(0);
    if (!writer.write(image))
        report(QStringLiteral("cannot write %1: %2").arg(path, writer.errorString()));
}

void saveBytes(const QDir &root, const QString &path, const QByteArray &bytes)
{
    root.mkpath(QFileInfo(root.filePath(path)).path());
    QSaveFile file(root.filePath(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        report(QStringLiteral("cannot write %1").arg(path));
}

void saveShape(const QDir &root, const QString &path, const QVector<ShapePoint> &corners)
{
    root.mkpath(QFileInfo(root.filePath(path)).path());
    if (corners.size() < 3 || corners.size() > 101)
        report(QStringLiteral("%1: %2 corners").arg(path).arg(corners.size()));
    if (!ShapeFile::write(root.filePath(path), corners))
        report(QStringLiteral("cannot write %1").arg(path));
}

// The picture and its sharper twins: for screens of device pixel ratio 2,
// and for a large note on such a screen, which is drawn from @4x scaled down.
template<typename Draw> void savePair(const QDir &root, const QString &stem, Draw draw)
{
    savePng(root, stem + QStringLiteral(".png"), draw(1));
    savePng(root, stem + QStringLiteral("@2x.png"), draw(2));
    savePng(root, stem + QStringLiteral("@4x.png"), draw(4));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: notavo-asset-generator <source-root>\n");
        return 2;
    }
    const QDir root(args.at(1));
    if (!root.exists()) {
        std::fprintf(stderr, "no such folder: %s\n", qPrintable(args.at(1)));
        return 2;
    }

    using NoteGeometry::Button;
    savePair(root, QStringLiteral("assets/note"), [](int s) { return Pictures::note(s); });
    const struct
    {
        Button button;
        const char *stem;
    } highlights[] = {
        {Button::Minimise, "assets/minmover"},
        {Button::Help, "assets/maxmover"},
        {Button::Close, "assets/closemover"},
        {Button::Move, "assets/movemover"},
    };
    for (const auto &h : highlights)
        savePair(root, QString::fromLatin1(h.stem), [&h](int s) { return Pictures::highlight(h.button, s); });
    savePair(root, QStringLiteral("assets/splash"), [](int s) { return Pictures::splash(s); });

    for (int size : {16, 32, 48, 256})
        savePng(root, QStringLiteral("assets/icons/notavo-%1.png").arg(size), Icons::note(size));
    for (int size : {16, 32}) {
        savePng(root, QStringLiteral("assets/icons/editor-%1.png").arg(size), Icons::editor(size));
        savePng(root, QStringLiteral("assets/icons/help-%1.png").arg(size), Icons::help(size));
    }

    saveShape(root, QStringLiteral("data/menuskin.dat"), NoteGeometry::outline());
    saveShape(root, QStringLiteral("data/menuskin_minbutton.dat"), NoteGeometry::hotSpot(Button::Minimise));
    saveShape(root, QStringLiteral("data/menuskin_maxbutton.dat"), NoteGeometry::hotSpot(Button::Help));
    saveShape(root, QStringLiteral("data/menuskin_closebutton.dat"), NoteGeometry::hotSpot(Button::Close));
    saveShape(root, QStringLiteral("data/menuskin_movebutton.dat"), NoteGeometry::hotSpot(Button::Move));

    for (const Sounds::Sound &s : Sounds::all())
        saveBytes(root, QStringLiteral("data/") + s.fileName, s.wav);

    return failed ? 1 : 0;
}
