/*
 * Decides one hint: the control's own text wins, grid text editors and scroll bars never hint, and
 * a grid's data area first shows a description that did not fit. Otherwise the key's entry in
 * section "main" of the hints file supplies the text, suppresses it or is written in.
 */
#include "HintDecision.h"

#include "common/IniFile.h"

#include <exception>

HintDecision DecideHint(const HintControl& control, const QString& proposedText, int descrOverflowHeight,
                        const QString& descrOverflowText, IniFile& hints) {
    HintDecision d;
    d.text = proposedText;
    d.canShow = true;
    try {
        if (!proposedText.isEmpty() && proposedText != QLatin1String("hint"))
            return d;
        switch (control.kind) {
        case HintControlKind::GridTextEditor:
        case HintControlKind::GridScrollBar:
            d.canShow = false;
            return d;
        case HintControlKind::GridDataArea:
            d.hintKey = control.name;
            if (descrOverflowHeight > 0) {
                // Holds for the data area of every grid, not only the description grid.
                d.text = descrOverflowText;
                return d;
            }
            break;
        case HintControlKind::Other:
            d.hintKey = control.name;
            break;
        }
        // A control with no name has no key, so its proposed text ("" or "hint") stays the result
        // and the file is never touched.
        if (d.hintKey.isEmpty())
            return d;
        const QString section = QStringLiteral("main");
        const QString value = hints.ReadString(section, d.hintKey);
        if (value.isEmpty()) {
            // A new key shows itself and is written back as key=key: for the key "btnSave" the
            // file gains btnSave=btnSave, and later hints read that value.
            d.text = d.hintKey;
            hints.WriteString(section, d.hintKey, d.hintKey);
        } else if (value == QLatin1String("*")) {
            d.text.clear();
            d.canShow = false;
        } else {
            d.text = value;
            // A stored "Line one=!Line two" shows as two lines.
            d.text.replace(QLatin1String("=!"), QLatin1String("\n"));
        }
    } catch (const std::exception&) {
        d.hintKey.clear(); // a hint is never worth a message (a read-only disc cannot take new keys)
    }
    return d;
}
