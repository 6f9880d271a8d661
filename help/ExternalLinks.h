#pragma once

#include <QUrl>

#include <functional>

// Links that leave the help pages (web, mail, ...) go to the desktop's own
// browser or mail program; the help viewer never fetches them itself.
namespace ExternalLinks {

using Opener = std::function<bool(const QUrl &)>;

// Whether the desktop may be handed the link: web pages and mail only. Other
// schemes (javascript:, data:, network shares, ...) would let a page run or
// fetch whatever the desktop does with them.
bool isAllowed(const QUrl &url);

// Hands an allowed link to the desktop. False when the link is not allowed or
// nothing could open it.
bool open(const QUrl &url);

// Tests install their own opener; an empty one goes back to the desktop's.
void setOpener(Opener opener);

} // namespace ExternalLinks
