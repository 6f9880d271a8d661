// The delivered pictures, shape files and sounds must fit together: the
// window shape cuts away exactly the white around the sheet, each hot spot
// lies over its painted button, each highlight is a seamless piece of the
// note, and the sounds are short and soft.

#include "shapes/clsVorm.h"

#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <QtTest>

namespace {

// Joined by string literal concatenation, so NOTAVO_DATA_DIR must expand to a string literal; the
// result is that folder plus the name.
QString dataFile(const QString &name)
{
    return QStringLiteral(NOTAVO_DATA_DIR "/") + name;
}
// Pictures live in the assets folder beside the data folder, reached through "..".
QString assetFile(const QString &name)
{
    return QStringLiteral(NOTAVO_DATA_DIR "/../assets/") + name;
}

QImage picture(const QString &name)
{
    QImage img(assetFile(name));
    img.setDevicePixelRatio(1.0); // compare device pixels, whatever the name says
    // RGB32 stores every pixel with full alpha, so pixel() results compare directly with qRgb()
    // values, as in messageAreaIsPlainPaper.
    return img.convertToFormat(QImage::Format_RGB32);
}

// Only pure white counts: a pixel of 254 in any channel is already paper.
bool isWhite(QRgb c)
{
    return qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255;
}

// One painted button of the note: its row name, the shape file of its hot spot, the stem of its
// highlight pictures, and its box in the 1x note's coordinates.
struct Button
{
    const char *name;
    const char *shapeFile;
    const char *highlight;
    QRect place;
};

// Each row feeds both hotSpotsCoverTheirButtons and highlightsArePiecesOfTheNote, so changing a
// box moves what both tests expect.
const Button Buttons[] = {
    {"minimise", "menuskin_minbutton.dat", "minmover", {257, 44, 17, 19}},
    {"help", "menuskin_maxbutton.dat", "maxmover", {275, 52, 22, 22}},
    {"close", "menuskin_closebutton.dat", "closemover", {296, 72, 13, 20}},
    {"move", "menuskin_movebutton.dat", "movemover", {9, 160, 65, 36}},
};

} // namespace

class TestAssetGenerator : public QObject
{
    Q_OBJECT

private:
    // Main window outline, loaded once in initTestCase and read by every test below.
    clsVorm m_outline;

private slots:
    // Runs before all tests, so an outline with fewer than 3 points or more than
    // clsVorm::TableSize points fails once here instead of in every row.
    void initTestCase()
    {
        m_outline.Laad(dataFile(QStringLiteral("menuskin.dat")));
        QVERIFY(m_outline.pointCount() >= 3);
        QVERIFY(m_outline.pointCount() <= clsVorm::TableSize);
    }

