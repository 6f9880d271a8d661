// Reading and writing "2DPOLY" shape files, seen through the shape that loads them.
#include "shapes/ShapeFile.h"
#include "shapes/clsVorm.h"

#include <QFile>
#include <QList>
#include <QPoint>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The shape most rows start from, so a failed load shows what it left alone.
const QByteArray Preload = "2DPOLY\r\n 4\r\n 1\r\n 2\r\n 3\r\n 4\r\n 5\r\n 6\r\n 7\r\n 8\r\n";
// The four corners Preload holds, in file order; rows where a load must change nothing compare the
// table against these.
const QList<QPoint> PreloadPoints{{1, 2}, {3, 4}, {5, 6}, {7, 8}};

// Gives count corners as X = i and Y = -i, one CR LF line each, so corners(2) is
// "0\r\n0\r\n1\r\n-1\r\n"; diagonal(count) gives the points these lines should load into.
QByteArray corners(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += QByteArray::number(i) + "\r\n" + QByteArray::number(-i) + "\r\n";
    return out;
}

// The table entries that corners(count) should produce: (0,0), (1,-1), (2,-2), and so on.
QList<QPoint> diagonal(int count)
{
    QList<QPoint> out;
    for (int i = 0; i < count; ++i)
        out.append(QPoint(i, -i));
    return out;
}

} // namespace

// Table-driven tests of clsVorm::Laad and of ShapeFile's format and write. Every fixture lives in
// one temporary folder, and each message the shape reports is collected in m_reported, which is
// cleared before every row.
class TestShapeFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void reader_data();
    void reader();
    void specialFileReadsAsMissing_data();
    void specialFileReadsAsMissing();
    void writerLayout();
    void writerRoundTrip();
    void writeToMissingFolderFails();

private:
    // Writes a fixture, overwriting any earlier file of that name, and aborts the whole run if the
    // bytes cannot all be written.
    QString writeFile(const QString &name, const QByteArray &bytes);

    QTemporaryDir m_dir;
    // Texts handed to clsVorm's error reporter since the last init().
    QStringList m_reported;
};

void TestShapeFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The lambda captures this, so cleanupTestCase must remove the reporter before the test object
    // is destroyed.
    clsVorm::setErrorReporter([this](const QString &text) { m_reported.append(text); });
}

void TestShapeFile::init()
{
    // QtTest calls init before each data row, so each row sees only its own reports.
    m_reported.clear();
}

void TestShapeFile::cleanupTestCase()
{
    clsVorm::setErrorReporter(nullptr);
}

QString TestShapeFile::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // Truncate matters because preload.dat and shape.dat are reused by every row; without it, a
    // shorter fixture would keep the tail of a longer earlier one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

