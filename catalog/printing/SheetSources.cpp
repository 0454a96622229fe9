/*
 * Turns what a table view shows into a SheetTable for printing: the visible columns in model order
 * with their header captions, then each row's cell texts. Visibility comes from a
 * TShownColumnsModel proxy when the view has one, and otherwise from the view's hidden-column
 * flags.
 */
#include "SheetSources.h"

#include "widgets/GridColumns.h"

#include <QAbstractItemModel>
#include <QTableView>

SheetTable ShownTable(const QTableView& view, const QAbstractItemModel& model, const QSet<int>& tickColumns) {
    SheetTable table;
    QVector<int> columns;
    // A view may show the model through a proxy that leaves the hidden columns out.
    const auto* shown = qobject_cast<const TShownColumnsModel*>(view.model());
    for (int c = 0; c < model.columnCount(); ++c)
        if (shown ? shown->isColumnShown(c) : !view.isColumnHidden(c)) {
            columns << c;
            table.header << model.headerData(c, Qt::Horizontal).toString();
            table.tickColumn << tickColumns.contains(c);
        }
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c : std::as_const(columns)) {
            const QModelIndex index = model.index(r, c);
            // Only a fully checked box prints "1". Unchecked and partly checked boxes both print
            // as empty.
            if (tickColumns.contains(c))
                cells << (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStringLiteral("1")
                                                                                : QString());
            else
                cells << index.data().toString();
        }
        table.rows << cells;
    }
    return table;
}
