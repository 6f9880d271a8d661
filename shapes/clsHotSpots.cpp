/*
 * Keeps shapes and names in two lists that Add fills together, so an index into one matches the
 * other. SetCursorAt asks CheckOp for a name and emits Change only when that name is new.
 */
#include "shapes/clsHotSpots.h"

clsHotSpots::clsHotSpots(QObject *parent) : QObject(parent) {}

clsHotSpots::~clsHotSpots() = default;

void clsHotSpots::Add(const QString &filename, const QString &naam)
{
    auto shape = std::make_unique<clsVorm>();
    shape->Laad(filename);
    ShapeList.push_back(std::move(shape));
    NameList.append(naam);
}

QString clsHotSpots::CheckOp(qint16 x, qint16 y) const
{
    for (size_t k = 0; k < ShapeList.size(); ++k)
        if (ShapeList[k]->OpVorm(x, y))
            return NameList.at(int(k));
    return QString();
}

void clsHotSpots::SetCursorAt(qint16 x, qint16 y)
{
    const QString naam = CheckOp(x, y);
    // LastName starts empty, so a first point over no hot spot emits nothing.
    if (naam == LastName)
        return;
    LastName = naam;
    emit Change(naam);
}
