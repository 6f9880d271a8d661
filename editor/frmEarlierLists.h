#pragma once

#include "settings/EarlierLists.h"

#include <QDialog>

class QDialogButtonBox;
class QTreeWidget;

// The earlier lists to choose one from, newest first: when each was
// replaced, how many messages it held and the first of them. OK (or a double
// click) takes the selected one.
class frmEarlierLists : public QDialog
{
    Q_OBJECT

public:
    explicit frmEarlierLists(const QList<EarlierLists::Entry> &lists, QWidget *parent = nullptr);

    // The messages of the list selected.
    QStringList chosen() const;

    QTreeWidget *lstEarlierLists = nullptr;
    QDialogButtonBox *buttons = nullptr;

private:
    QList<EarlierLists::Entry> m_lists;
};
