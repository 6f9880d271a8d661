/*
 * Drives AtomicFile::write against real files in temporary folders. A plain replacement must keep
 * the file's permissions and leave no other file behind. A fault hook makes one chosen step fail
 * with a chosen errno; each such failure must be reported with the error's text and must leave
 * both the old contents and the folder listing as they were. Special files and symlinks are
 * checked for what gets written through them, and when run as root a tiny tmpfs gives a real full
 * disk. The hook is global, so cleanup clears it after every test.
 */
#include "fileio/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

// Lets QTest data columns and QFETCH carry AtomicFile::Step values.
Q_DECLARE_METATYPE(AtomicFile::Step)

// The one writer of every file the program writes: the old file whole or the
// new one whole, never anything in between, and failures reported.
class TestAtomicFile : public QObject
{
    Q_OBJECT

private:
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        // Returns a marker text instead of an empty array, so an unreadable file never equals the
        // expected contents.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    static bool writePlain(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
    }
    static QStringList names(const QString &folder)
    {
        // Hidden and system entries are included and sorted by name, so any stray file left next
        // to the target shows up in the comparison.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

private slots:
    // Also runs when a QVERIFY returns early, so a test that fails before clearing its own hook
    // cannot leave a fault armed for the next test.
    void cleanup() { AtomicFile::setFaultHook({}); }

    void replacesTheFileAndKeepsItsPermissions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Notavo.conf"));
        QVERIFY(writePlain(path, "old"));
        // Owner read and write only; the rewritten file must end up with exactly these bits.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        const QFile::Permissions before = QFile::permissions(path);
        QVERIFY(AtomicFile::write(path, "new contents"));
        QCOMPARE(contents(path), QByteArray("new contents"));
        QCOMPARE(QFile::permissions(path), before);
        QCOMPARE(names(dir.path()), QStringList{QStringLiteral("Notavo.conf")});
    }

    void failedStepKeepsTheOldFile_data()
    {
        QTest::addColumn<AtomicFile::Step>("step");
        QTest::addColumn<int>("error");
        QTest::newRow("no room for a new file") << AtomicFile::Step::Create << ENOSPC;
        QTest::newRow("disk full while writing") << AtomicFile::Step::Write << ENOSPC;
        QTest::newRow("I/O error while writing") << AtomicFile::Step::Write << EIO;
        QTest::newRow("I/O error on sync") << AtomicFile::Step::Sync << EIO;
        QTest::newRow("error reported at close") << AtomicFile::Step::Close << EDQUOT;
        QTest::newRow("rename refused") << AtomicFile::Step::Rename << EIO;
    }

    void failedStepKeepsTheOldFile()
    {
        QFETCH(AtomicFile::Step, step);
        QFETCH(int, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("menuskin.dat"));
        QVERIFY(writePlain(path, "the old file"));
        // Only the chosen step returns the errno; every other step sees 0 and runs normally.
        AtomicFile::setFaultHook([&](AtomicFile::Step at) { return at == step ? error : 0; });
        QString why;
        // The returned reason must contain strerror's text for the injected error, in the local
        // 8-bit encoding.
        QVERIFY(!AtomicFile::write(path, QByteArray(100000, 'x'), &why));
        QVERIFY2(why.contains(QString::fromLocal8Bit(strerror(error))), qPrintable(why));
        QCOMPARE(contents(path), QByteArray("the old file"));
        QCOMPARE(names(dir.path()), QStringList{QStringLiteral("menuskin.dat")});

        // Cleared here too, so the same path must accept a normal write right after a failure.
        AtomicFile::setFaultHook({});
        QVERIFY(AtomicFile::write(path, "then it works"));
        QCOMPARE(contents(path), QByteArray("then it works"));
    }

    void specialFilesAreNeverWrittenThrough_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("written");
        QTest::newRow("FIFO") << QStringLiteral("fifo") << false;
        QTest::newRow("folder") << QStringLiteral("folder") << false;
        // Only a symlink to a regular file is written, and then through the link into its target.
        QTest::newRow("symlink to a device") << QStringLiteral("device") << false;
        QTest::newRow("dangling symlink") << QStringLiteral("dangling") << false;
        QTest::newRow("symlink to a regular file") << QStringLiteral("regular") << true;
    }

    void specialFilesAreNeverWrittenThrough()
    {
        QFETCH(QString, kind);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Notavo.conf"));
        const QString real = dir.filePath(QStringLiteral("kept/real.conf"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("kept"))));
        QVERIFY(writePlain(real, "real"));
        // Builds the named kind at the target path; the FIFO is made with mode 0600.
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (kind == QLatin1String("device"))
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
        else if (kind == QLatin1String("dangling"))
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), path));
        else
            QVERIFY(QFile::link(real, path));
        // Taken after the special file exists, so the write may neither remove nor add an entry.
        const QStringList before = names(dir.path());

        QCOMPARE(AtomicFile::write(path, "new"), written);
        QCOMPARE(names(dir.path()), before);
        // No temporary file may appear in the folder of the link's target either.
        QCOMPARE(names(dir.filePath(QStringLiteral("kept"))), QStringList{QStringLiteral("real.conf")});
        QCOMPARE(contents(real), QByteArray(written ? "new" : "real"));
        // The link must still point at the same file after the write.
        if (kind == QLatin1String("regular"))
            QCOMPARE(QFileInfo(path).symLinkTarget(), real);
    }

    // A real full disk: a 64 KB tmpfs filled to the last byte (root only).
    void fullDiskKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString mountPoint = dir.filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(mountPoint));
        // Skips unless running as root and the mount succeeds.
        if (::geteuid() != 0 ||
            QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=64k"), QStringLiteral("notavo-test"), mountPoint}) != 0)
            QSKIP("needs root to mount a small tmpfs");
        // The lazy unmount runs however the test ends, including an early return from a failed
        // check.
        const auto unmount = qScopeGuard([&] {
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mountPoint});
        });

        const QString path = mountPoint + QStringLiteral("/Notavo.conf");
        const QByteArray old(3000, 'o');
        QVERIFY(writePlain(path, old));
        // Fill what is left, page by page.
        QFile filler(mountPoint + QStringLiteral("/filler"));
        // Unbuffered, so each write reaches the filesystem and the loop ends at the first short
        // write.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray page(4096, 'f');
        while (filler.write(page) == page.size()) {
        }
        filler.close();

        // 20000 new bytes cannot fit in what the filler left.
        QVERIFY(!AtomicFile::write(path, QByteArray(20000, 'n')));
        QCOMPARE(contents(path), old);
        // Only the two files remain; no temporary file is left behind.
        QCOMPARE(names(mountPoint), (QStringList{QStringLiteral("Notavo.conf"), QStringLiteral("filler")}));

        // Once space is freed, the same write must succeed.
        QVERIFY(QFile::remove(filler.fileName()));
        QVERIFY(AtomicFile::write(path, QByteArray(20000, 'n')));
        QCOMPARE(contents(path), QByteArray(20000, 'n'));
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