void TestShapeFile::reader_data()
{
    // When a preloaded row expects count 4 and PreloadPoints, the load must have left the shape
    // exactly as Preload set it.
    QTest::addColumn<bool>("preloaded");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<QPoint>>("points"); // the first table entries afterwards
    QTest::addColumn<bool>("reported");        // "Erroneos file!" shown

    const QList<QPoint> three{{10, 20}, {30, 40}, {50, 60}};

    QTest::newRow("CR LF") << false << true << QByteArray("2DPOLY\r\n3\r\n10\r\n20\r\n30\r\n40\r\n50\r\n60\r\n") << 3
                           << three << false;
    QTest::newRow("CR alone") << false << true << QByteArray("2DPOLY\r3\r10\r20\r30\r40\r50\r60\r") << 3 << three
                              << false;
    QTest::newRow("no line end after the last Y")
        << false << true << QByteArray("2DPOLY\r\n3\r\n10\r\n20\r\n30\r\n40\r\n50\r\n60") << 3 << three << false;
    // Only CR or CR LF ends a line, so the whole file is one line that is not "2DPOLY", and the
    // header is reported.
    QTest::newRow("LF alone makes one line")
        << true << true << QByteArray("2DPOLY\n3\n10\n20\n30\n40\n50\n60\n") << 4 << PreloadPoints << true;
    QTest::newRow("lower-case header") << true << true
                                       << QByteArray("2dpoly\r\n3\r\n10\r\n20\r\n30\r\n40\r\n50\r\n60\r\n") << 4
                                       << PreloadPoints << true;
    QTest::newRow("header with trailing space")
        << true << true << QByteArray("2DPOLY \r\n3\r\n10\r\n20\r\n30\r\n40\r\n50\r\n60\r\n") << 4 << PreloadPoints
        << true;
    QTest::newRow("header with leading space")
        << true << true << QByteArray(" 2DPOLY\r\n3\r\n10\r\n20\r\n30\r\n40\r\n50\r\n60\r\n") << 4 << PreloadPoints
        << true;
    QTest::newRow("header with a NUL after it")
        << true << true << (QByteArray("2DPOLY") + '\0' + "\r\n3\r\n10\r\n20\r\n30\r\n40\r\n50\r\n60\r\n") << 4
        << PreloadPoints << true;
    // The header must be on the very first line; an empty one before it counts as a bad header.
    QTest::newRow("empty first line") << true << true << QByteArray("\r\n2DPOLY\r\n1\r\n5\r\n5\r\n") << 4
                                      << PreloadPoints << true;
    // Spaces around a number are allowed. The third entry stays (0,0) because a fresh shape is
    // loaded and only two corners are read.
    QTest::newRow("count line with spaces")
        << false << true << QByteArray("2DPOLY\r\n   2  \r\n 1\r\n 2\r\n 3\r\n 4\r\n") << 2
        << QList<QPoint>{{1, 2}, {3, 4}, {0, 0}} << false;
    // A file that ends or breaks before a valid count is a quiet early stop: no message and
    // nothing changed.
    QTest::newRow("empty count line is quiet, count unchanged")
        << true << true << QByteArray("2DPOLY\r\n\r\n 9\r\n 9\r\n") << 4 << PreloadPoints << false;
    QTest::newRow("count line of spaces only")
        << true << true << QByteArray("2DPOLY\r\n   \r\n 9\r\n 9\r\n") << 4 << PreloadPoints << false;
    // A CR LF pair is one line end, but the LF that follows begins the count line, making it
    // "\n3", which is not a number.
    QTest::newRow("an LF after the dropped one belongs to the next line")
        << true << true << QByteArray("2DPOLY\r\n\n3\r\n10\r\n20\r\n") << 4 << PreloadPoints << false;
    QTest::newRow("header only") << true << true << QByteArray("2DPOLY\r\n") << 4 << PreloadPoints << false;
    QTest::newRow("empty file") << true << true << QByteArray() << 4 << PreloadPoints << false;
    // The count is stored as soon as it is read, and each coordinate as soon as it is read, so a
    // file that stops early leaves a mix of new and old entries.
    QTest::newRow("ends mid-corners: count and earlier corners kept")
        << true << true << QByteArray("2DPOLY\r\n 3\r\n 10\r\n 20\r\n") << 3
        << QList<QPoint>{{10, 20}, {3, 4}, {5, 6}, {7, 8}} << false;
    // The X is stored before its Y is looked for, so 30 replaces the 3 while 4 stays.
    QTest::newRow("dangling X") << true << true << QByteArray("2DPOLY\r\n 3\r\n 10\r\n 20\r\n 30\r\n") << 3
                                << QList<QPoint>{{10, 20}, {30, 4}, {5, 6}, {7, 8}} << false;
    QTest::newRow("empty Y line after an X") << true << true << QByteArray("2DPOLY\r\n 2\r\n 10\r\n\r\n 30\r\n 40\r\n")
                                             << 2 << QList<QPoint>{{10, 2}, {3, 4}, {5, 6}} << false;
    // Only count corners are read; the 70 and "rest" lines are never looked at.
    QTest::newRow("extra lines ignored")
        << false << true << QByteArray("2DPOLY\r\n 3\r\n 10\r\n 20\r\n 30\r\n 40\r\n 50\r\n 60\r\n 70\r\nrest\r\n") << 3
        << (three + QList<QPoint>{{0, 0}}) << false;
    QTest::newRow("count 0 reads no corners")
        << true << true << QByteArray("2DPOLY\r\n 0\r\n 10\r\n 20\r\n") << 0 << PreloadPoints << false;
    // A count of zero or below is kept as read, and the corner loop does not run.
    QTest::newRow("negative count reads no corners")
        << true << true << QByteArray("2DPOLY\r\n-2\r\n 10\r\n 20\r\n") << -2 << PreloadPoints << false;
    // pointCount is capped at 101, and reading stops after the 101st corner even though the file
    // holds more.
    QTest::newRow("count above 101 reads the first 101")
        << false << true << QByteArray("2DPOLY\r\n 150\r\n" + corners(150)) << 101 << diagonal(101) << false;
    // The count 32767 is valid and gets capped to 101; only 50 corners follow, so entry 50 stays
    // (0,0) from the fresh shape.
    QTest::newRow("count above 101 ending early") << false << true << QByteArray("2DPOLY\r\n 32767\r\n" + corners(50))
                                                  << 101 << (diagonal(50) + QList<QPoint>{{0, 0}}) << false;
    QTest::newRow("16-bit limits") << false << true << QByteArray("2DPOLY\r\n 1\r\n 32767\r\n-32768\r\n") << 1
                                   << QList<QPoint>{{32767, -32768}} << false;
    // Leading + signs and zeros are accepted: "+7" gives 7, "-0" and "-00" give 0, and "007" gives
    // 7.
    QTest::newRow("signs and leading zeros")
        << false << true << QByteArray("2DPOLY\r\n+2\r\n+7\r\n-0\r\n 007\r\n-00\r\n") << 2
        << QList<QPoint>{{7, 0}, {7, 0}} << false;
    // An X outside the 16-bit range stops the load before it is stored, but the count 2 read
    // before it has already been kept.
    QTest::newRow("X above 32767") << true << true << QByteArray("2DPOLY\r\n 2\r\n 32768\r\n 5\r\n") << 2
                                   << PreloadPoints << false;
    QTest::newRow("Y below -32768") << true << true << QByteArray("2DPOLY\r\n 2\r\n 5\r\n-32769\r\n") << 2
                                    << QList<QPoint>{{5, 2}, {3, 4}} << false;
    // Unlike 32767, which is capped, a count outside the 16-bit range is not accepted at all, so
    // the count stays 4.
    QTest::newRow("count out of range") << true << true << QByteArray("2DPOLY\r\n 40000\r\n 1\r\n 1\r\n") << 4
                                        << PreloadPoints << false;
    QTest::newRow("huge number of digits")
        << true << true << QByteArray("2DPOLY\r\n 99999999999999999999999999999999\r\n") << 4 << PreloadPoints << false;
    // "1O" ends in a letter, so the X line is rejected as a whole rather than read as 1.
    QTest::newRow("letter in a number") << true << true << QByteArray("2DPOLY\r\n 1\r\n 1O\r\n 5\r\n") << 1
                                        << PreloadPoints << false;
    QTest::newRow("fraction") << true << true << QByteArray("2DPOLY\r\n 1\r\n 1.5\r\n 5\r\n") << 1 << PreloadPoints
                              << false;
    QTest::newRow("thousands separator") << true << true << QByteArray("2DPOLY\r\n 1\r\n 1,000\r\n 5\r\n") << 1
                                         << PreloadPoints << false;
    // Only spaces are trimmed; a tab makes the line not a number.
    QTest::newRow("tab around the count")
        << true << true << QByteArray("2DPOLY\r\n\t3\r\n 1\r\n 1\r\n") << 4 << PreloadPoints << false;
    QTest::newRow("sign alone") << true << true << QByteArray("2DPOLY\r\n -\r\n") << 4 << PreloadPoints << false;
    QTest::newRow("missing file") << true << false << QByteArray() << 4 << PreloadPoints << false;

    // The reader takes the first megabyte of a file. A number line cut at that
    // limit must read as an early end, not as its first digits.
    const QByteArray head = "2DPOLY\r\n 1\r\n";
    // The head takes 12 bytes, so the padding ends 2 bytes before 1 << 20 = 1048576. Only "12" of
    // "12345" falls inside the limit, and the line has no line end there.
    const QByteArray padding((1 << 20) - head.size() - 2, ' ');
    QTest::newRow("line cut at the read limit")
        << true << true << QByteArray(head + padding + "12345\r\n 6\r\n") << 1 << PreloadPoints << false;
}

