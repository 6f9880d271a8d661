/*
 * Tests SettingsStore transactions, mostly through MessageList, on a settings file under a fresh
 * temporary home that init() sets up through XDG_CONFIG_HOME and XDG_STATE_HOME. store() writes
 * the file in place, as an editor would, and backdates it with age(). The before-replace hook lets
 * a test act as another program between the store's read and its replace. The tests check that
 * another program's write causes the change to be made again, that a file still being written is
 * waited for, that refused or oversize changes leave the file alone, the message length limit, the
 * file modes of the file, its backup and the kept lists, and the raw DEL byte.
 */
#include "settings/MessageList.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

// One change of the store against other programs writing the same file: what
// every writer reported as done must be in the file.
class TestStoreTransaction : public QObject
{
    Q_OBJECT

private:
    // Recreated in every init() and deleted in cleanup(), so no test sees another's files.
    std::unique_ptr<QTemporaryDir> home_;

    // Lies under the XDG_CONFIG_HOME that init() points into home_.
    QString storePath() const { return home_->path() + QStringLiteral("/config/Notavo/Notavo.conf"); }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Written as an editor does: in place, truncated first.
    static void writeInPlace(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // An old time, so the store need not wait for the file to settle.
    static void age(const QString &path)
    {
        const utimbuf times{1000000000, 1000000000};
        QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
    }

    // Creates config/Notavo first, since the fresh home has no folders.
    void store(const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(storePath()).absolutePath());
        writeInPlace(storePath(), bytes);
        age(storePath());
    }