    // Each rectangle lists pixels that must lie outside the outline; the one-pixel rows probe
    // corners, the larger ones cover whole areas named after controls.
    void whiteCornersAreCutAway_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::newRow("top-left pixel") << QRect(0, 0, 1, 1);
        QTest::newRow("inside the top-left corner") << QRect(12, 12, 1, 1);
        QTest::newRow("above the curl") << QRect(240, 8, 1, 1);
        QTest::newRow("over the curl") << QRect(284, 16, 1, 1);
        QTest::newRow("keyboard sink Picture1") << QRect(0, 0, 25, 25);
        QTest::newRow("icon holder Image1") << QRect(232, 0, 16, 16);
        QTest::newRow("tray control") << QRect(264, 0, 41, 33);
    }

    void whiteCornersAreCutAway()
    {
        QFETCH(QRect, area);
        // Walks the rectangle inclusively, because QRect's right() and bottom() are its last
        // pixel: QRect(0, 0, 25, 25) checks x and y from 0 to 24, 625 points, and names the
        // failing point.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                QVERIFY2(!m_outline.OpVorm(qint16(x), qint16(y)), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }

    // The same sheet at 1x and 2x; scale says how many device pixels stand for one outline unit.
    void pictureMatchesOutline_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("scale");
        QTest::newRow("note") << QStringLiteral("note.png") << 1;
        QTest::newRow("note@2x") << QStringLiteral("note@2x.png") << 2;
    }

    // Inside the window shape every pixel is paper; outside it is white.
    void pictureMatchesOutline()
    {
        QFETCH(QString, file);
        QFETCH(int, scale);
        const QImage note = picture(file);
        // At scale 2 the note must be exactly 640 by 400.
        QCOMPARE(note.size(), QSize(320, 200) * scale);
        const QRegion region = m_outline.CreatePolygonRegion(clsVorm::FillAlternate);
        for (int y = 0; y < note.height(); ++y) {
            for (int x = 0; x < note.width(); ++x) {
                // Integer division maps each 2x pixel back onto the outline's grid: pixels 6 and 7
                // both test point 3, so each outline point decides a 2 by 2 block.
                const bool shown = region.contains(QPoint(x / scale, y / scale));
                // Passes only when exactly one holds, shown and not white or hidden and white; the
                // message says which way it failed.
                QVERIFY2(shown != isWhite(note.pixel(x, y)),
                         qPrintable(QStringLiteral("%1 at %2,%3")
                                        .arg(shown ? "white on the sheet" : "paper cut away")
                                        .arg(x)
                                        .arg(y)));
            }
        }
    }

    // Boxes of the controls laid over the paper, in 1x note coordinates.
    void messageAreaIsPlainPaper_data()
    {
        QTest::addColumn<QRect>("control");
        QTest::newRow("labMessageCount") << QRect(48, 40, 177, 17);
        QTest::newRow("labMessage") << QRect(33, 56, 192, 81);
        QTest::newRow("btnMoveUp") << QRect(224, 56, 17, 19);
        QTest::newRow("btnMoveDown") << QRect(224, 118, 17, 19);
        QTest::newRow("btnEdit") << QRect(40, 136, 105, 19);
    }

    // The message and its controls sit on plain paper of the note's colour,
    // so the text reads well.
    void messageAreaIsPlainPaper()
    {
        QFETCH(QRect, control);
        const QImage note = picture(QStringLiteral("note.png"));
        // Pins the reference colour exactly at one pixel before the looser check below.
        QCOMPARE(note.pixel(128, 96), qRgb(255, 253, 80));
        for (int y = control.top(); y <= control.bottom(); ++y) {
            for (int x = control.left(); x <= control.right(); ++x) {
                const QRgb c = note.pixel(x, y);
                // Tolerates light shading: red within 4, green within 8, blue within 14, so 252,
                // 247, 70 passes while 250, 253, 80 fails on red.
                QVERIFY2(qAbs(qRed(c) - 255) <= 4 && qAbs(qGreen(c) - 253) <= 8 && qAbs(qBlue(c) - 80) <= 14,
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
    }

    void hotSpotsCoverTheirButtons_data()
    {
        QTest::addColumn<QString>("shapeFile");
        QTest::addColumn<QRect>("place");
        for (const Button &b : Buttons)
            QTest::newRow(b.name) << QString::fromLatin1(b.shapeFile) << b.place;
    }

    // A hot spot must stay inside its button box, contain the box centre and cover more than half
    // the box where the main outline also shows.
    void hotSpotsCoverTheirButtons()
    {
        QFETCH(QString, shapeFile);
        QFETCH(QRect, place);
        clsVorm spot;
        spot.Laad(dataFile(shapeFile));
        QVERIFY(spot.pointCount() >= 3);
        // QRect::center of {257, 44, 17, 19} is 265, 53; that point must be inside both the spot
        // and the main outline.
        const QPoint centre = place.center();
        QVERIFY(spot.OpVorm(qint16(centre.x()), qint16(centre.y())));
        QVERIFY(m_outline.OpVorm(qint16(centre.x()), qint16(centre.y())));
        // Every corner of the spot must lie in the box, so no part of the spot can reach past it.
        for (int i = 0; i < spot.pointCount(); ++i) {
            const ShapePoint p = spot.points()[size_t(i)];
            QVERIFY2(place.contains(QPoint(p.X, p.Y)), qPrintable(QStringLiteral("corner %1").arg(i)));
        }
        // The spot is the button, not a sliver of it: most of its box.
        int inside = 0;
        // Counts box pixels inside both shapes, so spot pixels that the outline cuts away do not
        // count.
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x)
                inside += spot.OpVorm(qint16(x), qint16(y)) && m_outline.OpVorm(qint16(x), qint16(y));
        // More than half: for the move button's 65 by 36 box, 2340 pixels, inside must reach 1171.
        QVERIFY2(inside * 2 > place.width() * place.height(), qPrintable(QString::number(inside)));
    }

    // Two rows per button, 1x and 2x, both placed with the same 1x box.
    void highlightsArePiecesOfTheNote_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<int>("scale");
        for (const Button &b : Buttons) {
            QTest::newRow(b.name) << QString::fromLatin1(b.highlight) << b.place << 1;
            QTest::newRow(qPrintable(QStringLiteral("%1@2x").arg(b.name)))
                << QString::fromLatin1(b.highlight) << b.place << 2;
        }
    }

    // Painted at its place, a highlight changes the button and nothing at its
    // border, so no seam shows around it.
    void highlightsArePiecesOfTheNote()
    {
        QFETCH(QString, stem);
        QFETCH(QRect, place);
        QFETCH(int, scale);
        // Highlight and note share the suffix, so a 2x highlight is checked against the 2x note.
        const QString suffix = scale == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png");
        const QImage note = picture(QStringLiteral("note") + suffix);
        const QImage lit = picture(stem + suffix);
        QCOMPARE(lit.size(), place.size() * scale);
        // Scales both corner and size: the close button at 2x reads 26 by 40 pixels starting at
        // 592, 144.
        const QImage under = note.copy(QRect(place.topLeft() * scale, place.size() * scale));
        int changed = 0;
        for (int y = 0; y < lit.height(); ++y) {
            for (int x = 0; x < lit.width(); ++x) {
                // The outermost ring of the highlight must equal the note underneath; only inner
                // pixels may differ.
                const bool border = x == 0 || y == 0 || x == lit.width() - 1 || y == lit.height() - 1;
                if (lit.pixel(x, y) == under.pixel(x, y))
                    continue;
                ++changed;
                QVERIFY2(!border, qPrintable(QStringLiteral("seam at %1,%2").arg(x).arg(y)));
            }
        }
        // At least 20 changed pixels per 1x area, which is 20 at 1x and 80 at 2x, so a highlight
        // identical to the note fails.
        QVERIFY2(changed >= 20 * scale * scale, qPrintable(QString::number(changed)));
    }

    // Square icons at each listed size; the row with size 0 stands for the splash picture, which
    // is not square.
    void iconsHaveTheirSizes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("size");
        for (int s : {16, 32, 48, 256})
            QTest::newRow(qPrintable(QStringLiteral("notavo-%1").arg(s)))
                << QStringLiteral("icons/notavo-%1.png").arg(s) << s;
        for (int s : {16, 32}) {
            QTest::newRow(qPrintable(QStringLiteral("editor-%1").arg(s)))
                << QStringLiteral("icons/editor-%1.png").arg(s) << s;
            QTest::newRow(qPrintable(QStringLiteral("help-%1").arg(s)))
                << QStringLiteral("icons/help-%1.png").arg(s) << s;
        }
        QTest::newRow("splash") << QStringLiteral("splash.png") << 0;
    }

    void iconsHaveTheirSizes()
    {
        QFETCH(QString, file);
        QFETCH(int, size);
        const QImage img(assetFile(file));
        QVERIFY(!img.isNull());
        // Size 0 selects the splash size, 193 by 81.
        QCOMPARE(img.size(), size ? QSize(size, size) : QSize(193, 81));
    }

    // Sounds are read from the data folder, not the assets folder.
    void soundsAreShortAndSoft_data()
    {
        QTest::addColumn<QString>("file");
        for (const char *name : {"Esalarm.wav", "Esmemop.wav", "newalert.wav", "xOpen.wav", "xSelect1.wav",
                                 "xSelect2.wav", "wave(kort).wav"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // Reads the canonical 44-byte WAV header: format tag at 20, channel count at 22, sample rate
    // at 24, bits per sample at 34, and the data chunk's id and size at 36 and 40; any other chunk
    // before the samples fails the "data" check.
    void soundsAreShortAndSoft()
    {
        QFETCH(QString, file);
        QFile f(dataFile(file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray wav = f.readAll();
        QVERIFY(wav.size() > 44);
        QCOMPARE(wav.mid(0, 4), QByteArray("RIFF"));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        const auto u16 = [&wav](int at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
        const auto u32 = [&wav](int at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
        QCOMPARE(u16(20), quint16(1)); // PCM
        QCOMPARE(u16(22), quint16(1)); // mono
        QVERIFY(u32(24) == 22050 || u32(24) == 44100);
        QCOMPARE(u16(34), quint16(16)); // bits
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        const quint32 bytes = u32(40);
        // The data chunk must run exactly to the end of the file, with nothing after it.
        QCOMPARE(qsizetype(44 + bytes), wav.size());
        // 16-bit mono, so every two bytes make one frame.
        const int frames = int(bytes / 2);
        // Under half a second: at 44100 Hz fewer than 22050 frames, at 22050 Hz fewer than 11025.
        QVERIFY2(frames < int(u32(24)) / 2, "half a second or longer");

        // The i-th 16-bit sample, counted from the first byte after the header.
        const auto sample = [&wav](int i) { return qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * i); };
        int peak = 0;
        for (int i = 0; i < frames; ++i)
            peak = qMax(peak, qAbs(int(sample(i))));
        // The peak must lie strictly between 1000 and 20000 on the 16-bit scale.
        QVERIFY2(peak > 1000, "silent");
        QVERIFY2(peak < 20000, "too loud");
        // No click: it starts and ends at silence and the first and last
        // milliseconds stay quiet.
        const int ms = int(u32(24)) / 1000;
        for (int i = 0; i < ms; ++i) {
            // Each of those first and last samples stays under a quarter of the peak; with a peak
            // of 8000, under 2000.
            QVERIFY2(qAbs(int(sample(i))) < peak / 4, qPrintable(QStringLiteral("onset %1").arg(i)));
            QVERIFY2(qAbs(int(sample(frames - 1 - i))) < peak / 4, qPrintable(QStringLiteral("ending %1").arg(i)));
        }
        // The very first and last samples must be exactly zero.
        QCOMPARE(sample(0), qint16(0));
        QCOMPARE(sample(frames - 1), qint16(0));
    }
};

// Runs under a QCoreApplication; the tests use only QImage, QRegion and file reads.
QTEST_GUILESS_MAIN(TestAssetGenerator)
#include "tst_assetgenerator.moc"