// Preloads when the row asks for it, loads the row's file once, then checks the count, the leading
// table entries, the reports and the revision.
void TestShapeFile::reader()
{
    QFETCH(bool, preloaded);
    QFETCH(bool, exists);
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QFETCH(QList<QPoint>, points);
    QFETCH(bool, reported);

    clsVorm shape;
    if (preloaded) {
        shape.Laad(writeFile(QStringLiteral("preload.dat"), Preload));
        // Proves the preload worked, so rows that expect no change are compared against a known
        // state.
        QCOMPARE(shape.pointCount(), 4);
    }
    const QString path = exists ? writeFile(QStringLiteral("shape.dat"), bytes) : m_dir.filePath("absent.dat");
    // Taken after the preload, so it measures only the load under test.
    const int revision = shape.revision();

    shape.Laad(path);

    QCOMPARE(shape.pointCount(), count);
    // Only the first points.size() entries are compared; entries past them are not checked.
    for (int i = 0; i < points.size(); ++i) {
        const ShapePoint &p = shape.points().at(i);
        QCOMPARE(QPoint(p.X, p.Y), points.at(i));
    }
    QCOMPARE(m_reported, reported ? QStringList{QStringLiteral("Erroneos file!")} : QStringList());
    // Every Laad call raises the revision by exactly one, even if it fails, stops early or finds
    // no file.
    QCOMPARE(shape.revision(), revision + 1);
}

// What sits in a shape file's place may be anything: whatever is not a regular
// file is read as a missing one, at once (a FIFO would block the reader, and
// /dev/zero would show "Erroneos file!").
void TestShapeFile::specialFileReadsAsMissing_data()
{
    // count 4 means the preload was left alone; 3 means the link's target was read.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::newRow("FIFO") << "fifo" << 4;
    QTest::newRow("folder") << "folder" << 4;
    QTest::newRow("symlink to /dev/zero") << "zero" << 4;
    QTest::newRow("symlink to a FIFO") << "fifo link" << 4;
    QTest::newRow("socket") << "socket" << 4;
    QTest::newRow("symlink to a shape file") << "shape link" << 3;
}

