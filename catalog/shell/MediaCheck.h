#pragma once

#include <QString>
#include <functional>

class TfMain;

// Before every refresh: after the program's disc was removed, tell the user and close the main window once
// the running refresh has ended (the program ends with it). The message goes to tell when it is given
// (tests), else into a modal box.
void MediaCheck(TfMain& form, const std::function<void(const QString&)>& tell = {});

inline QString MediaMissingText() {
    return QStringLiteral("Диск не в дисководе. Программа будет закрыта");
}
