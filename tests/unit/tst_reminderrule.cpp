// Reminder rules: what each text means, its normal form, and when it is due,
// over month ends, leap years, changes of the clocks and a clock that is set.
#include "schedule/ReminderRule.h"
#include "schedule/WallClock.h"

#include <QtTest>

#include <limits>

namespace {

// The due table uses only these two zones, and initTestCase fails the run if either is missing;
// the rarer zones appear only in wallClock.
const QString Amsterdam = QStringLiteral("Europe/Amsterdam");
const QString NewYork = QStringLiteral("America/New_York");

QTimeZone zoneNamed(const QString &name)
{
    // Looks the zone up by its IANA id; the result is invalid when the system's time-zone database
    // lacks the id, which initTestCase and wallClock both check before use.
    return QTimeZone(name.toLatin1());
}

// "2026-03-29T03:00+02:00" as QDateTime writes a moment in a zone, seconds and
// all; it writes an offset of zero as Z only where the moment has no zone.
QString iso(const QString &text)
{
    // An empty text parses to an invalid QDateTime, and that writes as an empty string, so the
    // tables' empty cells pass through unchanged. Comparing written text rather than QDateTime
    // values also checks the offset, not just the instant.
    QString written = QDateTime::fromString(text, Qt::ISODate).toString(Qt::ISODate);
    if (written.endsWith(QLatin1Char('Z')))
        written.replace(written.size() - 1, 1, QStringLiteral("+00:00"));
    return written;
}

QString written(const std::optional<QDateTime> &moment)
{
    // No moment writes as the empty string, so it matches an empty cell after iso.
    return moment ? moment->toString(Qt::ISODate) : QString();
}

} // namespace

// Checks four things: the reminder rule text through parse and normalForm, WallClock's mapping of
// a local date and time to a moment, and Reminder::nextDue and missed over one shared table. Every
// moment comes from a fixed string, never from the running clock.
class TestReminderRule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void parse_data();
    void parse();
    void normalFormOfEveryShape();
    void wallClock_data();
    void wallClock();
    void due_data();
    void due();
    void nothingFromInvalidInput();
};

void TestReminderRule::initTestCase()
{
    // Stops the run early when tzdata lacks a zone that most rows need, instead of failing row
    // after row.
    for (const QString &name : {Amsterdam, NewYork})
        QVERIFY2(zoneNamed(name).isValid(), qPrintable(name + " is missing: install tzdata"));
}

