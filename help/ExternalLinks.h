#pragma once

#include <QUrl>

#include <functional>

// Links that leave the help pages (web, mail, ...) go to the desktop's own
// browser or mail program; the help viewer never fetches them itself.
namespace ExternalLinks {

using Opener = std::function<bool(const QUrl &)>;

// Hands the link to the desktop. False when nothing could open it.
bool open(const QUrl &url);

// Tests install their own opener; an empty one goes back to the desktop's.
void setOpener(Opener opener);

} // namespace ExternalLinks
