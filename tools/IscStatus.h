#pragma once

// Only for the builder's sources that call the Firebird client directly.
#include <QString>

#include <ibase.h>

// The client's text for a failed call's status vector, its lines joined by blanks.
inline QString IscStatusText(const ISC_STATUS* status) {
    QString message;
    char buffer[1024];
    const ISC_STATUS* p = status;
    while (fb_interpret(buffer, sizeof buffer, &p)) {
        if (!message.isEmpty())
            message += QLatin1Char(' ');
        message += QString::fromLocal8Bit(buffer);
    }
    return message;
}