void TestReminderRule::parse_data()
{
    // Each row holds either a normal form or a reason, never both; parse() takes the refusal
    // branch when the normal form is empty.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normal"); // empty: not a rule
    QTest::addColumn<QString>("reason");

    auto rule = [](const char *name, const char *text, const char *normal) {
        QTest::newRow(name) << text << normal << QString();
    };
    auto refused = [](const char *name, const char *text, const char *reason) {
        QTest::newRow(name) << text << QString() << reason;
    };

    // Texts already in normal form must come back unchanged.
    rule("in minutes", "in 20m", "in 20m");
    rule("in hours", "in 2h", "in 2h");
    rule("in seconds", "in 30s", "in 30s");
    rule("in days", "in 3d", "in 3d");
    rule("at a time", "16:30", "16:30");
    rule("at a moment", "2026-12-24 09:00", "2026-12-24 09:00");
    rule("daily", "daily 09:00", "daily 09:00");
    rule("weekdays", "weekdays 09:00", "weekdays 09:00");
    rule("weekly", "weekly mon,thu 09:00", "weekly mon,thu 09:00");
    rule("monthly", "monthly 15 09:00", "monthly 15 09:00");
    rule("every minutes", "every 90m", "every 90m");
    rule("every hours", "every 2h", "every 2h");
    rule("off", "off", "off");

    // Case, blanks, tabs and newlines carry no meaning. Day lists are written in week order from
    // Monday, with duplicates dropped and full names cut to three letters.
    rule("capitals", "DAILY 09:00", "daily 09:00");
    rule("capital days", "Weekly MON,Thu 09:00", "weekly mon,thu 09:00");
    rule("capital off", "Off", "off");
    rule("capital unit", "IN 20M", "in 20m");
    rule("blanks around and between", "  weekly   mon ,  thu    09:00  ", "weekly mon,thu 09:00");
    rule("tabs", "\tdaily\t09:00\n", "daily 09:00");
    rule("days separated by blanks", "weekly mon thu 09:00", "weekly mon,thu 09:00");
    rule("days in week order", "weekly sun,thu,mon 09:00", "weekly mon,thu,sun 09:00");
    rule("full day names", "weekly Monday,Thursday 09:00", "weekly mon,thu 09:00");
    rule("a day twice", "weekly mon,mon 09:00", "weekly mon 09:00");
    rule("every day of the week", "weekly mon,tue,wed,thu,fri,sat,sun 9:00",
         "weekly mon,tue,wed,thu,fri,sat,sun 09:00");
    // An hour gains a leading zero and a day of the month loses one; a leading at is dropped.
    rule("one-digit hour", "daily 9:00", "daily 09:00");
    rule("midnight", "0:00", "00:00");
    rule("last minute of the day", "daily 23:59", "daily 23:59");
    rule("at before a time", "at 16:30", "16:30");
    rule("at before a moment", "at 2026-12-24 9:00", "2026-12-24 09:00");
    rule("one-digit month and day", "2026-1-5 9:05", "2026-01-05 09:05");
    rule("29 February of a leap year", "2028-02-29 12:00", "2028-02-29 12:00");
    rule("monthly on the 31st", "monthly 31 23:59", "monthly 31 23:59");
    rule("monthly day with a zero", "monthly 05 9:00", "monthly 5 09:00");
    // A span may have a blank or a spelled-out unit, and a bare number means minutes.
    rule("span with a blank", "in 20 m", "in 20m");
    rule("span in words", "every 90 minutes", "every 90m");
    rule("span in hours, word", "in 2 hours", "in 2h");
    rule("a bare number is minutes", "in 20", "in 20m");
    // The normal form uses the largest unit that divides the span evenly. 120m is exactly 2 hours,
    // so it becomes 2h, while 90m stays 90m because it is not a whole number of hours.
    rule("whole hours in minutes", "in 120m", "in 2h");
    rule("whole minutes in seconds", "in 60s", "in 1m");
    rule("a whole day in hours", "every 24h", "every 1d");
    // The limits: every needs at least 5 seconds, in needs at least 1 second, and neither may
    // exceed 366 days.
    rule("shortest every", "every 5s", "every 5s");
    rule("longest span", "in 366d", "in 366d");

    // Each refusal names the word at fault where there is one, and an empty rule points to off.
    refused("empty", "", "the rule is empty; 'off' means no reminder");
    refused("blanks only", "   ", "the rule is empty; 'off' means no reminder");
    refused("unknown word", "tomorrow", "unknown rule 'tomorrow': try 'in 20m', '16:30', 'daily 09:00' or 'off'");
    refused("unknown day", "weekly mon,mox 09:00", "unknown day 'mox'");
    refused("two-letter day", "weekly mo 09:00", "unknown day 'mo'");
    refused("empty day between commas", "weekly mon,,thu 09:00", "a day is missing in 'mon,,thu'");
    refused("weekly without days", "weekly 09:00", "'weekly' needs days and a time, as in 'weekly mon,thu 09:00'");
    // After weekly, a word that is not a day is taken as the time and refused as one.
    refused("weekly without time", "weekly mon thu", "'thu' is not a time such as 09:00");
    refused("hour 24", "daily 24:00", "hours run to 23");
    refused("minute 60", "daily 9:60", "minutes run to 59");
    // Minutes always need two digits, even where the hour has one.
    refused("one-digit minutes", "daily 9:5", "'9:5' is not a time such as 09:00");
    refused("hour alone", "daily 9", "'9' is not a time such as 09:00");
    refused("time with a dot", "daily 9.00", "'9.00' is not a time such as 09:00");
    refused("am/pm", "daily 9:00 am", "'am' after the time is not understood");
    refused("daily without time", "daily", "'daily' needs a time such as 09:00");
    refused("weekdays without time", "weekdays", "'weekdays' needs a time such as 09:00");
    refused("monthly day 32", "monthly 32 09:00", "days of the month run from 1 to 31");
    refused("monthly day 0", "monthly 0 09:00", "days of the month run from 1 to 31");
    refused("monthly without day", "monthly 09:00", "'monthly' needs a day and a time, as in 'monthly 15 09:00'");
    // A word where the day should be is reported with the range, not as an unknown word.
    refused("monthly with a word", "monthly last 09:00", "days of the month run from 1 to 31");
    refused("no such date", "2026-02-30 09:00", "there is no date 2026-02-30");
    refused("29 February of a common year", "2027-02-29 09:00", "there is no date 2027-02-29");
    refused("date without time", "2026-12-24", "a time such as 09:00 is missing after the date");
    refused("at alone", "at", "'at' needs a time such as 16:30 or 2026-12-24 09:00");
    refused("words after a moment", "2026-12-24 09:00 sharp", "'sharp' after the time is not understood");
    refused("unknown unit", "in 20x", "unknown unit 'x': use s, m, h or d");
    refused("in without span", "in", "a time span is missing, such as 20m, 2h or 30s");
    refused("negative span", "in -5m", "'-5m' is not a time span such as 20m, 2h or 30s");
    refused("two spans", "in 1h30m", "'1h30m' is not a time span such as 20m, 2h or 30s");
    refused("fraction", "in 1.5h", "'1.5h' is not a time span such as 20m, 2h or 30s");
    refused("zero span", "in 0m", "'in' needs at least 1 second");
    refused("every too short", "every 4s", "'every' needs at least 5 seconds");
    refused("every zero", "every 0", "'every' needs at least 5 seconds");
    refused("span past 366 days", "in 367d", "spans run to 366 days");
    // A number too large for an integer is refused like any other malformed span.
    refused("a number too long to hold", "every 99999999999999999999m",
            "'99999999999999999999m' is not a time span such as 20m, 2h or 30s");
    refused("words after off", "off now", "'now' after 'off' is not understood");
}

