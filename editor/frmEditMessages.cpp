#include "editor/frmEditMessages.h"

#include "assets/Assets.h"
#include "editor/frmEarlierLists.h"
#include "editor/frmReminder.h"
#include "platform/Dialogs.h"
#include "settings/EarlierLists.h"
#include "settings/MessageList.h"
#include "settings/Reminders.h"
#include "settings/SettingsStore.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

namespace {

const QString InputTitle = QStringLiteral("Ruvelin's Notavo");

// An item's text as it was read from the store.
constexpr int StoredTextRole = Qt::UserRole + 1;
// A rule set here for the item, in its normal form ("off" to remove one),
// stored with the list by OK.
constexpr int NewRuleRole = Qt::UserRole + 2;

// How long opening waits for a settings file another program is still
// writing, so that the list shown is the one OK will compare with.
constexpr int OpeningWaitMs = 2500;

// Editing an item to nothing keeps its text: an empty message cannot be added
// either, and an accidental clear should not lose the message.
class MessageDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Only the message is typed here; the reminder column shows what is set.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() != 0)
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && line->text().isEmpty())
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

} // namespace

frmEditMessages::frmEditMessages(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmEditMessages"));
    setWindowTitle(QStringLiteral("Current Messages"));
    setWindowIcon(Assets::editorIcon());
    // The rotation's row below the buttons.
    setFixedSize(342, 290);
    setSizeGripEnabled(false);

    createControls();
    placeOnScreen();
    Form_Load();
    btnOK->setFocus();
}

frmEditMessages::~frmEditMessages()
{
    // The list goes with the dialog's children, after this part of the
    // dialog: what it says of its items then is no longer the editor's business.
    ListView1->disconnect(this);
    ListView1->removeEventFilter(this);
    ListView1->viewport()->removeEventFilter(this);
}

void frmEditMessages::createControls()
{
    const auto button = [this](const char *name, const QString &text, int x, int y) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, y, 73, 25);
        return b;
    };
    btnOK = button("btnOK", QStringLiteral("OK"), 176, 224);
    btnCancel = button("btnCancel", QStringLiteral("Cancel"), 256, 224);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(8, 8, 329, 161);
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({QStringLiteral("Description"), QStringLiteral("Reminder")});
    ListView1->setColumnWidth(0, 190);
    ListView1->header()->setSectionsMovable(false);
    ListView1->header()->setSectionsClickable(false);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSortingEnabled(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setTextElideMode(Qt::ElideRight);
    ListView1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    ListView1->setItemDelegate(new MessageDelegate(ListView1));
    ListView1->setAccessibleName(QStringLiteral("Messages"));
    // Delete in the list removes the selected message as Remove does; while
    // a message is being edited the key stays with the text.
    auto *removeKey = new QShortcut(QKeySequence::Delete, ListView1);
    removeKey->setContext(Qt::WidgetShortcut);

    btnAdd = button("btnAdd", QStringLiteral("Add"), 176, 176);
    btnRemove = button("btnRemove", QStringLiteral("Remove"), 256, 176);
    // Left of OK, where the row of buttons has room for a wider one.
    btnEarlierLists = button("btnEarlierLists", QStringLiteral("Earlier lists\u2026"), 8, 224);
    btnEarlierLists->resize(97, 25);
    btnEarlierLists->setEnabled(!EarlierLists::list().isEmpty());
    btnEarlierLists->setToolTip(btnEarlierLists->isEnabled()
                                    ? QStringLiteral("Load a list you had before; OK keeps it.")
                                    : QStringLiteral("No earlier lists yet: each list you replace is kept here."));

    // In the free space left of Add, for the selected message.
    btnReminder = button("btnReminder", QStringLiteral("Reminder\u2026"), 8, 176);
    btnReminder->resize(97, 25);
    btnReminder->setEnabled(false);
    btnReminder->setToolTip(QStringLiteral("Set when the note reminds you of the selected message (F3)."));
    auto *reminderKey = new QShortcut(Qt::Key_F3, this);
    // The menu of the list, by the pointer or by the menu key.
    ListView1->installEventFilter(this);
    ListView1->viewport()->installEventFilter(this);

    // "Show the next message every [off, 1, 5, 15, 30, 60] minutes".
    auto *rotationLabel = new QLabel(QStringLiteral("Show the next message &every"), this);
    rotationLabel->setObjectName(QStringLiteral("labRotation"));
    cboRotation = new QComboBox(this);
    cboRotation->setObjectName(QStringLiteral("cboRotation"));
    cboRotation->resize(64, 23);
    cboRotation->addItem(QStringLiteral("off"), 0);
    for (int minutes : {1, 5, 15, 30, 60})
        cboRotation->addItem(QString::number(minutes), minutes * 60);
    rotationLabel->setBuddy(cboRotation);
    auto *minutesLabel = new QLabel(QStringLiteral("minutes"), this);
    minutesLabel->setObjectName(QStringLiteral("labRotationMinutes"));
    // One line, as wide as the desktop's font makes its words: a fixed width
    // cut "every" off under some fonts.
    const int labelWidth = rotationLabel->sizeHint().width();
    rotationLabel->setGeometry(8, 261, labelWidth, 17);
    cboRotation->move(8 + labelWidth + 4, 258);
    minutesLabel->setGeometry(cboRotation->geometry().right() + 7, 261, minutesLabel->sizeHint().width(), 17);
    const qint32 stored = Reminders::rotation().seconds;
    if (cboRotation->findData(stored) < 0) // set by a script: kept as it is
        cboRotation->addItem(Rotation::normalForm(Rotation::Interval{stored}), stored);
    cboRotation->setCurrentIndex(cboRotation->findData(stored));

    btnOK->setDefault(true);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, ListView1);
    setTabOrder(ListView1, btnReminder);
    setTabOrder(btnReminder, btnAdd);
    setTabOrder(btnAdd, btnRemove);
    setTabOrder(btnRemove, btnEarlierLists);
    setTabOrder(btnEarlierLists, cboRotation);

    connect(btnOK, &QPushButton::clicked, this, &frmEditMessages::btnOK_Click);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAdd, &QPushButton::clicked, this, &frmEditMessages::btnAdd_Click);
    connect(btnRemove, &QPushButton::clicked, this, &frmEditMessages::btnRemove_Click);
    connect(removeKey, &QShortcut::activated, this, &frmEditMessages::btnRemove_Click);
    connect(btnEarlierLists, &QPushButton::clicked, this, &frmEditMessages::btnEarlierLists_Click);
    connect(btnReminder, &QPushButton::clicked, this, &frmEditMessages::btnReminder_Click);
    connect(reminderKey, &QShortcut::activated, this, &frmEditMessages::btnReminder_Click);
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this,
            [this] { btnReminder->setEnabled(!ListView1->selectedItems().isEmpty()); });
    connect(ListView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (column == 0)
            showReminder(item);
    });
}

