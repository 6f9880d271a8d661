/*
 * Tests how reminders are kept in the settings store beside the message list. Each test gets a
 * fresh TemporaryStore, writes messages through MessageList and reminders through Reminders, and
 * then reads them back through shown(), which pairs the stored entries with the current messages.
 * The cases show that an entry is bound to its message's text, not its number. So it follows
 * reorders and removals, drops out when the text is edited, and comes back when the text does.
 * setRaw and raw go to the store directly, to plant values Reminders would not write and to
 * inspect the keys it leaves.
 */
#include "TemporaryStore.h"
#include "settings/MessageList.h"
#include "settings/Reminders.h"
#include "settings/SettingsStore.h"

#include <QtTest>

#include <memory>

// The reminders as the settings file keeps them: each follows its message
// through every change of the list, whoever makes it, and what cannot be
// read stays as it was.
class TestReminderStore : public QObject
{
    Q_OBJECT

private:
    // Created anew in init and released in cleanup, so no test sees another's messages or
    // reminders.
    std::unique_ptr<TemporaryStore> m_store;

    // Reads the timestamps the tests write in UTC with a trailing Z.
    static QDateTime at(const char *iso) { return QDateTime::fromString(QLatin1String(iso), Qt::ISODate); }

    // Only texts that parse are given here.
    static Reminder::Rule rule(const char *text) { return *Reminder::parse(QLatin1String(text)); }

    // "number:message=rule" for each message with a reminder, as --reminders lists them.
    static QStringList shown()
    {
        // Refreshes first, so the listing reflects what the store holds after writes made through
        // transact.
        SettingsStore::refresh();
        QStringList out;
        // number is the message's 1-based position in the list as it is now, so a reminder that
        // followed its message shows the new position.
        for (const Reminders::Line &line : Reminders::linesFor(MessageList::read(), Reminders::load()))
            out << QStringLiteral("%1:%2=%3")
                       .arg(line.number)
                       .arg(line.entry.message, Reminder::normalForm(line.entry.rule));
        return out;
    }

    static void setRaw(const QString &key, const QString &value)
    {
        // Writes one key of the Reminders group in a single transaction, past Reminders' own
        // checks; the edit returns true and the outcome must be Done.
        QCOMPARE(int(SettingsStore::transact([&](SettingsStore::Edit &edit) {
                     edit.set(Reminders::Keys::Reminders, key, value);
                     return true;
                 })),
                 int(SettingsStore::Outcome::Done));
    }

    static QString raw(const QString &key)
    {
        SettingsStore::refresh();
        // The default value tells a missing key apart from an empty one.
        return SettingsStore::Get(Reminders::Keys::Reminders, key, QStringLiteral("<absent>"));
    }

private slots:
    void init()
    {
        m_store = std::make_unique<TemporaryStore>();
        QVERIFY(m_store->isValid());
    }
    void cleanup() { m_store.reset(); }

