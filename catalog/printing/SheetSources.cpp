#include "SheetSources.h"

#include "order/Basket.h"
#include "order/OrderMail.h"
#include "order/uZakaz.h"
#include "shell/uMain.h"
#include "widgets/GridColumns.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>

namespace {

QImage ImageOf(const QVariant& decoration) {
    if (decoration.canConvert<QPixmap>())
        return decoration.value<QPixmap>().toImage();
    if (decoration.canConvert<QImage>())
        return decoration.value<QImage>();
    return QImage();
}

} // namespace

SheetTable ShownTable(const QTableView& view, const QAbstractItemModel& model, const QSet<int>& tickColumns) {
    SheetTable table;
    QVector<int> columns;
    for (int c = 0; c < model.columnCount(); ++c)
        if (!view.isColumnHidden(c)) {
            columns << c;
            table.header << model.headerData(c, Qt::Horizontal).toString();
            table.tickColumn << tickColumns.contains(c);
        }
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c : std::as_const(columns)) {
            const QModelIndex index = model.index(r, c);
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

PatternSheet PatternSheetOf(const TfMainControls& ui, const QVector<QLabel*>& brandLogos) {
    PatternSheet sheet;
    // The heading label may show a shortened heading; its accessible name keeps it whole.
    sheet.heading = ui.pnlPictName->accessibleName();
    if (sheet.heading.isEmpty())
        sheet.heading = ui.pnlPictName->text();
    for (const QLabel* logo : brandLogos)
        if (!logo->isHidden()) {
            sheet.logo = logo->pixmap().toImage();
            break;
        }
    // The picture control holds the picture as decoded, not as scaled for the screen.
    sheet.picture = ui.imgPict->pixmap().toImage();
    sheet.discontinued = !ui.pnlMessArhive->isHidden();
    sheet.discontinuedNote = ui.Label6->text().simplified();
    const QStandardItemModel& descriptions = *ui.cxGridTableView1;
    if (!ui.cxGrid2->isHidden())
        for (int r = 0; r < descriptions.rowCount(); ++r)
            sheet.descriptions.append({ImageOf(descriptions.index(r, 0).data(Qt::DecorationRole)),
                                       descriptions.index(r, 1).data().toString()});
    sheet.sizes = ShownTable(*ui.cxGrid1, *ui.cxGrid1TableView1, {SizesColumn::Tick});
    sheet.footer = CatalogSheetFooter();
    return sheet;
}

OrderSheet OrderSheetOf(const TfZakazControls& ui, const QDate& date) {
    OrderSheet sheet;
    sheet.title = DefaultOrderSubject();
    sheet.date = date;
    sheet.contacts = {{ui.sLabel1->text(), ui.eFIO->text()},
                      {ui.sLabel2->text(), ui.eeMail->text()},
                      {ui.sLabel3->text(), ui.sEdit1->text()},
                      {ui.sLabel4->text(), ui.sMemo1->toPlainText()}};
    // The rows as the mail sends them: in the order of ticking, an empty quantity as "0".
    QVector<OrderBasketRow> rows = ui.grZakazView->OrderRows();
    FillEmptyQuantities(rows);
    sheet.rows.header = {QStringLiteral("№"), ui.grZakazViewColumn5->caption(),
                         ui.grZakazViewColumn6->caption()};
    sheet.rows.tickColumn = {false, false, false};
    for (int i = 0; i < rows.size(); ++i)
        sheet.rows.rows << QStringList{QString::number(i + 1), rows[i].lineText.trimmed(), rows[i].quantity};
    sheet.footer = CatalogSheetFooter();
    return sheet;
}