// Centred on the screen the note is on (the primary one), not over the note.
void frmEditMessages::placeOnScreen()
{
    QScreen *screen = parentWidget() ? parentWidget()->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
}

void frmEditMessages::Form_Load()
{
    // The list as it is on disk now: the user may have changed the file by
    // hand, and may have saved it a moment ago.
    SettingsStore::refresh(OpeningWaitMs);
    // A count that is not a number, or a negative one, is an empty list; the
    // note shows at most MaxMessages, so no more are read.
    showList(MessageList::load());
    // Nothing is selected: Remove stays harmless until the user picks a message.
}

void frmEditMessages::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    tellAboutTheLimit();
}

void frmEditMessages::tellAboutTheLimit()
{
    if (m_storedBeyondLimit == 0)
        return;
    // Said once the list is on screen, so the user sees what it is about.
    QTimer::singleShot(0, this, [this, stored = m_storedBeyondLimit] {
        Dialogs::message(this,
                         QStringLiteral("Your list holds %1 messages, but the note keeps at most %2. Only the "
                                        "first %2 are shown here, and only these %2 will be kept when you press OK.")
                             .arg(stored)
                             .arg(MessageList::MaxMessages),
                         InputTitle);
    });
    m_storedBeyondLimit = 0;
}

void frmEditMessages::showList(const MessageList::Stored &stored)
{
    // What OK compares with the list on disk, to see whether another program
    // changed it meanwhile.
    m_loaded = stored;
    m_reminders = Reminders::load();
    if (stored.count > MessageList::MaxMessages)
        m_storedBeyondLimit = stored.count;
    ListView1->clear();
    for (const QString &text : stored.items)
        addItem(text, true);
}

void frmEditMessages::addItem(const QString &text, bool stored)
{
    auto *item = new QTreeWidgetItem(ListView1, {text});
    // The text as stored, so a reminder follows its message when the text is edited.
    if (stored)
        item->setData(0, StoredTextRole, text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemNeverHasChildren);
    showReminder(item);
}

