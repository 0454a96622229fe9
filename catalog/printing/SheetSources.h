#pragma once

#include "sheets/PrintSheets.h"

#include <QSet>

class QAbstractItemModel;
class QTableView;

// The columns of a grid that its view shows, in model order, with their captions and the rows' texts; the
// columns in tickColumns are tick boxes ("1" for ticked).
SheetTable ShownTable(const QTableView& view, const QAbstractItemModel& model, const QSet<int>& tickColumns);