void TestShapeFile::specialFileReadsAsMissing()
{
    QFETCH(QString, kind);
    QFETCH(int, count);

    clsVorm shape;
    shape.Laad(writeFile(QStringLiteral("preload.dat"), Preload));
    // A fresh folder per row, because mkfifo, mkdir, symlink and bind all fail when the name is
    // already taken by an earlier row.
    QTemporaryDir place;
    const QString path = place.filePath(QStringLiteral("shape.dat"));
    const QByteArray name = QFile::encodeName(path);
    // Used only for the FIFO-behind-a-link row, where the FIFO sits next to the link that points
    // to it.
    const QByteArray fifo = name + ".fifo";
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QCOMPARE(::mkdir(name.constData(), 0700), 0);
    } else if (kind == QLatin1String("zero")) {
        QCOMPARE(::symlink("/dev/zero", name.constData()), 0);
    } else if (kind == QLatin1String("fifo link")) {
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        QCOMPARE(::symlink(fifo.constData(), name.constData()), 0);
    } else if (kind == QLatin1String("socket")) {
        // Binding creates the socket file at name, and the file stays after the descriptor is
        // closed.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // sun_path has a fixed size and must also fit the terminating NUL that qstrcpy writes.
        QVERIFY(size_t(name.size()) < sizeof addr.sun_path);
        qstrcpy(addr.sun_path, name.constData());
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        ::close(fd);
    } else {
        // A regular file with three corners, in m_dir, that the link points to.
        const QString target = writeFile(QStringLiteral("target.dat"), "2DPOLY\r\n3\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n");
        QCOMPARE(::symlink(QFile::encodeName(target).constData(), name.constData()), 0);
    }

    shape.Laad(path);

    QCOMPARE(shape.pointCount(), count);
    const ShapePoint &first = shape.points().at(0);
    QCOMPARE(QPoint(first.X, first.Y), count == 4 ? PreloadPoints.at(0) : QPoint(1, 2));
    // None of these cases shows "Erroneos file!", even /dev/zero, which would otherwise be a bad
    // header.
    QCOMPARE(m_reported, QStringList());
}

// Each value goes on its own CR LF line after the header and the count; values of zero or above
// get a leading space and negative ones their minus sign, so 12 becomes " 12" and -5 becomes "-5".
void TestShapeFile::writerLayout()
{
    const QVector<ShapePoint> corners{{12, -5}, {0, 300}, {-32768, 32767}};
    QCOMPARE(ShapeFile::format(corners), QByteArray("2DPOLY\r\n 3\r\n 12\r\n-5\r\n 0\r\n 300\r\n-32768\r\n 32767\r\n"));
    QCOMPARE(ShapeFile::format({}), QByteArray("2DPOLY\r\n 0\r\n"));
}

// Fills the table to TableSize with X = 3i - 150 and Y = 200 - 7i, so i = 0 gives (-150, 200) and
// i = 1 gives (-147, 193). Then it checks that write produces exactly format's bytes and that Laad
// reads the same corners back without a report.
void TestShapeFile::writerRoundTrip()
{
    QVector<ShapePoint> corners;
    for (int i = 0; i < clsVorm::TableSize; ++i)
        corners.append(ShapePoint{i * 3 - 150, 200 - i * 7});
    const QString path = m_dir.filePath(QStringLiteral("written.dat"));
    QVERIFY(ShapeFile::write(path, corners));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), ShapeFile::format(corners));

    clsVorm shape;
    shape.Laad(path);
    QCOMPARE(shape.pointCount(), clsVorm::TableSize);
    for (int i = 0; i < clsVorm::TableSize; ++i)
        QCOMPARE(shape.points().at(i), corners.at(i));
    QVERIFY(m_reported.isEmpty());

    // Writing again replaces the whole file.
    QVERIFY(ShapeFile::write(path, {{1, 1}, {2, 2}, {3, 1}}));
    // Reopens so readAll starts at the beginning of the rewritten file.
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("2DPOLY\r\n 3\r\n 1\r\n 1\r\n 2\r\n 2\r\n 3\r\n 1\r\n"));
}

void TestShapeFile::writeToMissingFolderFails()
{
    // write does not create missing folders; it returns false instead.
    QVERIFY(!ShapeFile::write(m_dir.filePath(QStringLiteral("no-such-folder/shape.dat")), {{1, 1}}));
}

QTEST_GUILESS_MAIN(TestShapeFile)
#include "tst_shapefile.moc"