std::optional<Reminders::Entry> frmEditMessages::reminderOf(const QTreeWidgetItem *item) const
{
    if (const QVariant set = item->data(0, NewRuleRole); set.isValid()) {
        const std::optional<Reminder::Rule> rule = Reminder::parse(set.toString());
        if (!rule || rule->kind == Reminder::Kind::Off)
            return std::nullopt;
        // Not stored yet: it will count from OK.
        Reminders::Entry entry;
        entry.rule = *rule;
        entry.message = item->text(0);
        return entry;
    }
    // Its own text's reminder, else the one its stored text takes along.
    std::optional<Reminders::Entry> entry = Reminders::find(m_reminders, item->text(0));
    if (!entry && item->data(0, StoredTextRole).isValid())
        entry = Reminders::find(m_reminders, item->data(0, StoredTextRole).toString());
    return entry;
}

void frmEditMessages::showReminder(QTreeWidgetItem *item)
{
    std::optional<Reminders::Entry> entry = reminderOf(item);
    QString text;
    if (entry) {
        const QDateTime now = QDateTime::currentDateTime();
        if (!entry->setAt.isValid())
            entry->setAt = now.toUTC();
        text = Reminder::normalForm(entry->rule);
        if (const std::optional<QDateTime> next = Reminders::nextDue(*entry, now))
            text += QStringLiteral(" \u2013 ") + next->toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    if (item->text(1) != text) {
        item->setText(1, text);
        // The column is narrow: the whole of it where the pointer rests.
        item->setToolTip(1, text);
    }
}

void frmEditMessages::commitOpenEdit()
{
    if (QWidget *editor = ListView1->indexWidget(ListView1->currentIndex()))
        emit ListView1->itemDelegate()->commitData(editor);
}

bool frmEditMessages::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ContextMenu || (watched != ListView1 && watched != ListView1->viewport()))
        return QDialog::eventFilter(watched, event);
    auto *menuEvent = static_cast<QContextMenuEvent *>(event);
    if (menuEvent->reason() == QContextMenuEvent::Mouse && watched == ListView1->viewport()) {
        showListMenu(ListView1->itemAt(menuEvent->pos()), menuEvent->globalPos());
    } else {
        // The menu key: for the selected message, beside it.
        QTreeWidgetItem *item = ListView1->currentItem();
        const QRect rect = item ? ListView1->visualItemRect(item) : QRect();
        showListMenu(item, ListView1->viewport()->mapToGlobal(item ? rect.center() : QPoint()));
    }
    return true;
}

void frmEditMessages::showListMenu(QTreeWidgetItem *item, const QPoint &pos)
{
    if (!item)
        return;
    ListView1->setCurrentItem(item);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuList"));
    QAction *reminder = menu.addAction(QStringLiteral("&Reminder\u2026\tF3"));
    QAction *remove = menu.addAction(QStringLiteral("Re&move\tDel"));
    QAction *chosen = menu.exec(pos);
    if (chosen == reminder)
        btnReminder_Click();
    else if (chosen == remove)
        btnRemove_Click();
}

