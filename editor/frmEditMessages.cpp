#include "editor/frmEditMessages.h"

#include <QPushButton>
#include <QTreeWidget>

frmEditMessages::frmEditMessages(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditMessages"));
    setWindowTitle(QStringLiteral("Current Messages"));
    ListView1 = new QTreeWidget(this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnAdd = new QPushButton(QStringLiteral("Add"), this);
    btnRemove = new QPushButton(QStringLiteral("Remove"), this);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}
