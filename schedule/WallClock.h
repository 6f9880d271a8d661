#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

// Wall-clock times of a time zone as moments. A time the clocks skip when
// they go forward is taken as the first moment after the gap (02:30 on a day
// that jumps from 02:00 to 03:00 is 03:00); a time they show twice when they
// go back is its first occurrence. Qt by itself gives an invalid QDateTime
// for the one and the second occurrence for the other.
namespace WallClock {

// The moment at which clocks in zone show date and time, as a QDateTime in
// zone; an invalid QDateTime when any argument is invalid.
QDateTime moment(QDate date, QTime time, const QTimeZone &zone);

} // namespace WallClock
