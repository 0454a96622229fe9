/*
 * Raises the silent EAbort, ending the current action without any message.
 */
#include "Errors.h"

void Abort() {
    throw EAbort();
}
