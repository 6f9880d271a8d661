/*
 * Edits the reminder rule of one message in a fixed-size modal dialog. One form holds the fields
 * of every kind of rule, and only the rows the chosen kind uses are shown. Each change of a field
 * turns the fields into the text a person would type and reads it back with Reminder::parse. That
 * parsed rule drives the "Next:" line and whether OK is enabled, and a timer repeats this every 15
 * seconds. now() reads the clock given to setClock, else the system clock.
 */
#include "editor/frmReminder.h"

#include "schedule/ReminderRule.h"
#include "schedule/WallClock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Reminder::Kind;

// cboKind's item for a rule the fields cannot hold (a span in seconds or
// days that is not whole hours): shown as it is and kept as it is.
constexpr int KindAsSet = -1;

// Units of cboUnit, in seconds.
constexpr int Minute = 60;
// showRule shows a span in hours only when it divides by this evenly, so 7200 s shows as 2 hours
// but 5400 s shows as 90 minutes.
constexpr int Hour = 3600;

// How often the next time is worked out again while the dialog is open: an
// "in 20m" moves with the clock.
constexpr int RefreshMs = 15 * 1000;

// Used to show timeAt, to write the time into the rule text and to print the next time, so all
// three agree.
const QString TimeFormat = QStringLiteral("HH:mm");

// True for the kinds whose rule text ends in a time of day; Off, After, Every and KindAsSet (-1,
// through default) hide the time row.
bool needsTime(int kind)
{
    switch (Kind(kind)) {
    case Kind::AtTime:
    case Kind::AtMoment:
    case Kind::Daily:
    case Kind::Weekdays:
    case Kind::Weekly:
    case Kind::Monthly:
        return true;
    default:
        return false;
    }
}

// The two kinds whose rule text is "in" or "every" followed by a span.
bool needsSpan(int kind)
{
    return kind == int(Kind::After) || kind == int(Kind::Every);
}

} // namespace

