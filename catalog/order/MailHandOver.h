#pragma once

#include <QString>

// Hands a mailto: address to the user's mail program and knows whether that worked.
//
// On Linux, QDesktopServices::openUrl reports success as soon as xdg-open has started, even when no mail
// program exists (xdg-open then falls back to a web browser, or fails later). Here a registered handler for
// x-scheme-handler/mailto is required first, then xdg-open runs and its exit status is the answer. A handler
// still running when the wait ends (a mail program that xdg-open starts in the foreground) counts as
// success and is left running. Elsewhere QDesktopServices::openUrl answers.
namespace MailHandOver {

// The .desktop file name registered for mailto: ("" when none is registered or its file is missing).
// Asks `xdg-mime query default x-scheme-handler/mailto`; without xdg-mime, reads the mimeapps.list files of
// the XDG config and data folders.
QString MailtoHandler();

// Opens the address; true when a mail program took it.
bool Open(const QString& mailtoUrl, int waitMs = 20000);

} // namespace MailHandOver
