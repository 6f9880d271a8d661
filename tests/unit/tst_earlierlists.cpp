/*
 * Tests EarlierLists, which keeps message lists as settings-format files under
 * XDG_STATE_HOME/Notavo/lists and gives them back newest first. Before each test init points
 * XDG_STATE_HOME at a fresh temporary directory, and cleanup clears any AtomicFile fault hook
 * before the directory is removed, so no test sees another's files or a leftover failure. The
 * tests check round trips of awkward text, the cap at Kept lists, the skipping of lists already
 * kept, how new names sort, file and folder modes, failure reasons, and the passing over of
 * foreign or broken files.
 */
#include "fileio/AtomicFile.h"
#include "settings/EarlierLists.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <optional>
#include <sys/stat.h>

// Lets AtomicFile::Step be a QTest data column in aFailedWriteLeavesNothingBehind.
Q_DECLARE_METATYPE(AtomicFile::Step)

// The lists kept to go back to: what goes in comes out the same, newest
// first, at most EarlierLists::Kept of them, each different, each file as
// private as the settings file it came from.
class TestEarlierLists : public QObject
{
    Q_OBJECT

private:
    // Optional so that init can make a new temporary directory for each test and cleanup can drop
    // it, removing what the test wrote.
    std::optional<QTemporaryDir> m_state;

    QString listsFolder() const { return m_state->filePath(QStringLiteral("Notavo/lists")); }

    QStringList files() const
    {
        // System and Hidden make FIFOs and dot files count too, and folders are included, so the
        // counts see every leftover or foreign entry.
        return QDir(listsFolder())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Keeps only each entry's items, so lists compare by content, not by file name or time.
    static QList<QStringList> itemsOf(const QList<EarlierLists::Entry> &entries)
    {
        QList<QStringList> out;
        for (const EarlierLists::Entry &e : entries)
            out << e.items;
        return out;
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        // On a failed open QVERIFY records the failure and returns from this helper only.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void init()
    {
        m_state.emplace();
        QVERIFY(m_state->isValid());
        // QFile::encodeName gives the path in the local file-name encoding that the environment
        // needs.
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state->path()));
    }

    void cleanup()
    {
        // Cleared first so a fault set by one test cannot make a later test's writes fail.
        AtomicFile::setFaultHook({});
        m_state.reset();
    }

    void folderFollowsTheStateHome_data()
    {
        QTest::addColumn<QByteArray>("stateHome"); // a null value unsets it
        QTest::addColumn<QString>("folder");
        const QString home = QDir::homePath() + QStringLiteral("/.local/state/Notavo/lists");
        QTest::newRow("absolute") << QByteArray("/tmp/somewhere/") << QStringLiteral("/tmp/somewhere/Notavo/lists");
        // A relative or empty value falls back to ~/.local/state, as the XDG base directory rules
        // ask.
        QTest::newRow("relative is ignored") << QByteArray("state") << home;
        QTest::newRow("empty") << QByteArray("") << home;
        QTest::newRow("unset") << QByteArray() << home;
    }

    void folderFollowsTheStateHome()
    {
        QFETCH(QByteArray, stateHome);
        QFETCH(QString, folder);
        // QByteArray() is null but "" is not, so the unset and empty rows test different cases.
        if (stateHome.isNull())
            qunsetenv("XDG_STATE_HOME");
        else
            qputenv("XDG_STATE_HOME", stateHome);
        // The trailing slash in "/tmp/somewhere/" does not double: the result is
        // "/tmp/somewhere/Notavo/lists".
        QCOMPARE(EarlierLists::folder(), folder);
    }

