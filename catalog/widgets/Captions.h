#pragma once

#include <QString>
#include <initializer_list>

class QObject;

// One caption of a form's table: the control's design name and its text. A form writes its captions once, in
// such a table; it builds its controls with them and shows them again, through the single-byte round trip,
// when it is shown.
struct ControlCaption {
    const char* control;
    const char* text;
};
using CaptionTable = std::initializer_list<ControlCaption>;

// The text of a control in the table, empty when the table has none.
QString CaptionOf(CaptionTable table, const char* control);

// Sets every caption of the table on the form's child of that name (a label's or button's text, a grid
// column's caption) through WideRoundTrip.
void ApplyCaptionTable(QObject* form, CaptionTable table);
