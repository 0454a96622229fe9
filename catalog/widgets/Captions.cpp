/*
 * Looks captions up by control name in a form's caption table and sets them on the form's named
 * children. Lookups are linear, and the first entry with a given name wins.
 */
#include "Captions.h"

#include "GridColumns.h"
#include "common/uGlobal.h"

#include <QAbstractButton>
#include <QLabel>

QString CaptionOf(CaptionTable table, const char* control) {
    for (const ControlCaption& caption : table)
        if (qstrcmp(caption.control, control) == 0)
            return QString::fromUtf8(caption.text);
    return QString();
}

void ApplyCaptionTable(QObject* form, CaptionTable table) {
    for (const ControlCaption& caption : table) {
        const QString name = QLatin1String(caption.control);
        const QString text = WideRoundTrip(QString::fromUtf8(caption.text));
        // A name is matched against a grid column first, then a label, then a button. If no child
        // has that name, the caption is skipped.
        if (auto* column = form->findChild<TGridColumn*>(name))
            column->setCaption(text);
        else if (auto* label = form->findChild<QLabel*>(name))
            label->setText(text);
        else if (auto* button = form->findChild<QAbstractButton*>(name))
            button->setText(text);
    }
}