    void keptListsComeBackAsTheyWere_data()
    {
        QTest::addColumn<QStringList>("items");
        // Each item holds something the INI form treats specially, such as quotes, backslashes,
        // commas, a leading semicolon, '=', '#', '@' or brackets, so it must be escaped on writing
        // and come back unchanged.
        QTest::newRow("awkward texts") << QStringList{QStringLiteral("  two leading spaces"),
                                                      QStringLiteral("milk, bread, eggs"),
                                                      QStringLiteral("\"quoted\" and \\backslash\\"),
                                                      QStringLiteral("; not a comment"),
                                                      QStringLiteral("a=b"),
                                                      QStringLiteral("trailing blank "),
                                                      QStringLiteral("@at the start"),
                                                      QStringLiteral("\\x41 typed, not a code"),
                                                      QStringLiteral("#hash"),
                                                      QStringLiteral("[Messages]")};
        // Includes a character outside the Basic Multilingual Plane, which takes two UTF-16 units.
        QTest::newRow("non-ASCII") << QStringList{QStringLiteral("caf\u00e9 \u2615 \u2014 \u00fcber \u65e5\u672c"),
                                                  QStringLiteral("\U0001F600 outside the BMP")};
        QTest::newRow("one message") << QStringList{QStringLiteral("Buy milk")};
        // An empty list is still kept as an entry, with Count 0.
        QTest::newRow("empty list") << QStringList{};
    }

    void keptListsComeBackAsTheyWere()
    {
        QFETCH(QStringList, items);
        // The one-millisecond margins on each side leave room for a time held only to the
        // millisecond, as the file names show.
        const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
        QString why;
        // keep fills why on failure; QVERIFY2 prints it.
        QVERIFY2(EarlierLists::keep(items, EarlierLists::PrivateFile, &why), qPrintable(why));
        const QDateTime after = QDateTime::currentDateTimeUtc().addMSecs(1);

        const QList<EarlierLists::Entry> kept = EarlierLists::list();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().items, items);
        QVERIFY2(kept.first().when >= before && kept.first().when <= after, qPrintable(kept.first().when.toString()));
        // The file lies directly in the lists folder.
        QCOMPARE(QFileInfo(kept.first().file).absolutePath(), listsFolder());

