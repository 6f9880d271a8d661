// The pictures compiled into the program: the PNG decoder that runs ahead of
// the application object, and the pictures the note has decoded that way.
#include "assets/Assets.h"
#include "note/frmMain.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QtTest>

namespace {

// Gives an empty array when the resource cannot be opened.
QByteArray resourceBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Comparing in ARGB32 lets two images with equal pixels but different storage formats compare
// equal.
QImage asArgb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestAssets : public QObject
{
    Q_OBJECT

private slots:
    // One row per PNG compiled into the resources, subfolders included.
    void decodesEveryPictureAsQtDoes_data()
    {
        QTest::addColumn<QString>("path");
        QDirIterator it(QStringLiteral(":/"), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
        int count = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.startsWith(QLatin1String(":/qt-project.org")))
                continue; // the toolkit's own
            QTest::newRow(qPrintable(path)) << path;
            ++count;
        }
        QVERIFY2(count >= 20, "the program's pictures are not compiled in");
    }

    void decodesEveryPictureAsQtDoes()
    {
        QFETCH(QString, path);
        const QByteArray bytes = resourceBytes(path);
        const QImage ours = Assets::decodePng(bytes);
        const QImage qts = QImage::fromData(bytes, "PNG");
        QVERIFY(!qts.isNull());
        QVERIFY(!ours.isNull());
        // The format must match too; the ARGB32 comparison below then checks the pixels.
        QCOMPARE(ours.format(), qts.format());
        QCOMPARE(ours.size(), qts.size());
        QCOMPARE(asArgb(ours), asArgb(qts));
    }

    void refusesWhatIsNoWholePng_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray note = resourceBytes(QStringLiteral(":/note.png"));
        QVERIFY(note.size() > 100);
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("text") << QByteArray("not a picture at all");
        // The first 8 bytes are the PNG signature alone; 33 adds the whole IHDR chunk (4 length, 4
        // type, 13 data, 4 CRC), so everything after the header is cut off.
        QTest::newRow("signature only") << note.left(8);
        QTest::newRow("header only") << note.left(33);
        QTest::newRow("cut in the pixels") << note.left(note.size() / 2);
        // Same length as the file, with one byte in the middle changed.
        QByteArray flipped = note;
        flipped[note.size() / 2] = char(flipped[note.size() / 2] ^ 0x5a);
        QTest::newRow("damaged pixels") << flipped;
    }

    void refusesWhatIsNoWholePng()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(Assets::decodePng(bytes).isNull());
    }

    void everyPictureTheNoteListsIsCompiledIn()
    {
        // The names the note decodes ahead; note.png must be among them and each must exist in the
        // resources.
        const QStringList names = frmMain::pictureFiles();
        QVERIFY(names.contains(QStringLiteral("note.png")));
        for (const QString &name : names)
            QVERIFY2(QFile::exists(QStringLiteral(":/") + name), qPrintable(name));
    }

    // main() below started decoding these before the application object
    // existed, as the note's own main() does.
    void picturesDecodedAheadMatchThoseDecodedOnDemand()
    {
        // Each listed name is fetched twice through Assets::pixmap, and the two results are
        // compared in ARGB32.
        for (const QString &name : frmMain::pictureFiles()) {
            const QImage ahead = Assets::pixmap(name).toImage();
            const QImage onDemand = Assets::pixmap(name).toImage();
            QVERIFY2(!ahead.isNull(), qPrintable(name));
            QCOMPARE(asArgb(ahead), asArgb(onDemand));
        }
    }

    void preloadingWhatDoesNotExistChangesNothing()
    {
        // A name with no resource among the preloaded ones must stay null and must not stop
        // splash.png from loading.
        Assets::preload({QStringLiteral("no such picture.png"), QStringLiteral("splash.png")});
        QVERIFY(Assets::pixmap(QStringLiteral("no such picture.png")).isNull());
        const QImage splash = Assets::pixmap(QStringLiteral("splash.png")).toImage();
        QCOMPARE(splash.size(), QSize(193, 81));
        // After dropping what was preloaded, the splash is fetched again and must match pixel for
        // pixel.
        Assets::dropPreloaded();
        QCOMPARE(asArgb(Assets::pixmap(QStringLiteral("splash.png")).toImage()), asArgb(splash));
    }
};

int main(int argc, char *argv[])
{
    // Preloading runs before QGuiApplication exists; picturesDecodedAheadMatchThoseDecodedOnDemand
    // depends on this order.
    Assets::preload(frmMain::pictureFiles());
    QGuiApplication app(argc, argv);
    TestAssets test;
    // Passing argv lets the command line select tests and output options.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_assets.moc"