void TestReminderRule::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, normal);
    QFETCH(QString, reason);

    // Starts with text the call must overwrite; a refusal compares the reason exactly, so a stale
    // value would fail.
    QString why = QStringLiteral("left from before");
    const auto rule = Reminder::parse(text, &why);
    if (normal.isEmpty()) {
        // If the text is wrongly accepted, the failure message shows what it was read as.
        QVERIFY2(!rule, qPrintable(rule ? Reminder::normalForm(*rule) : QString()));
        QCOMPARE(why, reason);
        QVERIFY(!why.contains(QLatin1Char('\n')));
        return;
    }
    QVERIFY2(rule, qPrintable(why));
    QCOMPARE(Reminder::normalForm(*rule), normal);
    // Parsing the normal form again, with no reason requested, must give an equal rule, so
    // normalForm followed by parse changes nothing.
    const auto again = Reminder::parse(normal);
    QVERIFY(again);
    QVERIFY(*again == *rule);
}

// Every day set, day of the month, time and span unit written and read back.
void TestReminderRule::normalFormOfEveryShape()
{
    // Builds the rules as values rather than text, so the round trip starts on the value side:
    // each must write a text that reads back equal.
    QList<Reminder::Rule> rules;
    // The values 1 to 127 run through every non-empty combination of seven bits. The time varies
    // with them (100 gives 04:40), so hours and minutes with one and two digits are both written.
    for (int days = 1; days < 128; ++days) {
        Reminder::Rule r;
        r.kind = Reminder::Kind::Weekly;
        r.days = Reminder::Days(days);
        r.time = QTime(days % 24, days % 60);
        rules << r;
    }
    // Every day of the month, including those some months lack, is written and read back.
    for (int day = 1; day <= 31; ++day) {
        Reminder::Rule r;
        r.kind = Reminder::Kind::Monthly;
        r.dayOfMonth = day;
        r.time = QTime(23, 59);
        rules << r;
    }
    // Spans chosen around unit edges. 59, 61 and 86399 seconds fit no larger unit and must stay in
    // seconds. 5400 is 90m, 3600 and 86400 are exactly 1h and 1d, 90000 is 25h, 5 is the shortest
    // every and the last is the 366-day limit.
    for (const qint64 seconds : {5LL, 59LL, 61LL, 90LL * 60, 3600LL, 86399LL, 86400LL, 90000LL, 366 * 86400LL}) {
        for (const Reminder::Kind kind : {Reminder::Kind::After, Reminder::Kind::Every}) {
            Reminder::Rule r;
            r.kind = kind;
            r.seconds = seconds;
            rules << r;
        }
    }
    // The three kinds that carry only a time of day, at one minute past midnight.
    for (const Reminder::Kind kind : {Reminder::Kind::AtTime, Reminder::Kind::Daily, Reminder::Kind::Weekdays}) {
        Reminder::Rule r;
        r.kind = kind;
        r.time = QTime(0, 1);
        rules << r;
    }
    Reminder::Rule moment;
    moment.kind = Reminder::Kind::AtMoment;
    moment.date = QDate(1999, 12, 31);
    moment.time = QTime(23, 59);
    // A moment already in the past must round-trip too, as must a default Rule.
    rules << moment << Reminder::Rule{};

    for (const Reminder::Rule &r : rules) {
        const QString text = Reminder::normalForm(r);
        QString why;
        const auto back = Reminder::parse(text, &why);
        QVERIFY2(back, qPrintable(text + ": " + why));
        QVERIFY2(*back == r, qPrintable(text + " reads back as " + Reminder::normalForm(*back)));
        // Every normal form is lower case, whatever the days or unit.
        QCOMPARE(text, text.toLower());
    }
}

