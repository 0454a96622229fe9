#pragma once

#include <QPlainTextEdit>

// A multi-line field whose paste takes plain text only and does nothing when the clipboard holds none.
// Qt 6.4's own paste path crashes when the clipboard is empty or its owner has gone (Ctrl+V, middle click),
// so the field never hands such data on to it.
class SafePasteTextEdit final : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};