// createControls must run before showRule, which fills the widgets it makes.
frmReminder::frmReminder(const QString &message, const std::optional<Reminders::Entry> &current, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_current(current)
{
    setObjectName(QStringLiteral("frmReminder"));
    setWindowTitle(QStringLiteral("Reminder"));
    setModal(true);
    createControls(message);
    // Without a current reminder, a default Rule fills the fields with the starting values in
    // showRule.
    showRule(current ? current->rule : Reminder::Rule{});

    // Parented to the dialog, so it stops when the dialog goes.
    auto *refresh = new QTimer(this);
    refresh->setObjectName(QStringLiteral("refreshTimer"));
    connect(refresh, &QTimer::timeout, this, &frmReminder::updateNext);
    refresh->start(RefreshMs);
    cboKind->setFocus();
}

void frmReminder::createControls(const QString &message)
{
    auto *outer = new QVBoxLayout(this);
    // The dialog takes the layout's size and cannot be resized by the user.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    labMessage = new QLabel(this);
    labMessage->setObjectName(QStringLiteral("labMessage"));
    labMessage->setTextFormat(Qt::PlainText);
    outer->addWidget(labMessage);

    // The fields of every kind in one box, sized below for the kind with the
    // most; the chosen kind's rows at its top.
    auto *fields = new QWidget(this);
    m_form = new QFormLayout(fields);
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_form->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    outer->addWidget(fields);

    cboKind = new QComboBox(this);
    cboKind->setObjectName(QStringLiteral("cboKind"));
    // The item data is int(kind), which kindChanged, fieldsRule and updateNext read back; the
    // order here is the order in the list.
    const std::pair<Kind, const char *> kinds[] = {
        {Kind::Off, "No reminder"},
        {Kind::After, "Once, in\u2026"},
        {Kind::AtTime, "Once, at a time"},
        {Kind::AtMoment, "On a date"},
        {Kind::Daily, "Every day"},
        {Kind::Weekdays, "Weekdays"},
        {Kind::Weekly, "Every week on\u2026"},
        {Kind::Monthly, "Every month on day\u2026"},
        {Kind::Every, "Every \u2026 minutes/hours"},
    };
    for (const auto &[kind, text] : kinds)
        cboKind->addItem(QString::fromUtf8(text), int(kind));
    m_form->addRow(QStringLiteral("&Reminder:"), cboKind);

    spinAmount = new QSpinBox(this);
    spinAmount->setObjectName(QStringLiteral("spinAmount"));
    cboUnit = new QComboBox(this);
    cboUnit->setObjectName(QStringLiteral("cboUnit"));
    cboUnit->addItem(QStringLiteral("minutes"), Minute);
    cboUnit->addItem(QStringLiteral("hours"), Hour);
    cboUnit->setAccessibleName(QStringLiteral("Unit"));
    m_span = new QWidget(this);
    auto *spanRow = new QHBoxLayout(m_span);
    spanRow->setContentsMargins(0, 0, 0, 0);
    spanRow->addWidget(spinAmount);
    spanRow->addWidget(cboUnit);
    spanRow->addStretch();
    m_form->addRow(QStringLiteral("&In:"), m_span);
    qobject_cast<QLabel *>(m_form->labelForField(m_span))->setBuddy(spinAmount);

    dateOn = new QDateEdit(this);
    dateOn->setObjectName(QStringLiteral("dateOn"));
    dateOn->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dateOn->setCalendarPopup(true);
    m_form->addRow(QStringLiteral("&Date:"), dateOn);

    m_days = new QWidget(this);
    auto *daysRow = new QHBoxLayout(m_days);
    daysRow->setContentsMargins(0, 0, 0, 0);
    // Each box's object name is "chk" plus its text without '&', for example "T&ue" gives
    // "chkTue"; fieldsRule cuts off "chk" and lowers it to "tue" for the rule text.
    const std::pair<QCheckBox **, const char *> days[] = {
        {&chkMon, "&Mon"}, {&chkTue, "T&ue"}, {&chkWed, "&Wed"}, {&chkThu, "T&hu"},
        {&chkFri, "&Fri"}, {&chkSat, "S&at"}, {&chkSun, "&Sun"},
    };
    for (const auto &[box, text] : days) {
        *box = new QCheckBox(QString::fromUtf8(text), m_days);
        (*box)->setObjectName(QStringLiteral("chk") + QString::fromUtf8(text).remove(QLatin1Char('&')));
        daysRow->addWidget(*box);
        connect(*box, &QCheckBox::toggled, this, &frmReminder::updateNext);
    }
    m_form->addRow(QStringLiteral("On:"), m_days);

    spinDay = new QSpinBox(this);
    spinDay->setObjectName(QStringLiteral("spinDay"));
    spinDay->setRange(1, 31);
    spinDay->setToolTip(QStringLiteral("In a shorter month, its last day."));
    m_form->addRow(QStringLiteral("On da&y:"), spinDay);

    timeAt = new QTimeEdit(this);
    timeAt->setObjectName(QStringLiteral("timeAt"));
    timeAt->setDisplayFormat(TimeFormat);
    m_form->addRow(QStringLiteral("&Time:"), timeAt);

    labNext = new QLabel(this);
    labNext->setObjectName(QStringLiteral("labNext"));
    labNext->setTextFormat(Qt::PlainText);
    outer->addSpacing(4);
    outer->addWidget(labNext);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    outer->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // As wide as every field at once and as tall as the kind with the most,
    // so the dialog keeps its size and its buttons their place whatever kind
    // is chosen; the message is cut to fit.
    const int width = qMax(m_form->sizeHint().width(), 300);
    // Each of the four optional rows is shown alone and the tallest form is kept. The time row is
    // not toggled here, so it counts in every measurement.
    int height = 0;
    const QList<QWidget *> rows{m_span, dateOn, m_days, spinDay};
    for (QWidget *shown : rows) {
        for (QWidget *row : rows)
            m_form->setRowVisible(row, row == shown);
        height = qMax(height, m_form->sizeHint().height());
    }
    fields->setMinimumSize(width, height);
    // Cut with an ellipsis to the fields' width, with the whole message in the tooltip.
    labMessage->setText(labMessage->fontMetrics().elidedText(QStringLiteral("For: ") + message, Qt::ElideRight, width));
    labMessage->setToolTip(message);
    // Room for the longer reasons on one line.
    labNext->setMinimumWidth(width);

    // Connected after the sizing loop, so the kind and unit handlers only run once the fields
    // exist.
    connect(cboKind, qOverload<int>(&QComboBox::currentIndexChanged), this, &frmReminder::kindChanged);
    connect(cboUnit, qOverload<int>(&QComboBox::currentIndexChanged), this, &frmReminder::unitChanged);
    connect(spinAmount, qOverload<int>(&QSpinBox::valueChanged), this, &frmReminder::updateNext);
    connect(spinDay, qOverload<int>(&QSpinBox::valueChanged), this, &frmReminder::updateNext);
    connect(timeAt, &QTimeEdit::timeChanged, this, &frmReminder::updateNext);
    connect(dateOn, &QDateEdit::dateChanged, this, &frmReminder::updateNext);

    setTabOrder(cboKind, spinAmount);
    setTabOrder(spinAmount, cboUnit);
    setTabOrder(cboUnit, dateOn);
    setTabOrder(dateOn, chkMon);
    setTabOrder(chkMon, chkTue);
    setTabOrder(chkTue, chkWed);
    setTabOrder(chkWed, chkThu);
    setTabOrder(chkThu, chkFri);
    setTabOrder(chkFri, chkSat);
    setTabOrder(chkSat, chkSun);
    setTabOrder(chkSun, spinDay);
    setTabOrder(spinDay, timeAt);
}

void frmReminder::showRule(const Reminder::Rule &rule)
{
    // Keeps kindChanged from running on half-set fields while the kind is chosen; it is called
    // once at the end.
    const QSignalBlocker blockKind(cboKind);
    // Fields a rule does not use start where a new reminder most often would.
    const QDateTime today = now();
    // Defaults are 09:00, tomorrow and today's day of the month.
    timeAt->setTime(rule.time.isValid() ? rule.time : QTime(9, 0));
    dateOn->setDate(rule.date.isValid() ? rule.date : today.date().addDays(1));
    spinDay->setValue(rule.dayOfMonth ? rule.dayOfMonth : today.date().day());
    const QList<QCheckBox *> days = {chkMon, chkTue, chkWed, chkThu, chkFri, chkSat, chkSun};
    for (int i = 0; i < int(days.size()); ++i)
        days.at(i)->setChecked(rule.days & Reminder::dayBit(Qt::DayOfWeek(i + 1)));

    int unit = Minute;
    qint64 amount = 20;
    bool fits = true;
    // For example, 5400 s gives unit Minute and amount 90, with fits true. 90 s gives amount 1 but
    // fits false, so the kind becomes KindAsSet.
    if (rule.kind == Kind::After || rule.kind == Kind::Every) {
        unit = rule.seconds % Hour == 0 ? Hour : Minute;
        amount = rule.seconds / unit;
        fits = rule.seconds % Minute == 0;
    }
    // The unit is set first so its range is in place before the amount is. unitChanged is called
    // directly because setCurrentIndex emits nothing when the index is unchanged, as for minutes.
    cboUnit->setCurrentIndex(cboUnit->findData(unit));
    unitChanged();
    spinAmount->setValue(int(amount));

    if (fits) {
        cboKind->setCurrentIndex(cboKind->findData(int(rule.kind)));
    } else {
        // "in 30s" and the like: shown as they are, kept unless another is chosen.
        cboKind->addItem(QStringLiteral("As set: ") + Reminder::normalForm(rule), KindAsSet);
        cboKind->setCurrentIndex(cboKind->count() - 1);
    }
    kindChanged();
}

void frmReminder::kindChanged()
{
    const int kind = cboKind->currentData().toInt();
    m_form->setRowVisible(m_span, needsSpan(kind));
    if (auto *label = qobject_cast<QLabel *>(m_form->labelForField(m_span)))
        label->setText(kind == int(Kind::Every) ? QStringLiteral("&Every:") : QStringLiteral("&In:"));
    m_form->setRowVisible(dateOn, kind == int(Kind::AtMoment));
    m_form->setRowVisible(m_days, kind == int(Kind::Weekly));
    m_form->setRowVisible(spinDay, kind == int(Kind::Monthly));
    m_form->setRowVisible(timeAt, needsTime(kind));
    updateNext();
}

void frmReminder::unitChanged()
{
    // Up to the longest span a rule takes, in the unit chosen.
    const int unit = cboUnit->currentData().toInt();
    // Integer division, so in hours the top value is the whole hours that fit in LongestSpan.
    spinAmount->setRange(1, int(Reminder::LongestSpan / unit));
    updateNext();
}

std::optional<Reminder::Rule> frmReminder::fieldsRule(QString *reason) const
{
    // For example, 90 minutes gives the span "90m" and 2 hours gives "2h".
    const int kind = cboKind->currentData().toInt();
    const QString time = timeAt->time().toString(TimeFormat);
    const QString span = QString::number(spinAmount->value()) +
                         (cboUnit->currentData().toInt() == Hour ? QStringLiteral("h") : QStringLiteral("m"));
    QString text;
    switch (kind) {
    case KindAsSet:
        // The rule as it was shown, not rebuilt from the fields, which cannot hold it.
        return m_current ? std::optional(m_current->rule) : std::nullopt;
    case int(Kind::Off):
        text = QStringLiteral("off");
        break;
    case int(Kind::After):
        text = QStringLiteral("in ") + span;
        break;
    case int(Kind::AtTime):
        text = time;
        break;
    case int(Kind::AtMoment):
        // The date comes first, then the time, as "yyyy-MM-dd HH:mm".
        text = dateOn->date().toString(QStringLiteral("yyyy-MM-dd ")) + time;
        break;
    case int(Kind::Daily):
        text = QStringLiteral("daily ") + time;
        break;
    case int(Kind::Weekdays):
        text = QStringLiteral("weekdays ") + time;
        break;
    case int(Kind::Weekly): {
        QStringList names;
        for (QCheckBox *box : {chkMon, chkTue, chkWed, chkThu, chkFri, chkSat, chkSun}) {
            if (box->isChecked())
                names << box->objectName().mid(3).toLower();
        }
        // No ticked day is refused here, with its own reason, before parsing.
        if (names.isEmpty()) {
            if (reason)
                *reason = QStringLiteral("Tick at least one day of the week.");
            return std::nullopt;
        }
        // For example, Mon and Thu ticked at 09:00 gives "weekly mon,thu 09:00".
        text = QStringLiteral("weekly ") + names.join(QLatin1Char(',')) + QLatin1Char(' ') + time;
        break;
    }
    case int(Kind::Monthly):
        // For example, day 31 at 09:00 gives "monthly 31 09:00".
        text = QStringLiteral("monthly %1 ").arg(spinDay->value()) + time;
        break;
    case int(Kind::Every):
        text = QStringLiteral("every ") + span;
        break;
    }
    // The rule's own reading decides, so the dialog can only make what a
    // person could have typed.
    QString why;
    // On failure, the parser's reason is passed on to updateNext for the label.
    const std::optional<Reminder::Rule> rule = Reminder::parse(text, &why);
    if (!rule && reason)
        *reason = why;
    return rule;
}

QString frmReminder::rule() const
{
    const std::optional<Reminder::Rule> rule = fieldsRule(nullptr);
    // An empty string when the fields do not make a rule.
    return rule ? Reminder::normalForm(*rule) : QString();
}

void frmReminder::updateNext()
{
    QString reason;
    // The reason stays empty unless fieldsRule, or a case below, sets one; the label shows it when
    // there is no next time.
    const std::optional<Reminder::Rule> rule = fieldsRule(&reason);
    const QDateTime at = now();
    std::optional<QDateTime> next;
    if (rule && rule->kind == Kind::Off) {
        reason = QStringLiteral("No reminder for this message.");
    } else if (rule && rule->kind == Kind::AtMoment &&
               WallClock::moment(rule->date, rule->time, QTimeZone::systemTimeZone()) <= at) {
        reason = QStringLiteral("That moment has passed: choose a later date or time.");
    } else if (rule) {
        // The reminder as it stands while its rule is unchanged; a new rule
        // counts from now (from when OK stores it, a moment later).
        Reminders::Entry entry;
        // An unchanged rule keeps the stored entry and its fields, so the next time matches what
        // the stored reminder will do. A changed rule starts a fresh entry stamped now, in UTC.
        if (m_current && m_current->rule == *rule)
            entry = *m_current;
        entry.rule = *rule;
        if (!entry.setAt.isValid())
            entry.setAt = at.toUTC();
        // No next time means the rule will not fire again, and OK stays disabled.
        next = Reminders::nextDue(entry, at);
        if (!next)
            reason = QStringLiteral("Done: it will not come again.");
    }
    // Off needs no next time to be complete.
    const bool complete = rule && (next || rule->kind == Kind::Off);
    labNext->setText(next ? QStringLiteral("Next: ") +
                                QLocale::c().toString(*next, QStringLiteral("ddd yyyy-MM-dd ") + TimeFormat)
                          : reason);
    // KindAsSet always allows OK, keeping the rule as it is.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(complete || cboKind->currentData().toInt() == KindAsSet);
}

void frmReminder::setClock(std::function<QDateTime()> clock)
{
    // Recomputes at once so the label reflects the new clock.
    m_clock = std::move(clock);
    updateNext();
}

QDateTime frmReminder::now() const
{
    // Local time, the same zone the AtMoment check in updateNext uses.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}