void TestReminderRule::wallClock_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("moment");

    // The expected moment goes through iso so it is written the way the result will be.
    auto row = [](const char *name, const QString &zone, QDate date, QTime time, const char *moment) {
        QTest::newRow(name) << zone << date << time << iso(moment);
    };
    // In Amsterdam, 02:00 to 03:00 does not exist on the spring change day and is shown twice on
    // the autumn one.
    const QDate amsSpring(2026, 3, 29);
    const QDate amsAutumn(2026, 10, 25);
    row("winter", Amsterdam, QDate(2026, 12, 13), QTime(9, 0), "2026-12-13T09:00+01:00");
    row("summer", Amsterdam, QDate(2026, 7, 1), QTime(9, 0), "2026-07-01T09:00+02:00");
    row("just before the gap", Amsterdam, amsSpring, QTime(1, 59), "2026-03-29T01:59+01:00");
    // Every wall time in the gap, from its start to its last second, maps to the first moment
    // after it, 03:00+02:00. It is not pushed on by the gap's length, so 02:30 gives 03:00, not
    // 03:30.
    row("start of the gap", Amsterdam, amsSpring, QTime(2, 0), "2026-03-29T03:00+02:00");
    row("inside the gap", Amsterdam, amsSpring, QTime(2, 30), "2026-03-29T03:00+02:00");
    row("last minute of the gap", Amsterdam, amsSpring, QTime(2, 59, 59), "2026-03-29T03:00+02:00");
    row("end of the gap", Amsterdam, amsSpring, QTime(3, 0), "2026-03-29T03:00+02:00");
    row("before the hour shown twice", Amsterdam, amsAutumn, QTime(1, 59), "2026-10-25T01:59+02:00");
    // A time shown twice takes its first showing, with the summer offset +02:00; 03:00 lies past
    // the repeat and is in winter time.
    row("hour shown twice, its start", Amsterdam, amsAutumn, QTime(2, 0), "2026-10-25T02:00+02:00");
    row("hour shown twice, inside", Amsterdam, amsAutumn, QTime(2, 30), "2026-10-25T02:30+02:00");
    row("after the hour shown twice", Amsterdam, amsAutumn, QTime(3, 0), "2026-10-25T03:00+01:00");
    // New York changes at 02:00 too, but the repeated hour there is 01:00 to 02:00.
    row("New York gap", NewYork, QDate(2026, 3, 8), QTime(2, 30), "2026-03-08T03:00-04:00");
    row("New York hour shown twice", NewYork, QDate(2026, 11, 1), QTime(1, 30), "2026-11-01T01:30-04:00");
    row("New York after it", NewYork, QDate(2026, 11, 1), QTime(2, 0), "2026-11-01T02:00-05:00");
    // A change by half an hour, and a day the clocks skipped altogether.
    row("half-hour gap", "Australia/Lord_Howe", QDate(2026, 10, 4), QTime(2, 15), "2026-10-04T02:30+11:00");
    // Lord Howe shifts by half an hour, so its gap and repeat last 30 minutes: 02:15 in the gap
    // becomes 02:30.
    row("half-hour shown twice", "Australia/Lord_Howe", QDate(2026, 4, 5), QTime(1, 45), "2026-04-05T01:45+11:00");
    // The whole local day is missing, so 09:00 on it lands at the start of the next day.
    row("a skipped day", "Pacific/Apia", QDate(2011, 12, 30), QTime(9, 0), "2011-12-31T00:00+14:00");
    // UTC has no changes, so the Amsterdam gap time stands as written.
    row("UTC", "UTC", QDate(2026, 3, 29), QTime(2, 30), "2026-03-29T02:30+00:00");
}

void TestReminderRule::wallClock()
{
    QFETCH(QString, zone);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QString, moment);

    const QTimeZone z = zoneNamed(zone);
    // A rare zone may be absent on some systems; the row is skipped rather than failed.
    if (!z.isValid())
        QSKIP(qPrintable(zone + " is not among this system's time zones"));
    const QDateTime m = WallClock::moment(date, time, z);
    QVERIFY(m.isValid());
    QCOMPARE(m.toString(Qt::ISODate), moment);
    // The result carries the named zone itself, not only a fixed offset.
    QCOMPARE(m.timeZone(), z);
}

