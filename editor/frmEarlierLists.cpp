/*
 * Shows the lists passed in as one-level rows, in the order given: the time each was replaced in
 * local time, its message count and its first message. The constructor keeps a copy in m_lists,
 * and chosen() maps the current row's index back to the entry at the same index. Rows are added in
 * list order and not re-ordered here, so row k always stands for m_lists[k]. OK is enabled only
 * while a row is current, and Cancel or closing returns nothing.
 */
#include "editor/frmEarlierLists.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// With CustomizeWindowHint, only the listed title, system menu and close decorations are shown.
frmEarlierLists::frmEarlierLists(const QList<EarlierLists::Entry> &lists, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_lists(lists)
{
    setObjectName(QStringLiteral("frmEarlierLists"));
    setWindowTitle(QStringLiteral("Earlier Lists"));
    resize(460, 260);

    auto *label = new QLabel(QStringLiteral("Choose a list to load. It is kept when you press OK in the list of "
                                            "messages; Cancel there keeps the list you have."),
                             this);
    label->setWordWrap(true);

    lstEarlierLists = new QTreeWidget(this);
    lstEarlierLists->setObjectName(QStringLiteral("lstEarlierLists"));
    lstEarlierLists->setHeaderLabels(
        {QStringLiteral("Replaced"), QStringLiteral("Messages"), QStringLiteral("First message")});
    lstEarlierLists->setRootIsDecorated(false);
    lstEarlierLists->setItemsExpandable(false);
    lstEarlierLists->setUniformRowHeights(true);
    lstEarlierLists->setSelectionMode(QAbstractItemView::SingleSelection);
    lstEarlierLists->setAllColumnsShowFocus(true);
    lstEarlierLists->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstEarlierLists->header()->setSectionsMovable(false);
    lstEarlierLists->setAccessibleName(QStringLiteral("Earlier lists"));
    label->setBuddy(lstEarlierLists);
    // Row k is built from lists[k]. An entry with no messages shows a placeholder in place of its
    // first message.
    for (const EarlierLists::Entry &list : lists) {
        // Plain text, as typed: an item shows no markup.
        auto *item = new QTreeWidgetItem(lstEarlierLists,
                                         {list.when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                          QString::number(list.items.size()),
                                          list.items.isEmpty() ? QStringLiteral("(no messages)") : list.items.first()});
        // The count column is right-aligned so numbers line up.
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // Only selectable and enabled: no check box, editing, drag or drop.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
    }
    lstEarlierLists->resizeColumnToContents(0);
    lstEarlierLists->resizeColumnToContents(1);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(lstEarlierLists, 1);
    layout->addWidget(buttons);

    // The newest is the likeliest choice.
    if (lstEarlierLists->topLevelItemCount() > 0)
        lstEarlierLists->setCurrentItem(lstEarlierLists->topLevelItem(0));
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    // With no rows, for example an empty list, nothing is current and OK stays disabled.
    ok->setEnabled(lstEarlierLists->currentItem());
    connect(lstEarlierLists, &QTreeWidget::currentItemChanged, ok,
            [ok](QTreeWidgetItem *current) { ok->setEnabled(current); });
    // Activating a row accepts at once, as OK does.
    connect(lstEarlierLists, &QTreeWidget::itemActivated, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lstEarlierLists->setFocus();
}

QStringList frmEarlierLists::chosen() const
{
    // With no current item, indexOfTopLevelItem gives -1, and chosen() returns an empty list
    // rather than indexing m_lists.
    const int row = lstEarlierLists->indexOfTopLevelItem(lstEarlierLists->currentItem());
    return row >= 0 && row < m_lists.size() ? m_lists.at(row).items : QStringList();
}
