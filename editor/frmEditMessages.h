#pragma once

#include "settings/MessageList.h"
#include "settings/Reminders.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The modal list of messages: Add, Remove, Earlier lists (loads a list the
// store kept), OK stores the list, Cancel not. It reads the list from the
// settings store when it is created; each opening uses a new dialog.
class frmEditMessages : public QDialog
{
    Q_OBJECT

public:
    explicit frmEditMessages(QWidget *parent = nullptr);
    ~frmEditMessages() override;

    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QTreeWidget *ListView1 = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnRemove = nullptr;
    QPushButton *btnEarlierLists = nullptr;
    QPushButton *btnReminder = nullptr;
    QComboBox *cboRotation = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void placeOnScreen();
    void Form_Load();
    void showList(const MessageList::Stored &stored);
    void tellAboutTheLimit();
    void addItem(const QString &text, bool stored = false);
    // The reminder column of item: the rule and when it is next due.
    void showReminder(QTreeWidgetItem *item);
    // The reminder item has in this editor: the one set here, else the stored one.
    std::optional<Reminders::Entry> reminderOf(const QTreeWidgetItem *item) const;
    void commitOpenEdit();
    // The list's menu for item, at pos (global).
    void showListMenu(QTreeWidgetItem *item, const QPoint &pos);
    void btnReminder_Click();
    void btnAdd_Click();
    void btnRemove_Click();
    void btnEarlierLists_Click();
    void btnOK_Click();

    // The list as it was read, to tell another program's change from none.
    MessageList::Stored m_loaded;
    // The reminders as they were read with the list.
    QList<Reminders::Entry> m_reminders;
    // The stored count when it is beyond the limit, until the user was told.
    qint32 m_storedBeyondLimit = 0;
};
