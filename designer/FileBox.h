#pragma once

#include <QString>

class QWidget;

// The editor's file dialog. Like a common dialog it keeps the last name chosen,
// so the next Open or Save As starts where the user was.
class FileBox
{
public:
    QString FileName;
    QString Filter = QStringLiteral("All files (*);;Shape files (*.dat)");

    // The chosen path, or an empty string when the user cancelled.
    QString ShowOpen(QWidget *parent);
    QString ShowSave(QWidget *parent);

    // A name whose last part holds * or ? is the pattern left in the box (the
    // dialog starts with "*.*"), not a file: it must not become one.
    static bool isPattern(const QString &name);
};