        // The settings file's own form: QSettings reads the same list from it.
        QSettings ini(kept.first().file, QSettings::IniFormat);
        QCOMPARE(ini.status(), QSettings::NoError);
        // Count is compared as text, so the empty list must read "0".
        QCOMPARE(ini.value(QStringLiteral("Messages/Count")).toString(), QString::number(items.size()));
        for (int k = 1; k <= items.size(); ++k)
            QCOMPARE(ini.value(QStringLiteral("Messages/%1").arg(k)).toString(), items.at(k - 1));
    }

    void newestFirstAndNoMoreThanKept()
    {
        // Every list differs, so none is skipped as already kept and Kept + 5 files are written in
        // turn.
        const int total = EarlierLists::Kept + 5;
        for (int n = 1; n <= total; ++n)
            QVERIFY(EarlierLists::keep({QStringLiteral("list %1").arg(n)}, EarlierLists::PrivateFile));

        QList<QStringList> expected;
        // n runs from total down to total - Kept + 1, which is 6, so lists 1 to 5 must be gone.
        for (int n = total; n > total - EarlierLists::Kept; --n)
            expected << QStringList{QStringLiteral("list %1").arg(n)};
        QCOMPARE(itemsOf(EarlierLists::list()), expected);
        // The older lists are removed from the folder, not just left out of list().
        QCOMPARE(files().size(), EarlierLists::Kept);
    }

    void aListAlreadyKeptIsNotKeptAgain()
    {
        const QStringList a{QStringLiteral("a")}, b{QStringLiteral("b")}, ab{QStringLiteral("a"), QStringLiteral("b")};
        // Trace: a, then b, a; the second a is skipped; ab, b, a; b is skipped; the empty list
        // goes in front; its repeat is skipped. A list found anywhere is skipped, keeps its place,
        // and keep still succeeds.
        for (const QStringList &items : {a, b, a, ab, b, QStringList(), QStringList()})
            QVERIFY(EarlierLists::keep(items, EarlierLists::PrivateFile));
        QCOMPARE(itemsOf(EarlierLists::list()), (QList<QStringList>{QStringList(), ab, b, a}));
        QCOMPARE(files().size(), 4);
    }

    // Several kept in the same millisecond, or after the clock was set back:
    // each gets a name of its own, sorting after the ones before it.
    void aNewListSortsAfterTheNewestName()
    {
        QVERIFY(QDir().mkpath(listsFolder()));
        // A file named far in the future, at the last millisecond before the year 3000, with its
        // last field at 998.
        const QString future = listsFolder() + QStringLiteral("/29991231-235959.999-998.conf");
        writeFile(future, "[Messages]\nCount=1\n1=from the future\n");
        for (const char *text : {"first", "second", "third"})
            QVERIFY(EarlierLists::keep({QString::fromLatin1(text)}, EarlierLists::PrivateFile));

        // Order follows the names, not the real time, so the future-named file counts as the
        // oldest.
        QCOMPARE(itemsOf(EarlierLists::list()), (QList<QStringList>{{QStringLiteral("third")},
                                                                    {QStringLiteral("second")},
                                                                    {QStringLiteral("first")},
                                                                    {QStringLiteral("from the future")}}));
        // Each still tells when it was really kept.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The three new entries report a time near now, not the year-3000 time in their names.
        for (const EarlierLists::Entry &entry : EarlierLists::list().mid(0, 3))
            QVERIFY2(qAbs(entry.when.secsTo(now)) < 3600, qPrintable(entry.when.toString(Qt::ISODate)));
        // Each new name is the newest name plus one: 998 becomes 999, and after 999 the count
        // carries into the time, giving 30000101-000000.000-000 and then -001.
        QCOMPARE(files(), (QStringList{QStringLiteral("29991231-235959.999-998.conf"),
                                       QStringLiteral("29991231-235959.999-999.conf"),
                                       QStringLiteral("30000101-000000.000-000.conf"),
                                       QStringLiteral("30000101-000000.000-001.conf")}));
    }

    void filesAndFolderAreTheUsersAlone_data()
    {
        // 0 gives keep no permissions at all, which still writes 0600.
        QTest::addColumn<int>("given"); // the settings file's mode; 0 for unknown
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("written");
        QTest::newRow("0600") << 0600 << 0022 << 0600;
        QTest::newRow("unknown") << 0 << 0022 << 0600;
        QTest::newRow("0600, no umask") << 0600 << 0 << 0600;
        QTest::newRow("0640, strict umask") << 0640 << 0077 << 0640;
    }

    void filesAndFolderAreTheUsersAlone()
    {
        QFETCH(int, given);
        QFETCH(int, umask);
        QFETCH(int, written);
        // Only owner read, owner write and group read are carried over from the mode, which covers
        // the bits used by these rows.
        QFileDevice::Permissions permissions;
        if (given & 0400)
            permissions |= QFileDevice::ReadOwner;
        if (given & 0200)
            permissions |= QFileDevice::WriteOwner;
        if (given & 0040)
            permissions |= QFileDevice::ReadGroup;
        // The scope guard puts the old umask back even when a QCOMPARE below returns early.
        const mode_t umaskBefore = ::umask(mode_t(umask));
        const auto restore = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
        QVERIFY(EarlierLists::keep({QStringLiteral("private")}, permissions));

        const QList<EarlierLists::Entry> kept = EarlierLists::list();
        QCOMPARE(kept.size(), 1);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(kept.first().file).constData(), &st), 0);
        // The file's mode follows the given one, not the umask: 0640 survives umask 0077, and
        // umask 0 still gives 0600.
        QCOMPARE(int(st.st_mode & 07777), written);
        // Both the lists folder and its Notavo parent must be 0700, whatever the file's mode.
        for (const QString &folder : {listsFolder(), m_state->filePath(QStringLiteral("Notavo"))}) {
            QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
            QCOMPARE(int(st.st_mode & 07777), 0700);
        }
    }

    void aFolderThatCannotBeMadeGivesTheReason_data()
    {
        QTest::addColumn<QString>("blocker"); // a file where a folder should be
        QTest::newRow("Notavo is a file") << QStringLiteral("Notavo");
        QTest::newRow("lists is a file") << QStringLiteral("Notavo/lists");
    }

    void aFolderThatCannotBeMadeGivesTheReason()
    {
        QFETCH(QString, blocker);
        // Makes the blocker's parent so it can be written; for "Notavo" that parent is the
        // temporary directory itself.
        QVERIFY(QDir().mkpath(QFileInfo(m_state->filePath(blocker)).absolutePath()));
        writeFile(m_state->filePath(blocker), "not a folder");

        QString why;
        QVERIFY(!EarlierLists::keep({QStringLiteral("lost")}, EarlierLists::PrivateFile, &why));
        // The reason must name the blocked path and fit on one line.
        QVERIFY2(why.contains(m_state->filePath(blocker)) && !why.contains(QLatin1Char('\n')), qPrintable(why));
        QCOMPARE(EarlierLists::list().size(), 0);
    }

    void aFailedWriteLeavesNothingBehind_data()
    {
        QTest::addColumn<AtomicFile::Step>("step");
        QTest::newRow("write") << AtomicFile::Step::Write;
        QTest::newRow("rename") << AtomicFile::Step::Rename;
    }

    void aFailedWriteLeavesNothingBehind()
    {
        QFETCH(AtomicFile::Step, step);
        QVERIFY(EarlierLists::keep({QStringLiteral("kept before")}, EarlierLists::PrivateFile));
        // The hook fails only the chosen step, with ENOSPC, so the reason carries the system's
        // text for that error.
        AtomicFile::setFaultHook([step](AtomicFile::Step at) { return at == step ? ENOSPC : 0; });

        QString why;
        QVERIFY(!EarlierLists::keep({QStringLiteral("full disk")}, EarlierLists::PrivateFile, &why));
        QVERIFY2(why.contains(QStringLiteral("No space left")), qPrintable(why));
        // One file means the failed write left no half-written or temporary file and the earlier
        // list stands.
        QCOMPARE(files().size(), 1);
        QCOMPARE(itemsOf(EarlierLists::list()), QList<QStringList>{{QStringLiteral("kept before")}});
    }

    void foreignAndBrokenFilesArePassedOver()
    {
        QVERIFY(QDir().mkpath(listsFolder()));
        const QString at = listsFolder() + QLatin1Char('/');
        // Of these entries only the last is a well-formed list with a list's name: the others are
        // a foreign name, binary data, too few items, a non-numeric Count, an empty file, a folder
        // and a FIFO.
        writeFile(at + QStringLiteral("notes.txt"), "[Messages]\nCount=1\n1=not one of ours\n");
        writeFile(at + QStringLiteral("20000101-000000.000-000.conf"), "\x01\x02 binary");
        writeFile(at + QStringLiteral("20000101-000000.000-001.conf"), "[Messages]\nCount=2\n1=only one\n");
        writeFile(at + QStringLiteral("20000101-000000.000-002.conf"), "[Messages]\nCount=many\n");
        writeFile(at + QStringLiteral("20000101-000000.000-003.conf"), "");
        QVERIFY(QDir().mkdir(at + QStringLiteral("20000101-000000.000-004.conf")));
        // A FIFO would block its reader until a writer came.
        QCOMPARE(::mkfifo(QFile::encodeName(at + QStringLiteral("20000101-000000.000-005.conf")).constData(), 0600), 0);
        writeFile(at + QStringLiteral("20000101-000000.000-006.conf"), "[Messages]\nCount=1\n1=by hand, no date\n");

        QVERIFY(EarlierLists::keep({QStringLiteral("kept")}, EarlierLists::PrivateFile));
        const QList<EarlierLists::Entry> kept = EarlierLists::list();
        // Only the new list and the well-formed one written by hand come back, newest first.
        QCOMPARE(itemsOf(kept), (QList<QStringList>{{QStringLiteral("kept")}, {QStringLiteral("by hand, no date")}}));
        // Its name tells when it was kept.
        QCOMPARE(kept.last().when, QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC));
        // A file whose name is not a list's is left where it is.
        QVERIFY(files().contains(QStringLiteral("notes.txt")));
    }

    // Files of other programs in the folder are never removed to make room.
    void makingRoomRemovesOnlyKeptLists()
    {
        QVERIFY(QDir().mkpath(listsFolder()));
        // Ends in .conf and sorts before every list name, but is not in the list form.
        writeFile(listsFolder() + QStringLiteral("/00000000-readme.conf"), "mine");
        for (int n = 1; n <= EarlierLists::Kept + 1; ++n)
            QVERIFY(EarlierLists::keep({QString::number(n)}, EarlierLists::PrivateFile));
        // Kept lists plus the readme.
        QCOMPARE(files().size(), EarlierLists::Kept + 1);
        QVERIFY(files().contains(QStringLiteral("00000000-readme.conf")));
        // The oldest left is "2", so "1" was the one removed.
        QCOMPARE(EarlierLists::list().last().items, QStringList{QStringLiteral("2")});
    }
};

QTEST_GUILESS_MAIN(TestEarlierLists)
#include "tst_earlierlists.moc"