    static int modeOf(const QString &path)
    {
        struct stat st;
        // The mask keeps the permission bits plus setuid, setgid and sticky; -1 for a missing file
        // never equals an expected mode.
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }

private slots:
    void init()
    {
        home_ = std::make_unique<QTemporaryDir>();
        QVERIFY(home_->isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_->path() + QStringLiteral("/config")));
        qputenv("XDG_STATE_HOME", QFile::encodeName(home_->path() + QStringLiteral("/state")));
        SettingsStore::useFile(QString());
    }

    void cleanup()
    {
        // Clears the hook, since it captures locals of the test that set it.
        SettingsStore::setBeforeReplaceHook({});
        SettingsStore::useFile(QString());
        home_.reset();
    }

    // Another program writes the file between the store's reading and its
    // rename: the change is made again on what that program wrote.
    void changeIsMadeAgainOnAnotherProgramsWrite_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("rewritten in place") << QStringLiteral("in place");
        QTest::newRow("replaced by a rename") << QStringLiteral("rename");
        QTest::newRow("same size and time, other bytes") << QStringLiteral("same stamp");
    }

    void changeIsMadeAgainOnAnotherProgramsWrite()
    {
        QFETCH(QString, how);
        // The hook does its work only on its first call; a second call means the store read the
        // file again and retried.
        store("[Messages]\nCount=2\n1=een\n2=twee\n");
        // As long as the store's own: the same size.
        const QByteArray theirs("[Messages]\nCount=2\n1=een\n2=TWEE\n");
        int calls = 0;
        SettingsStore::setBeforeReplaceHook([&] {
            if (calls++ > 0)
                return;
            struct stat before;
            QCOMPARE(::stat(QFile::encodeName(storePath()).constData(), &before), 0);
            if (how == QLatin1String("rename")) {
                const QString other = storePath() + QStringLiteral(".sync-tmp");
                writeInPlace(other, theirs);
                // If rename will not replace an existing file, the fallback removes the target and
                // then renames.
                QVERIFY(QFile::rename(other, storePath()) ||
                        (QFile::remove(storePath()) && QFile::rename(other, storePath())));
            } else {
                writeInPlace(storePath(), theirs);
            }
            if (how == QLatin1String("same stamp")) {
                // Puts back the old access and modification times, so only the bytes differ and
                // the store must notice the change by content.
                const utimbuf times{before.st_atime, before.st_mtime};
                QCOMPARE(::utime(QFile::encodeName(storePath()).constData(), &times), 0);
            } else {
                age(storePath());
            }
        });

        const MessageList::Added added = MessageList::append(QStringLiteral("drie"));
        QCOMPARE(added.problem, MessageList::Problem::None);
        QCOMPARE(added.number, 3);
        QCOMPARE(calls, 2);
        // The retry appended to the other program's text: TWEE is kept and the count goes from 2
        // to 3.
        QCOMPARE(contents(storePath()), QByteArray("[Messages]\nCount=3\n1=een\n2=TWEE\n3=drie\n"));
    }

    // A program still writing the file (a shell's redirection, an editor
    // saving slowly) is waited for; its whole text is kept.
    void fileStillBeingWrittenIsWaitedFor()
    {
        store("[Messages]\nCount=1\n1=oud\n");
        // Truncates, writes the header, flushes, waits 400 ms, then writes the rest. Unlike
        // store(), nothing backdates this file, so its modification time is recent.
        QThread *writer = QThread::create([path = storePath()] {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return;
            file.write("[Messages]\n");
            file.flush();
            QThread::msleep(400);
            file.write("Count=2\n1=hello\n2=world\n");
        });
        writer->start();
        // Waits until only the header is on disk, so the append starts in the middle of the other
        // program's write.
        QTRY_VERIFY(contents(storePath()) == "[Messages]\n");

        const MessageList::Added added = MessageList::append(QStringLiteral("mine"));
        writer->wait();
        delete writer;
        QCOMPARE(added.problem, MessageList::Problem::None);
        // Count=3 after hello and world shows the append waited for the whole text instead of
        // working on the header alone.
        QCOMPARE(contents(storePath()), QByteArray("[Messages]\nCount=3\n1=hello\n2=world\n3=mine\n"));
    }

    void refusedChangeWritesNothing()
    {
        store("[Messages]\nCount=1\n1=een\n");
        const QFileInfo before(storePath());
        // The edit returns false, so the change is refused: the bytes, the modification time and
        // the absence of a .bak file must all stay as they were.
        QCOMPARE(SettingsStore::transact([](SettingsStore::Edit &edit) {
                     edit.set(QStringLiteral("Messages"), QStringLiteral("1"), QStringLiteral("anders"));
                     return false;
                 }),
                 SettingsStore::Outcome::Refused);
        QCOMPARE(contents(storePath()), QByteArray("[Messages]\nCount=1\n1=een\n"));
        QCOMPARE(QFileInfo(storePath()).lastModified(), before.lastModified());
        QVERIFY(!QFileInfo::exists(storePath() + QStringLiteral(".bak")));
    }

    // The store never writes a file it would refuse to read.
    void storeNeverGrowsBeyondWhatItReads()
    {
        store("[Messages]\nCount=1\n1=een\n");
        // Tabs and quotes: escaping doubles them.
        const QString big(int(SettingsStore::SizeLimit / 2) + 10, QLatin1Char('\t'));
        QString why;
        QCOMPARE(SettingsStore::transact(
                     [&big](SettingsStore::Edit &edit) {
                         edit.set(QStringLiteral("Messages"), QStringLiteral("2"), big);
                         return true;
                     },
                     &why),
                 SettingsStore::Outcome::TooLarge);
        QVERIFY(!why.isEmpty());
        QCOMPARE(contents(storePath()), QByteArray("[Messages]\nCount=1\n1=een\n"));
    }

    void messageLengthLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<MessageList::Problem>("problem");
        // Rows on both sides of MaxLength; each emoji is two UTF-16 units but is counted once, and
        // the tab and quote row would exceed the limit only if escaping were counted.
        QTest::newRow("at the limit") << QString(MessageList::MaxLength, QLatin1Char('x'))
                                      << MessageList::Problem::None;
        QTest::newRow("one more") << QString(MessageList::MaxLength + 1, QLatin1Char('x'))
                                  << MessageList::Problem::TooLong;
        QString faces;
        for (int i = 0; i < MessageList::MaxLength; ++i)
            faces += QStringLiteral("\U0001F642");
        QTest::newRow("characters outside the BMP count once") << faces << MessageList::Problem::None;
        QTest::newRow("tabs and quotes at the limit") << QString(MessageList::MaxLength / 2, QLatin1Char('\t')) +
                                                             QString(MessageList::MaxLength / 2, QLatin1Char('"'))
                                                      << MessageList::Problem::None;
    }

    void messageLengthLimit()
    {
        QFETCH(QString, text);
        QFETCH(MessageList::Problem, problem);
        store("[Messages]\nCount=1\n1=een\n");
        const QByteArray before = contents(storePath());
        // append and replace must agree on the same text; a refused text leaves the file byte for
        // byte as it was.
        QCOMPARE(MessageList::append(text).problem, problem);
        QCOMPARE(MessageList::replace({QStringLiteral("een"), text}), problem);
        if (problem != MessageList::Problem::None) {
            QCOMPARE(contents(storePath()), before);
            return;
        }
        // The file is opened again so the read comes from disk, not from what the store kept in
        // memory.
        SettingsStore::useFile(QString());
        QCOMPARE(MessageList::read(), (QStringList{QStringLiteral("een"), text}));
    }

    void permissions_data()
    {
        QTest::addColumn<int>("existing"); // -1: no settings file yet
        QTest::addColumn<int>("expected");
        QTest::newRow("a new file is the user's alone") << -1 << 0600;
        QTest::newRow("a private file stays private") << 0600 << 0600;
        QTest::newRow("a file the user shares keeps its mode") << 0640 << 0640;
    }

    void permissions()
    {
        QFETCH(int, existing);
        QFETCH(int, expected);
        // With umask 022 a plainly created file would be 0644, so an expected 0600 shows the store
        // sets the mode itself; the old umask is restored below.
        const mode_t umask = ::umask(022);
        if (existing >= 0) {
            store("[Messages]\nCount=1\n1=een\n");
            QCOMPARE(::chmod(QFile::encodeName(storePath()).constData(), mode_t(existing)), 0);
        }
        // After two replacements the settings file, its .bak and every file under
        // state/Notavo/lists are checked, and each must carry the expected mode.
        QCOMPARE(MessageList::replace({QStringLiteral("twee")}), MessageList::Problem::None);
        QCOMPARE(MessageList::replace({QStringLiteral("drie")}), MessageList::Problem::None);
        ::umask(umask);
        QCOMPARE(modeOf(storePath()), expected);
        QCOMPARE(modeOf(storePath() + QStringLiteral(".bak")), expected);
        const QStringList kept =
            QDir(home_->path() + QStringLiteral("/state/Notavo/lists")).entryList(QDir::Files, QDir::Name);
        QVERIFY(!kept.isEmpty());
        for (const QString &name : kept)
            QCOMPARE(modeOf(home_->path() + QStringLiteral("/state/Notavo/lists/") + name), expected);
    }

    // QSettings writes DEL as it is: such a file is a settings file.
    void rawDeleteIsText()
    {
        store("[Messages]\nCount=1\n1=before\x7f"
              "after\n");
        // An empty problem() means the file was accepted as settings despite the DEL byte.
        QCOMPARE(SettingsStore::problem(), QString());
        QCOMPARE(MessageList::read(), QStringList{QStringLiteral("before\x7f"
                                                                 "after")});
        QCOMPARE(MessageList::append(QStringLiteral("twee")).problem, MessageList::Problem::None);
        // The first 28 bytes run up to and including the DEL byte (11 + 8 + 8 + 1), so the byte
        // survives the rewrite unescaped.
        QCOMPARE(contents(storePath()).left(28), QByteArray("[Messages]\nCount=2\n1=before\x7f"));
    }
};

QTEST_GUILESS_MAIN(TestStoreTransaction)
#include "tst_storetransaction.moc"