void frmEditMessages::btnReminder_Click()
{
    const QList<QTreeWidgetItem *> selected = ListView1->selectedItems();
    if (selected.isEmpty())
        return;
    commitOpenEdit();
    QTreeWidgetItem *item = selected.first();
    const std::optional<Reminders::Entry> current = reminderOf(item);
    frmReminder dialog(item->text(0), current, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString chosen = dialog.rule();
    if (chosen.isEmpty())
        return;
    // The stored rule chosen (unchanged, or back to it): nothing to write,
    // and the stored one keeps when it was set and acknowledged.
    item->setData(0, NewRuleRole, QVariant());
    const std::optional<Reminders::Entry> stored = reminderOf(item);
    if (chosen != (stored ? Reminder::normalForm(stored->rule) : QStringLiteral("off")))
        item->setData(0, NewRuleRole, chosen);
    showReminder(item);
}

void frmEditMessages::btnAdd_Click()
{
    if (ListView1->topLevelItemCount() >= MessageList::MaxMessages) {
        Dialogs::message(this, MessageList::describe(MessageList::Problem::Full), InputTitle);
        return;
    }
    const QString answer = Dialogs::inputText(this, QStringLiteral("Type nieuwe bericht."), InputTitle);
    if (answer.isEmpty())
        return;
    if (const MessageList::Problem p = MessageList::check(answer); p != MessageList::Problem::None) {
        Dialogs::message(this, MessageList::describe(p), InputTitle);
        return;
    }
    addItem(answer);
    QTreeWidgetItem *added = ListView1->topLevelItem(ListView1->topLevelItemCount() - 1);
    ListView1->setCurrentItem(added);
    ListView1->scrollToItem(added);
}

void frmEditMessages::btnRemove_Click()
{
    const QList<QTreeWidgetItem *> selected = ListView1->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = ListView1->indexOfTopLevelItem(selected.first());
    delete ListView1->takeTopLevelItem(row);
    // The message that moved up into its place, or the new last one.
    const int count = ListView1->topLevelItemCount();
    if (count > 0)
        ListView1->setCurrentItem(ListView1->topLevelItem(qMin(row, count - 1)));
}

void frmEditMessages::btnEarlierLists_Click()
{
    frmEarlierLists chooser(EarlierLists::list(), this);
    if (chooser.exec() != QDialog::Accepted)
        return;
    // In place of the list here, as any edit: stored only with OK.
    ListView1->clear();
    for (const QString &text : chooser.chosen().mid(0, MessageList::MaxMessages))
        addItem(text);
    ListView1->setFocus();
}

void frmEditMessages::btnOK_Click()
{
    // An edit still open in the list counts as typed.
    commitOpenEdit();
    QStringList items;
    QList<std::pair<QString, QString>> edited;       // stored text, new text
    QList<std::pair<QString, Reminder::Rule>> rules; // message, rule set here
    for (int k = 0; k < ListView1->topLevelItemCount(); ++k) {
        const QTreeWidgetItem *item = ListView1->topLevelItem(k);
        items << item->text(0);
        const QVariant stored = item->data(0, StoredTextRole);
        if (stored.isValid() && stored.toString() != item->text(0))
            edited.append({stored.toString(), item->text(0)});
        if (const QVariant rule = item->data(0, NewRuleRole); rule.isValid())
            rules.append({item->text(0), *Reminder::parse(rule.toString())});
    }
    // Reminders go with the messages whose text was edited, those set here
    // are stored, and the rotation too, in the same write. A rule set here
    // counts from this moment, as one set from the command line does.
    const Rotation::Interval rotation{cboRotation->currentData().toInt()};
    const auto carry = [edited, rules, rotation](SettingsStore::Edit &edit) {
        for (const auto &[from, to] : edited)
            Reminders::carryIn(edit, from, to);
        const QDateTime now = QDateTime::currentDateTime();
        for (const auto &[message, rule] : rules)
            Reminders::setIn(edit, message, rule, now);
        if (rotation.isOff())
            edit.remove(MessageList::Keys::Messages, Reminders::Keys::Rotation);
        else
            edit.set(MessageList::Keys::Messages, Reminders::Keys::Rotation, Rotation::normalForm(rotation));
    };

    MessageList::Problem problem = MessageList::replace(items, &m_loaded, carry);
    if (problem == MessageList::Problem::Changed) {
        switch (Dialogs::choose(
            this,
            QStringLiteral("Another program changed your messages while this list was open.\n\n"
                           "Keep my list: store this list in place of theirs; theirs is kept "
                           "among the earlier lists.\n"
                           "Take theirs: show their list here, to edit or keep.\n"
                           "Go back: return to this list without storing it."),
            InputTitle, {QStringLiteral("Keep my list"), QStringLiteral("Take theirs"), QStringLiteral("Go back")})) {
        case 0:
            problem = MessageList::replace(items, nullptr, carry);
            break;
        case 1:
            MessageList::rereadStore();
            showList(MessageList::load());
            tellAboutTheLimit();
            return;
        default:
            return;
        }
    }
    switch (problem) {
    case MessageList::Problem::None:
        accept();
        return;
    case MessageList::Problem::NotSaved:
        // The dialog stays open with the user's changes, to try again once
        // there is room, or to give up with Cancel.
        Dialogs::message(this,
                         QStringLiteral("Your messages could not be saved: the disk may be full, or the file\n%1\n"
                                        "cannot be written. The list on disk is unchanged.\n\n"
                                        "Make room on the disk and press OK again, or press Cancel.")
                             .arg(QDir::toNativeSeparators(SettingsStore::fileName())),
                         InputTitle);
        return;
    case MessageList::Problem::Busy:
    case MessageList::Problem::Unusable:
    case MessageList::Problem::TooLarge:
        Dialogs::message(this,
                         QStringLiteral("Your messages could not be saved.\n\n%1\n\nPress OK to try again, or Cancel.")
                             .arg(MessageList::describe(problem)),
                         InputTitle);
        return;
    default:
        // A message that is too long or a list that is too long: the user
        // can mend it here.
        Dialogs::message(this, MessageList::describe(problem), InputTitle);
        return;
    }
}
