#pragma once

#include <QString>

#include <optional>

// Spans of time as people type them for reminders and rotation: a whole
// number and a unit, "30s", "20m", "2h", "1d" (also "20 min", "2 hours"); a
// bare number is minutes.
namespace Duration {

// The span in seconds; nothing, and why in reason, when text is not one.
// Bounds are the caller's to check.
std::optional<qint64> parse(const QString &text, QString *reason = nullptr);

// The span in the largest of d, h, m and s that holds it whole: "90m", "2h".
QString normalForm(qint64 seconds);

} // namespace Duration