// One table for both questions: what is waiting (missed) and when to wake (nextDue).
void TestReminderRule::due_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("setAt");
    QTest::addColumn<QString>("acknowledged"); // empty: never
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("next"); // empty: none
    // Empty when nothing waits; otherwise the one time that is waiting.
    QTest::addColumn<QString>("missed");

    auto row = [](const char *name, const QString &zone, const char *rule, const char *setAt, const char *ack,
                  const char *now, const char *next, const char *missed) {
        // Every cell goes through iso, so an empty one stays empty and the rest match the written
        // results.
        QTest::newRow(name) << zone << rule << iso(setAt) << iso(ack) << iso(now) << iso(next) << iso(missed);
    };
    const QString A = Amsterdam;
    const QString NY = NewYork;
    const char *const none = "";

    // Once, after a span: real time, whatever the clocks do.
    row("in 20m, not yet", A, "in 20m", "2026-12-13T10:00+01:00", none, "2026-12-13T10:05+01:00",
        "2026-12-13T10:20+01:00", none);
    // At the very moment it falls due it is already waiting: due at or before now means missed.
    row("in 20m, at its time", A, "in 20m", "2026-12-13T10:00+01:00", none, "2026-12-13T10:20+01:00",
        "2026-12-13T10:20+01:00", "2026-12-13T10:20+01:00");
    // Seen a day late, it still names its own time, and only once.
    row("in 20m, missed while away", A, "in 20m", "2026-12-13T10:00+01:00", none, "2026-12-14T08:00+01:00",
        "2026-12-13T10:20+01:00", "2026-12-13T10:20+01:00");
    // An acknowledgement after its due time ends a once rule, leaving nothing next and nothing
    // waiting.
    row("in 20m, acknowledged", A, "in 20m", "2026-12-13T10:00+01:00", "2026-12-13T10:21+01:00",
        "2026-12-13T10:30+01:00", none, none);
    row("in 30s", A, "in 30s", "2026-12-13T10:00+01:00", none, "2026-12-13T10:00:10+01:00", "2026-12-13T10:00:30+01:00",
        none);
    // Counted in real minutes: 01:50+01:00 is 00:50 UTC, 20 minutes on is 01:10 UTC, and after the
    // spring change that reads 03:10+02:00.
    row("in 20m over the spring gap", A, "in 20m", "2026-03-29T01:50+01:00", none, "2026-03-29T01:50+01:00",
        "2026-03-29T03:10+02:00", none);
    // A day in a span is 86400 seconds: 12:00+01:00 is 11:00 UTC, and 11:00 UTC a day later reads
    // 13:00+02:00.
    row("in 1d is 24 real hours over the spring gap", A, "in 1d", "2026-03-28T12:00+01:00", none,
        "2026-03-28T12:00+01:00", "2026-03-29T13:00+02:00", none);

    // Once, at the next time of day after it was set.
    row("16:30 later today", A, "16:30", "2026-12-13T10:00+01:00", none, "2026-12-13T10:00+01:00",
        "2026-12-13T16:30+01:00", none);
    // The time of day counts only after the setting; set at 17:00, or at 16:30 exactly, it waits
    // for the next day.
    row("16:30 set after it: tomorrow", A, "16:30", "2026-12-13T17:00+01:00", none, "2026-12-13T17:00+01:00",
        "2026-12-14T16:30+01:00", none);
    row("16:30 set at 16:30: tomorrow", A, "16:30", "2026-12-13T16:30+01:00", none, "2026-12-13T16:30+01:00",
        "2026-12-14T16:30+01:00", none);
    // A once rule missed for days falls due at its first time after the setting, not the latest
    // one passed.
    row("16:30 missed for days is due once", A, "16:30", "2026-12-13T10:00+01:00", none, "2026-12-15T17:00+01:00",
        "2026-12-13T16:30+01:00", "2026-12-13T16:30+01:00");
    row("16:30 acknowledged is done", A, "16:30", "2026-12-13T10:00+01:00", "2026-12-13T16:31+01:00",
        "2026-12-15T17:00+01:00", none, none);
    // The time falls in the spring gap and is moved to the gap's end, as WallClock does.
    row("02:30 on the spring day is 03:00", A, "02:30", "2026-03-28T20:00+01:00", none, "2026-03-28T20:00+01:00",
        "2026-03-29T03:00+02:00", none);
    row("02:30 on the autumn day: the first one", A, "02:30", "2026-10-24T20:00+02:00", none, "2026-10-24T20:00+02:00",
        "2026-10-25T02:30+02:00", none);
    // Set between the two 02:30s of the autumn day, it does not fire at the second one; the next
    // is the following day in winter time.
    row("02:30 set between its two showings: next day", A, "02:30", "2026-10-25T02:45+02:00", none,
        "2026-10-25T02:45+02:00", "2026-10-26T02:30+01:00", none);

    // Once, at a moment.
    row("a moment ahead", A, "2026-12-24 09:00", "2026-12-13T10:00+01:00", none, "2026-12-13T10:00+01:00",
        "2026-12-24T09:00+01:00", none);
    // A moment already past when the rule is set is still due at its own time, and it waits
    // straight away.
    row("a moment already past is due at once", A, "2026-12-24 09:00", "2026-12-25T10:00+01:00", none,
        "2026-12-25T10:00+01:00", "2026-12-24T09:00+01:00", "2026-12-24T09:00+01:00");
    row("a moment acknowledged", A, "2026-12-24 09:00", "2026-12-13T10:00+01:00", "2026-12-24T09:10+01:00",
        "2026-12-25T10:00+01:00", none, none);
    row("a moment in summer time", A, "2026-07-01 09:00", "2026-06-01T10:00+02:00", none, "2026-06-01T10:00+02:00",
        "2026-07-01T09:00+02:00", none);
    // Moments given as text follow WallClock in New York as well: the gap moves on to 03:00 and
    // the repeated hour takes its first showing.
    row("New York: a moment in the gap", NY, "2026-03-08 02:30", "2026-03-01T10:00-05:00", none,
        "2026-03-01T10:00-05:00", "2026-03-08T03:00-04:00", none);
    row("New York: a moment shown twice", NY, "2026-11-01 01:30", "2026-10-01T10:00-04:00", none,
        "2026-10-01T10:00-04:00", "2026-11-01T01:30-04:00", none);

    // Daily.
    row("daily across a month end", A, "daily 09:00", "2026-01-31T10:00+01:00", none, "2026-01-31T10:00+01:00",
        "2026-02-01T09:00+01:00", none);
    // Acknowledged just after that morning's 09:00, the next is the first 09:00 after the
    // acknowledgement, across the year end.
    row("daily across a year end", A, "daily 09:00", "2026-12-01T10:00+01:00", "2026-12-31T09:01+01:00",
        "2026-12-31T12:00+01:00", "2027-01-01T09:00+01:00", none);
    // Repeating rules keep the wall clock: this 09:00 is at +02:00, only 23 real hours after the
    // one before.
    row("daily keeps the wall clock over the spring change", A, "daily 09:00", "2026-03-01T10:00+01:00",
        "2026-03-28T09:05+01:00", "2026-03-28T12:00+01:00", "2026-03-29T09:00+02:00", none);
    row("daily 02:30 in the spring gap is 03:00", A, "daily 02:30", "2026-03-01T10:00+01:00", "2026-03-28T02:31+01:00",
        "2026-03-28T12:00+01:00", "2026-03-29T03:00+02:00", none);
    row("daily 02:30 the day after the gap", A, "daily 02:30", "2026-03-01T10:00+01:00", "2026-03-29T03:01+02:00",
        "2026-03-29T03:01+02:00", "2026-03-30T02:30+02:00", none);
    row("daily 02:30 in autumn: the first showing", A, "daily 02:30", "2026-10-01T10:00+02:00",
        "2026-10-24T02:31+02:00", "2026-10-24T12:00+02:00", "2026-10-25T02:30+02:00", none);
    // The second showing of 02:30 falls between the acknowledgement and now, yet it neither waits
    // nor comes next: each day's 02:30 happens once.
    row("daily 02:30 in autumn: not again at the second", A, "daily 02:30", "2026-10-01T10:00+02:00",
        "2026-10-25T02:31+02:00", "2026-10-25T02:40+01:00", "2026-10-26T02:30+01:00", none);
    row("New York: daily 02:30 in the spring gap", NY, "daily 02:30", "2026-03-01T10:00-05:00",
        "2026-03-07T02:31-05:00", "2026-03-07T12:00-05:00", "2026-03-08T03:00-04:00", none);
    row("New York: daily 01:30 in autumn, the first showing", NY, "daily 01:30", "2026-10-01T10:00-04:00",
        "2026-10-31T01:31-04:00", "2026-10-31T12:00-04:00", "2026-11-01T01:30-04:00", none);
    row("New York: daily 01:30 in autumn, not again", NY, "daily 01:30", "2026-10-01T10:00-04:00",
        "2026-11-01T01:31-04:00", "2026-11-01T01:35-05:00", "2026-11-02T01:30-05:00", none);
    // An acknowledgement at the due moment itself covers it.
    row("daily acknowledged at the very moment it fell due", A, "daily 09:00", "2026-12-01T10:00+01:00",
        "2026-12-13T09:00+01:00", "2026-12-13T09:00:30+01:00", "2026-12-14T09:00+01:00", none);
    // An acknowledgement older than the setting brings back nothing, and nothing before the
    // setting falls due.
    row("daily set after today's time; an older acknowledgement", A, "daily 09:00", "2026-12-13T12:00+01:00",
        "2026-12-01T09:05+01:00", "2026-12-13T12:00+01:00", "2026-12-14T09:00+01:00", none);

    // Weekdays and weekly day sets.
    row("weekdays: Friday to Monday", A, "weekdays 09:00", "2026-12-01T10:00+01:00", "2026-12-11T09:05+01:00",
        "2026-12-11T12:00+01:00", "2026-12-14T09:00+01:00", none);
    // Over the weekend nothing waits, and the next is still Monday.
    row("weekdays: nothing due over the weekend", A, "weekdays 09:00", "2026-12-01T10:00+01:00",
        "2026-12-11T09:05+01:00", "2026-12-13T23:00+01:00", "2026-12-14T09:00+01:00", none);
    row("weekdays: set on a Saturday", A, "weekdays 09:00", "2026-12-12T10:00+01:00", none, "2026-12-12T10:00+01:00",
        "2026-12-14T09:00+01:00", none);
    row("weekdays: Monday to Tuesday", A, "weekdays 09:00", "2026-12-01T10:00+01:00", "2026-12-14T09:05+01:00",
        "2026-12-14T12:00+01:00", "2026-12-15T09:00+01:00", none);
    row("weekly mon,thu: Monday to Thursday", A, "weekly mon,thu 09:00", "2026-12-01T10:00+01:00",
        "2026-12-14T09:05+01:00", "2026-12-14T12:00+01:00", "2026-12-17T09:00+01:00", none);
    row("weekly mon,thu: Thursday over the week's end", A, "weekly mon,thu 09:00", "2026-12-01T10:00+01:00",
        "2026-12-17T09:05+01:00", "2026-12-17T12:00+01:00", "2026-12-21T09:00+01:00", none);
    // When a weekly day's time has already passed at the setting, it comes round a week later.
    row("weekly sun set after Sunday's time: a week on", A, "weekly sun 18:00", "2026-12-13T19:00+01:00", none,
        "2026-12-13T19:00+01:00", "2026-12-20T18:00+01:00", none);
    row("weekly sat,sun: Sunday to Saturday", A, "weekly sat,sun 10:00", "2026-12-01T10:00+01:00",
        "2026-12-13T10:05+01:00", "2026-12-13T12:00+01:00", "2026-12-19T10:00+01:00", none);
    row("weekly fri,mon set on a Friday after its time", A, "weekly fri,mon 09:00", "2026-12-11T10:00+01:00", none,
        "2026-12-11T10:00+01:00", "2026-12-14T09:00+01:00", none);

    // Monthly, and days past a month's end.
    row("monthly 31 in February", A, "monthly 31 09:00", "2026-01-01T10:00+01:00", "2026-01-31T09:05+01:00",
        "2026-02-01T12:00+01:00", "2026-02-28T09:00+01:00", none);
    row("monthly 31 in a leap February", A, "monthly 31 09:00", "2028-01-01T10:00+01:00", "2028-01-31T09:05+01:00",
        "2028-02-01T12:00+01:00", "2028-02-29T09:00+01:00", none);
    row("monthly 29 in a common February", A, "monthly 29 09:00", "2027-01-01T10:00+01:00", "2027-01-29T09:05+01:00",
        "2027-01-29T12:00+01:00", "2027-02-28T09:00+01:00", none);
    row("monthly 31 back on March's 31st", A, "monthly 31 09:00", "2026-01-01T10:00+01:00", "2026-02-28T09:05+01:00",
        "2026-02-28T12:00+01:00", "2026-03-31T09:00+02:00", none);
    row("monthly 31 in April", A, "monthly 31 09:00", "2026-01-01T10:00+01:00", "2026-03-31T09:05+02:00",
        "2026-03-31T12:00+02:00", "2026-04-30T09:00+02:00", none);
    row("monthly 15 across a year end", A, "monthly 15 09:00", "2026-12-16T10:00+01:00", none, "2026-12-16T10:00+01:00",
        "2027-01-15T09:00+01:00", none);
    row("monthly 1 at midnight", A, "monthly 1 0:00", "2026-11-15T10:00+01:00", "2026-12-01T00:01+01:00",
        "2026-12-01T00:01+01:00", "2027-01-01T00:00+01:00", none);

    // Every: whole periods from when it was set.
    row("every 90m: a period after it was set", A, "every 90m", "2026-12-13T10:00+01:00", none,
        "2026-12-13T10:00+01:00", "2026-12-13T11:30+01:00", none);
    row("every 90m: at a boundary", A, "every 90m", "2026-12-13T10:00+01:00", none, "2026-12-13T11:30+01:00",
        "2026-12-13T11:30+01:00", "2026-12-13T11:30+01:00");
    // Worked: now is 70 hours, or 4200 minutes, after the setting. That is 46 whole periods of 90
    // minutes, 4140 minutes or 69 hours, so the latest boundary is 07:00 and it alone waits.
    row("every 90m after days away: the latest boundary", A, "every 90m", "2026-12-13T10:00+01:00",
        "2026-12-13T11:31+01:00", "2026-12-16T08:00+01:00", "2026-12-16T07:00+01:00", "2026-12-16T07:00+01:00");
    // The acknowledgement at 08:05 covers 07:00, and the next boundary is 07:00 plus 90 minutes.
    row("every 90m acknowledged after days away: the next boundary", A, "every 90m", "2026-12-13T10:00+01:00",
        "2026-12-16T08:05+01:00", "2026-12-16T08:05+01:00", "2026-12-16T08:30+01:00", none);
    // Acknowledged exactly at a boundary, that boundary is covered and the next one is two periods
    // from the setting.
    row("every 90m acknowledged at the very boundary", A, "every 90m", "2026-12-13T10:00+01:00",
        "2026-12-13T11:30+01:00", "2026-12-13T11:30:30+01:00", "2026-12-13T13:00+01:00", none);
    // 00:00+01:00 is 23:00 UTC; two real hours on is 01:00 UTC, which reads 03:00+02:00.
    row("every 2h counts real hours over the spring change", A, "every 2h", "2026-03-29T00:00+01:00", none,
        "2026-03-29T00:00+01:00", "2026-03-29T03:00+02:00", none);
    // 01:00+02:00 is 23:00 UTC; two hours on is 01:00 UTC, which after the autumn change reads
    // 02:00+01:00.
    row("every 2h counts real hours over the autumn change", A, "every 2h", "2026-10-25T01:00+02:00", none,
        "2026-10-25T01:00+02:00", "2026-10-25T02:00+01:00", none);

    // The clock set back: an acknowledgement ahead of now still holds.
    row("clock set back below an acknowledgement: daily", A, "daily 09:00", "2026-12-01T10:00+01:00",
        "2026-12-14T09:05+01:00", "2026-12-13T08:00+01:00", "2026-12-15T09:00+01:00", none);
    // Acknowledged at 12:10, the next boundary is 13:00 even though now reads 11:00.
    row("clock set back below an acknowledgement: every", A, "every 1h", "2026-12-13T10:00+01:00",
        "2026-12-13T12:10+01:00", "2026-12-13T11:00+01:00", "2026-12-13T13:00+01:00", none);
    row("clock set back below an acknowledgement: once", A, "in 20m", "2026-12-13T10:00+01:00",
        "2026-12-13T10:25+01:00", "2026-12-13T10:05+01:00", none, none);
    // A now before the setting changes nothing: the span still counts from the setting.
    row("clock set back before a span was set", A, "in 20m", "2026-12-13T10:00+01:00", none, "2026-12-13T09:00+01:00",
        "2026-12-13T10:20+01:00", none);
    // Nothing before the setting falls due, so the first 09:00 after it comes next.
    row("clock set back before a daily rule was set", A, "daily 09:00", "2026-12-13T12:00+01:00", none,
        "2026-12-12T08:00+01:00", "2026-12-14T09:00+01:00", none);

    // The clock set forward: the latest time passed over, once.
    row("clock set a week forward: the latest day", A, "daily 09:00", "2026-12-01T10:00+01:00",
        "2026-12-13T09:05+01:00", "2026-12-20T12:00+01:00", "2026-12-20T09:00+01:00", "2026-12-20T09:00+01:00");
    // Now is on a Wednesday morning, so the latest passed is the Monday before.
    row("clock set forward over weekly days", A, "weekly mon,thu 09:00", "2026-12-01T10:00+01:00",
        "2026-12-14T09:05+01:00", "2026-12-30T08:00+01:00", "2026-12-28T09:00+01:00", "2026-12-28T09:00+01:00");
    // The month-end rule holds here too: the latest monthly 31 passed is April's 30th, in summer
    // time.
    row("clock set months forward: monthly 31", A, "monthly 31 09:00", "2026-01-01T10:00+01:00",
        "2026-01-31T09:05+01:00", "2026-05-10T12:00+02:00", "2026-04-30T09:00+02:00", "2026-04-30T09:00+02:00");
    // One minute short of the time, nothing waits yet.
    row("clock set forward to just before the time", A, "daily 09:00", "2026-12-01T10:00+01:00",
        "2026-12-13T09:05+01:00", "2026-12-14T08:59+01:00", "2026-12-14T09:00+01:00", none);

    // An off rule never falls due and nothing ever waits.
    row("off", A, "off", "2026-12-13T10:00+01:00", none, "2026-12-20T10:00+01:00", none, none);
}

