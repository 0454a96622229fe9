#pragma once

#include "PrintSheets.h"

#include <QSet>
#include <QVector>

class QAbstractItemModel;
class QLabel;
class QTableView;
struct TfMainControls;
struct TfZakazControls;

// The columns of a grid that its view shows, in model order, with their captions and the rows' texts; the
// columns in tickColumns are tick boxes ("1" for ticked).
SheetTable ShownTable(const QTableView& view, const QAbstractItemModel& model, const QSet<int>& tickColumns);

// The sheet of the pattern that the main window's detail area shows now.
PatternSheet PatternSheetOf(const TfMainControls& ui, const QVector<QLabel*>& brandLogos);

// The order as the order form holds it now: its contact fields, and the basket in the order of ticking.
OrderSheet OrderSheetOf(const TfZakazControls& ui, const QDate& date);
