/*
 * Paste and drop accept only non-empty plain text: a null source, a source without text or an
 * empty text is refused, and a read-only field inserts nothing.
 */
#include "SafePasteTextEdit.h"

#include <QMimeData>

namespace {

QString PastedText(const QMimeData* source) {
    if (!source || !source->hasText())
        return QString();
    return source->text();
}

} // namespace

bool SafePasteTextEdit::canInsertFromMimeData(const QMimeData* source) const {
    return !PastedText(source).isEmpty();
}

void SafePasteTextEdit::insertFromMimeData(const QMimeData* source) {
    const QString text = PastedText(source);
    if (text.isEmpty() || isReadOnly())
        return;
    insertPlainText(text);
    ensureCursorVisible();
}