void TestReminderRule::due()
{
    QFETCH(QString, zone);
    QFETCH(QString, rule);
    QFETCH(QString, setAt);
    QFETCH(QString, acknowledged);
    QFETCH(QString, now);
    QFETCH(QString, next);
    QFETCH(QString, missed);

    QString why;
    const auto r = Reminder::parse(rule, &why);
    QVERIFY2(r, qPrintable(why));
    const QTimeZone z = zoneNamed(zone);
    // setAt and now keep the offsets written in the table; only the results are required to be in
    // z.
    const QDateTime set = QDateTime::fromString(setAt, Qt::ISODate);
    const QDateTime at = QDateTime::fromString(now, Qt::ISODate);
    std::optional<QDateTime> ack;
    // An empty cell means no acknowledgement at all, not an invalid moment.
    if (!acknowledged.isEmpty())
        ack = QDateTime::fromString(acknowledged, Qt::ISODate);

    // Both calls get the same inputs, so the two answers must agree.
    const auto due = Reminder::nextDue(*r, set, ack, at, z);
    const auto waiting = Reminder::missed(*r, set, ack, at, z);
    QCOMPARE(written(due), next);
    QCOMPARE(written(waiting), missed);
    // The results are given in the rule's zone, whatever offsets the inputs carry.
    if (due)
        QCOMPARE(due->timeZone(), z);
    // Due now exactly when something waits, and then both name the same time.
    QCOMPARE(due && *due <= at, bool(waiting));
}

