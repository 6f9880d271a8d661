#pragma once

#include "settings/Reminders.h"

#include <QDateTime>
#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QSpinBox;
class QTimeEdit;

// The reminder of one message, chosen in fields: a kind and only what that
// kind needs. It makes the rule's text, in the form people and scripts type
// it, and stores nothing itself: the editor keeps the rule until its own OK.
class frmReminder : public QDialog
{
    Q_OBJECT

public:
    // current: the message's reminder now (its rule, when it was set, when it
    // was last acknowledged), nothing for none.
    frmReminder(const QString &message, const std::optional<Reminders::Entry> &current, QWidget *parent = nullptr);

    // The rule the fields make, in its normal form; "off" for none. Empty
    // while the choice is incomplete.
    QString rule() const;

    // Where "now" comes from for the next time shown; the system clock by default.
    void setClock(std::function<QDateTime()> clock);

    QLabel *labMessage = nullptr;
    QComboBox *cboKind = nullptr;
    QTimeEdit *timeAt = nullptr;
    QDateEdit *dateOn = nullptr;
    QCheckBox *chkMon = nullptr;
    QCheckBox *chkTue = nullptr;
    QCheckBox *chkWed = nullptr;
    QCheckBox *chkThu = nullptr;
    QCheckBox *chkFri = nullptr;
    QCheckBox *chkSat = nullptr;
    QCheckBox *chkSun = nullptr;
    QSpinBox *spinDay = nullptr;
    QSpinBox *spinAmount = nullptr;
    QComboBox *cboUnit = nullptr;
    QLabel *labNext = nullptr;
    QDialogButtonBox *buttons = nullptr;

private:
    void createControls(const QString &message);
    void showRule(const Reminder::Rule &rule);
    void kindChanged();
    void unitChanged();
    void updateNext();
    // The rule the fields make, or nothing and why not.
    std::optional<Reminder::Rule> fieldsRule(QString *reason) const;
    QDateTime now() const;

    std::optional<Reminders::Entry> m_current;
    std::function<QDateTime()> m_clock;
    QFormLayout *m_form = nullptr;
    QWidget *m_days = nullptr;
    QWidget *m_span = nullptr;
};
