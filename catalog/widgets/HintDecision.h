#pragma once

#include <QString>

class IniFile;

// What lies under the mouse when a hint is about to show.
enum class HintControlKind {
    GridTextEditor, // a text editor inside a grid: never a hint
    GridDataArea,   // a grid's data area: keyed by the name of the view it shows
    GridScrollBar,  // a grid's scroll bar: never a hint
    Other           // any other control: keyed by its objectName
};

struct HintControl {
    HintControlKind kind = HintControlKind::Other;
    QString name; // GridDataArea: the view's name ("cxGrid1TableView1"); Other: the control's objectName
};

struct HintDecision {
    QString text; // the hint text; a hint shows only when canShow and the text is not empty
    bool canShow = true;
    QString hintKey; // the key looked up ("" when none, or after a swallowed error)
};

// Decides a hint. proposedText is the control's own hint text (or its nearest parent's): any text other than
// "" and the grids' placeholder "hint" is shown as it is. Otherwise the key's value in section "main" of
// hints decides: "" (or missing) shows the key and writes key=key into the file, "*" shows nothing, any other
// value is shown with every "=!" as a line break ("\n": a carriage return alone breaks no line in a Qt
// tooltip). Over a grid's data area, a description cell that did not fit its grid (descrOverflowHeight > 0)
// is shown instead of the file's text. Errors of the file are swallowed: the key is cleared, the text and
// canShow keep what was decided before the error, so a read-only file shows the key every time.
HintDecision DecideHint(const HintControl& control, const QString& proposedText, int descrOverflowHeight,
                        const QString& descrOverflowText, IniFile& hints);