void TestReminderRule::nothingFromInvalidInput()
{
    const auto daily = Reminder::parse(QStringLiteral("daily 09:00"));
    QVERIFY(daily);
    const QTimeZone z = zoneNamed(Amsterdam);
    const QDateTime set = QDateTime::fromString(iso("2026-12-13T10:00+01:00"), Qt::ISODate);
    // Two days after the setting, so a valid call surely finds a time.
    const QDateTime now = set.addDays(2);

    // The valid call comes first, so each empty result below is due to its one invalid argument.
    QVERIFY(Reminder::nextDue(*daily, set, std::nullopt, now, z));
    QVERIFY(!Reminder::nextDue(*daily, QDateTime(), std::nullopt, now, z));
    QVERIFY(!Reminder::nextDue(*daily, set, std::nullopt, QDateTime(), z));
    QVERIFY(!Reminder::nextDue(*daily, set, std::nullopt, now, QTimeZone()));
    // missed also gives nothing when the zone is invalid.
    QVERIFY(!Reminder::missed(*daily, set, std::nullopt, now, QTimeZone()));
    // An acknowledgement that is no moment counts as none: the latest day is waiting.
    QCOMPARE(written(Reminder::missed(*daily, set, QDateTime(), now, z)), iso("2026-12-15T09:00+01:00"));

    // Values made by hand that no text gives.
    Reminder::Rule noDays;
    // A weekly rule with no days has no occurrence at all.
    noDays.kind = Reminder::Kind::Weekly;
    noDays.time = QTime(9, 0);
    QVERIFY(!Reminder::nextDue(noDays, set, std::nullopt, now, z));
    Reminder::Rule noTime;
    // A default QTime is null, so this daily rule has no time to fall at.
    noTime.kind = Reminder::Kind::Daily;
    QVERIFY(!Reminder::nextDue(noTime, set, std::nullopt, now, z));
    Reminder::Rule endless;
    endless.kind = Reminder::Kind::Every;
    // Even a period too long to add to any date gives no next time.
    endless.seconds = std::numeric_limits<qint64>::max();
    QVERIFY(!Reminder::nextDue(endless, set, std::nullopt, now, z));
}

// Runs without any application object.
QTEST_APPLESS_MAIN(TestReminderRule)
#include "tst_reminderrule.moc"
