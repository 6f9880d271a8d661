#pragma once

#include "shapes/clsVorm.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

// Named shapes that act as buttons. Follows the pointer and announces, through
// Change, each time it passes into another hot spot or out of all of them.
class clsHotSpots : public QObject
{
    Q_OBJECT

public:
    explicit clsHotSpots(QObject *parent = nullptr);
    ~clsHotSpots() override;

    // Loads the shape file and appends it under the name, whether or not the
    // file could be read (a shape without corners never matches).
    void Add(const QString &filename, const QString &naam);

    // The name of the first hot spot, in the order added, under the point;
    // empty when there is none.
    QString CheckOp(qint16 x, qint16 y) const;

    // Raises Change, before returning, when the name under the point differs
    // from the one announced last.
    void SetCursorAt(qint16 x, qint16 y);

    int count() const { return int(ShapeList.size()); }
    const clsVorm &shape(int index) const { return *ShapeList.at(index); }
    QString name(int index) const { return NameList.at(index); }

signals:
    void Change(const QString &vormnaam);

private:
    std::vector<std::unique_ptr<clsVorm>> ShapeList;
    QStringList NameList;
    QString LastName;
};
