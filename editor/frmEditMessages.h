#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

// The modal list of messages: Add, Remove, OK stores the list, Cancel not.
class frmEditMessages : public QDialog
{
    Q_OBJECT

public:
    explicit frmEditMessages(QWidget *parent = nullptr);

    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QTreeWidget *ListView1 = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnRemove = nullptr;
};
