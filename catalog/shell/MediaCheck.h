#pragma once

#include <QString>
#include <functional>

class TfMain;

// Before every refresh: after the program's disc was removed, tell the user and close the main window once
// the running refresh has ended (the program ends with it).
void MediaCheck(TfMain& form);

inline QString MediaMissingText() {
    return QStringLiteral("Диск не в дисководе. Программа будет закрыта");
}

// Tests see the message instead of a modal box.
void SetMediaMessageHook(std::function<void(const QString&)> hook);