    void entryText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        // Fields are separated by tabs: rule, time set, acknowledgement (empty for none) and
        // message. Everything after the third tab is the message, tabs included.
        QTest::newRow("repeating") << "daily 09:00\t2026-12-13T08:00:00Z\t\tWater the plants" << true;
        QTest::newRow("acknowledged") << "in 20m\t2026-12-13T15:40:00Z\t2026-12-13T16:00:10Z\tTea" << true;
        QTest::newRow("tabs in the message") << "16:30\t2026-12-13T08:00:00Z\t\ta\tb\t\tc" << true;
        QTest::newRow("bad rule") << "daily 25:00\t2026-12-13T08:00:00Z\t\tx" << false;
        // off means no reminder, so it is no storable entry.
        QTest::newRow("off") << "off\t2026-12-13T08:00:00Z\t\tx" << false;
        QTest::newRow("bad set time") << "daily 09:00\tyesterday\t\tx" << false;
        QTest::newRow("bad acknowledgement") << "daily 09:00\t2026-12-13T08:00:00Z\tsoon\tx" << false;
        // Three fields are too few, and the message must also be non-empty.
        QTest::newRow("too few fields") << "daily 09:00\t2026-12-13T08:00:00Z\tx" << false;
        QTest::newRow("no message") << "daily 09:00\t2026-12-13T08:00:00Z\t\t" << false;
    }

    // What is read writes back the same text.
    void entryText()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        // A readable text must write back identically, including an empty acknowledgement.
        const std::optional<Reminders::Entry> entry = Reminders::fromText(text);
        QCOMPARE(bool(entry), readable);
        if (entry)
            QCOMPARE(Reminders::toText(*entry), text);
    }

    void followsItsMessage_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("number"); // given "daily 09:00"
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("expected");

        const QStringList abc{"a", "b", "c"};
        // Worked: the reminder goes on number 2, b, and after the reorder to c, a, b it shows at
        // 3. Matching is by exact text, so changing b to B loses it and both copies of a carry it.
        QTest::newRow("reordered") << abc << 2 << QStringList{"c", "a", "b"} << QStringList{"3:b=daily 09:00"};
        QTest::newRow("one before it removed") << abc << 3 << QStringList{"b", "c"} << QStringList{"2:c=daily 09:00"};
        QTest::newRow("added before it") << abc << 1 << QStringList{"new", "a", "b", "c"}
                                         << QStringList{"2:a=daily 09:00"};
        QTest::newRow("its message removed") << abc << 2 << QStringList{"a", "c"} << QStringList{};
        QTest::newRow("its message edited") << abc << 2 << QStringList{"a", "B", "c"} << QStringList{};
        QTest::newRow("twice in the list")
            << abc << 1 << QStringList{"a", "b", "a"} << QStringList{"1:a=daily 09:00", "3:a=daily 09:00"};
    }

    void followsItsMessage()
    {
        QFETCH(QStringList, before);
        QFETCH(int, number);
        QFETCH(QStringList, after);
        QFETCH(QStringList, expected);

        QCOMPARE(int(MessageList::replace(before)), int(MessageList::Problem::None));
        // The reminder is set once, before the list changes.
        const Reminders::Result set = Reminders::set(number, rule("daily 09:00"), at("2026-12-13T08:00:00Z"));
        QCOMPARE(int(set.problem), int(Reminders::Problem::None));
        QVERIFY(set.next);
        // The list is replaced without any call to Reminders; shown() alone must find the entry
        // again.
        QCOMPARE(int(MessageList::replace(after)), int(MessageList::Problem::None));
        QCOMPARE(shown(), expected);
    }

    // A message forgotten and put back (an import, a restore) has its
    // reminder again; one appended with the same text shares it.
    void comesBackWithItsMessage()
    {
        QCOMPARE(int(MessageList::replace({"a", "b"})), int(MessageList::Problem::None));
        QCOMPARE(int(Reminders::set(2, rule("weekly mon,thu 09:00"), at("2026-12-13T08:00:00Z")).problem),
                 int(Reminders::Problem::None));
        // Forgetting the list hides the reminder but keeps it, so putting b back at another number
        // shows it again.
        QVERIFY(MessageList::forget());
        QCOMPARE(shown(), QStringList{});
        QCOMPARE(int(MessageList::replace({"b"})), int(MessageList::Problem::None));
        QCOMPARE(shown(), QStringList{"1:b=weekly mon,thu 09:00"});
        // An appended message with the same text shares the one entry, so the entry appears twice.
        QCOMPARE(int(MessageList::append(QStringLiteral("b")).problem), int(MessageList::Problem::None));
        QCOMPARE(shown(), (QStringList{"1:b=weekly mon,thu 09:00", "2:b=weekly mon,thu 09:00"}));
    }

    void offRemovesAndNumbersAreChecked()
    {
        QCOMPARE(int(MessageList::replace({"a", "b"})), int(MessageList::Problem::None));
        const QDateTime now = at("2026-12-13T08:00:00Z");
        // Numbers are 1-based and checked against the list, so with two messages both 0 and 3 are
        // refused.
        QCOMPARE(int(Reminders::set(3, rule("daily 09:00"), now).problem), int(Reminders::Problem::NoMessage));
        QCOMPARE(int(Reminders::set(0, rule("daily 09:00"), now).problem), int(Reminders::Problem::NoMessage));
        QCOMPARE(int(Reminders::set(1, rule("daily 09:00"), now).problem), int(Reminders::Problem::None));
        QCOMPARE(int(Reminders::set(2, rule("every 2h"), now).problem), int(Reminders::Problem::None));
        QCOMPARE(shown(), (QStringList{"1:a=daily 09:00", "2:b=every 2h"}));
        // A default Rule turns the reminder off: it gives no next time and removes the entry.
        const Reminders::Result off = Reminders::set(1, Reminder::Rule{}, now);
        QCOMPARE(int(off.problem), int(Reminders::Problem::None));
        QVERIFY(!off.next);
        QCOMPARE(shown(), QStringList{"2:b=every 2h"});
        // Count drops to 1 and key 2 is gone, so b's remaining entry was moved down to key 1.
        QCOMPARE(raw(QStringLiteral("Count")), QStringLiteral("1"));
        QCOMPARE(raw(QStringLiteral("2")), QStringLiteral("<absent>"));
    }

    // A value that cannot be read is ignored, and written back exactly as it was.
    void unreadableValueKept()
    {
        QCOMPARE(int(MessageList::replace({"a", "b"})), int(MessageList::Problem::None));
        // This value is not an entry that fromText can read.
        const QString garbage = QStringLiteral("someday\tnever\t\ta");
        setRaw(QStringLiteral("Count"), QStringLiteral("2"));
        setRaw(QStringLiteral("1"), garbage);
        setRaw(QStringLiteral("2"), QStringLiteral("daily 09:00\t2026-12-13T08:00:00Z\t\tb"));
        // The unreadable slot 1 is skipped, and b's entry in slot 2 shows.
        QCOMPARE(shown(), QStringList{"2:b=daily 09:00"});

        QCOMPARE(int(Reminders::set(1, rule("16:30"), at("2026-12-13T08:00:00Z")).problem),
                 int(Reminders::Problem::None));
        QCOMPARE(int(Reminders::set(2, Reminder::Rule{}, at("2026-12-13T08:00:00Z")).problem),
                 int(Reminders::Problem::None));
        QCOMPARE(shown(), QStringList{"1:a=16:30"});
        // The garbage stays in slot 1 and Count stays 2: removing b freed slot 2, which now holds
        // a's new entry.
        QCOMPARE(raw(QStringLiteral("1")), garbage);
        QCOMPARE(raw(QStringLiteral("Count")), QStringLiteral("2"));
    }

    // Added with its rule in the same write, shown.
    void appendWithRule()
    {
        QCOMPARE(int(MessageList::replace({"a"})), int(MessageList::Problem::None));
        int number = 0;
        // Appends the message and sets its rule in one write; number receives the new message's
        // position.
        const Reminders::Result r =
            Reminders::appendWith(QStringLiteral("call\tback"), rule("in 20m"), at("2026-12-13T08:00:00Z"), &number);
        QCOMPARE(int(r.problem), int(Reminders::Problem::None));
        QCOMPARE(number, 2);
        // in 20m from 08:00 UTC is due at 08:20 UTC.
        QCOMPARE(r.next->toUTC(), at("2026-12-13T08:20:00Z"));
        // The tab in the message survives the trip through the store.
        QCOMPARE(shown(), QStringList{"2:call\tback=in 20m"});
        QCOMPARE(MessageList::shownNumber(), 2);
    }

    // A once-rule ends with its acknowledgement; a repeating one moves on.
    void acknowledgement()
    {
        // once gets a once rule and daily a repeating one; the names are message texts, which
        // acknowledge matches.
        QCOMPARE(int(MessageList::replace({"once", "daily"})), int(MessageList::Problem::None));
        const QDateTime set = at("2026-12-13T08:00:00Z");
        Reminders::set(1, rule("in 10m"), set);
        Reminders::set(2, rule("every 1h"), set);
        // Acknowledged after its due time of 08:10, the once rule's entry is deleted.
        QVERIFY(Reminders::acknowledge(QStringLiteral("once"), at("2026-12-13T08:12:00.400Z")));
        QVERIFY(Reminders::acknowledge(QStringLiteral("daily"), at("2026-12-13T09:30:00Z")));
        QCOMPARE(shown(), QStringList{"2:daily=every 1h"});
        // Only daily's entry remains, so it sits at index 0.
        const Reminders::Entry daily = Reminders::load().value(0);
        QCOMPARE(daily.acknowledged, at("2026-12-13T09:30:00Z"));
        // every 1h counts from the 08:00 setting, so the first boundary after 09:31 is 10:00.
        QCOMPARE(Reminders::nextDue(daily, at("2026-12-13T09:31:00Z"))->toUTC(), at("2026-12-13T10:00:00Z"));
    }

    // The editor changing a message's text takes its reminder along.
    void carriedToNewText()
    {
        QCOMPARE(int(MessageList::replace({"a", "b"})), int(MessageList::Problem::None));
        Reminders::set(1, rule("daily 09:00"), at("2026-12-13T08:00:00Z"));
        // The text change and carryIn share one edit, so the message and its reminder move in the
        // same write. Without carryIn the edited text would lose its reminder, as in
        // followsItsMessage.
        const MessageList::Problem p =
            MessageList::changeList([](SettingsStore::Edit &edit, const MessageList::Stored &) {
                edit.set(MessageList::Keys::Messages, MessageList::Keys::message(1), QStringLiteral("A"));
                Reminders::carryIn(edit, QStringLiteral("a"), QStringLiteral("A"));
                return MessageList::Problem::None;
            });
        QCOMPARE(int(p), int(MessageList::Problem::None));
        QCOMPARE(shown(), QStringList{"1:A=daily 09:00"});
    }

    // Reminders of messages gone stay up to a limit; the oldest of them go first.
    void deadOnesTrimmedOldestFirst()
    {
        QCOMPARE(int(MessageList::replace({"kept"})), int(MessageList::Problem::None));
        const QDateTime base = at("2026-01-01T00:00:00Z");
        QCOMPARE(int(SettingsStore::transact([&](SettingsStore::Edit &edit) {
                     // Fills the store up to MaxKept with entries whose messages are not in the
                     // list; entry k is set MaxKept-k days after base, so entry MaxKept, set at
                     // base itself, is the oldest.
                     for (int k = 1; k <= Reminders::MaxKept; ++k) {
                         Reminders::Entry e;
                         e.rule = rule("daily 09:00");
                         // The first is the newest.
                         e.setAt = base.addDays(Reminders::MaxKept - k);
                         e.message = QStringLiteral("gone %1").arg(k);
                         edit.set(Reminders::Keys::Reminders, Reminders::Keys::entry(k), Reminders::toText(e));
                     }
                     edit.set(Reminders::Keys::Reminders, Reminders::Keys::Count, QString::number(Reminders::MaxKept));
                     return true;
                 })),
                 int(SettingsStore::Outcome::Done));
        // One live reminder takes the store one past the limit, so the count must come back to
        // MaxKept by dropping the oldest dead entry while the live one and the newest dead one
        // stay.
        Reminders::set(1, rule("daily 10:00"), base);
        const QList<Reminders::Entry> entries = Reminders::load();
        QCOMPARE(int(entries.size()), Reminders::MaxKept);
        QVERIFY(Reminders::find(entries, QStringLiteral("kept")));
        QVERIFY(Reminders::find(entries, QStringLiteral("gone 1")));
        QVERIFY(!Reminders::find(entries, QStringLiteral("gone %1").arg(Reminders::MaxKept)));
    }

    void rotationStored()
    {
        // With nothing stored, the rotation is 0 seconds.
        QCOMPARE(Reminders::rotation().seconds, 0);
        QVERIFY(Reminders::setRotation(*Rotation::parse(QStringLiteral("90 min"))));
        SettingsStore::refresh();
        // The rotation is kept in the Messages group in normal form: 90 min is written 90m, which
        // is 5400 seconds.
        QCOMPARE(SettingsStore::Get(MessageList::Keys::Messages, Reminders::Keys::Rotation, QString()),
                 QStringLiteral("90m"));
        QCOMPARE(Reminders::rotation().seconds, 5400);
        // A default Interval removes the key instead of storing zero.
        QVERIFY(Reminders::setRotation(Rotation::Interval{}));
        SettingsStore::refresh();
        QVERIFY(!SettingsStore::isStored(MessageList::Keys::Messages, Reminders::Keys::Rotation));
    }
};

QTEST_GUILESS_MAIN(TestReminderStore)
#include "tst_reminderstore.moc"
