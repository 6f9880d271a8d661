/*
 * Converts the note's size in percent to and from stored text, and steps between the fixed sizes.
 * larger and smaller search the sorted steps, so a percent that is not itself a step still moves
 * to the nearest step in that direction. stored and keep use the store's Get and Save, while store
 * writes through a transaction.
 */
#include "settings/NoteSize.h"

#include "settings/MessageList.h"
#include "settings/SettingsStore.h"

#include <algorithm>

namespace NoteSize {

const QList<int> &steps()
{
    static const QList<int> s_steps{75, 100, 125, 150, 175, 200};
    return s_steps;
}

std::optional<int> parse(const QString &text)
{
    QString t = text.trimmed();
    if (t.endsWith(QLatin1Char('%')))
        t.chop(1);
    bool ok = false;
    const int percent = t.toInt(&ok);
    if (!ok || !steps().contains(percent))
        return std::nullopt;
    return percent;
}

int larger(int percent)
{
    const auto &s = steps();
    // upper_bound gives the first step above percent: larger(110) is 125, and larger(200) stays
    // 200.
    const auto next = std::upper_bound(s.begin(), s.end(), percent);
    return next == s.end() ? s.last() : *next;
}

int smaller(int percent)
{
    const auto &s = steps();
    // The step before the first one not below percent: smaller(110) is 100, and smaller(75) stays
    // 75.
    const auto first = std::lower_bound(s.begin(), s.end(), percent);
    return first == s.begin() ? s.first() : *(first - 1);
}

int stored()
{
    using namespace MessageList;
    // An absent value and a value that is not a step both give Normal.
    return parse(SettingsStore::Get(Keys::State, Keys::Size, QString::number(Normal))).value_or(Normal);
}

void keep(int percent)
{
    using namespace MessageList;
    SettingsStore::Save(Keys::State, Keys::Size, QString::number(percent));
}

bool store(int percent, QString *why)
{
    using namespace MessageList;
    return SettingsStore::transact(
               [percent](SettingsStore::Edit &edit) {
                   edit.set(Keys::State, Keys::Size, QString::number(percent));
                   return true;
               },
               why) == SettingsStore::Outcome::Done;
}

} // namespace NoteSize
