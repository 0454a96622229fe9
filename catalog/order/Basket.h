#pragma once

#include "mail/OrderMail.h"

#include <QPointer>
#include <QStandardItemModel>
#include <QString>
#include <QStyledItemDelegate>
#include <QVector>

class QTableView;

// Columns of the basket view grZakazView (grZakazViewColumn1 is column 0).
namespace BasketColumn {
inline constexpr int Count = 8;
inline constexpr int TreadWidth = 1; // grZakazViewColumn2
inline constexpr int Size = 3;       // grZakazViewColumn4
inline constexpr int LineText = 4;   // grZakazViewColumn5
inline constexpr int Quantity = 5;   // grZakazViewColumn6
inline constexpr int SizeId = 6;     // grZakazViewColumn7, the key
} // namespace BasketColumn

// Columns of the main window's sizes table cxGrid1TableView1 that the basket reads.
namespace SizesColumn {
inline constexpr int TreadWidth = 1;  // cxGrid1TableView1Column2
inline constexpr int Designation = 2; // cxGrid1TableView1Column3, cnm_size
inline constexpr int Size = 3;        // cxGrid1TableView1Column4
inline constexpr int Parameters = 4;  // cxGrid1TableView1Column5
inline constexpr int Tick = 5;        // cxGrid1TableView1Column6, "Заказать"
inline constexpr int SizeId = 6;      // cxGrid1TableView1Column7, nid_size
inline constexpr int OrderText = 7;   // cxGrid1TableView1Column8
} // namespace SizesColumn

// The customer's basket: the ticked sizes keyed by nid_size, each with its quantity, in stored order (the
// order of ticking). Its rows carry the columns of the order form's grid, which shows it through a sorting
// proxy. The one basket of a run is made before the windows and handed to those that work on it: the sizes
// table ticks from it, the order form shows and sends it. It lives as long as they do.
class TBasket final : public QStandardItemModel {
    Q_OBJECT
public:
    explicit TBasket(QObject* parent = nullptr);
    ~TBasket() override;

    // The last row whose key equals sizeId exactly, -1 when there is none.
    int RowOf(const QString& sizeId) const;
    // The tick change of a sizes row: ticked adds the size at the end with quantity "0" unless its id is
    // there already; unticked deletes its row. The sizes row is given, not looked up from the focus.
    void Tick(const QStandardItemModel& sizes, int sizesRow, bool ticked);
    // The rows as the order mail takes them, in stored order, whatever the display order.
    QVector<OrderBasketRow> OrderRows() const;
    // Writes the quantities the order mail was composed with back into the rows that differ.
    void SetQuantities(const QVector<OrderBasketRow>& rows);
    void Clear();
};

// True when the basket holds the size id; false without a basket.
bool IsSizeInBasket(const TBasket* basket, const QString& sizeId);

// The last basket row whose key equals sizeId exactly, -1 when there is none.
int BasketRowOf(const QStandardItemModel& basket, const QString& sizeId);

// TBasket::Tick on any model laid out as the basket.
void ApplySizeTick(QStandardItemModel& basket, const QStandardItemModel& sizes, int sizesRow, bool ticked);

// The rows as the order mail takes them, in stored order (the order of ticking), whatever the display order.
QVector<OrderBasketRow> BasketOrderRows(const QStandardItemModel& basket);

// The tick column's delegate: draws the cell in the look of the delegate that was in force for the column
// with the box centred, toggles on a click anywhere in the cell or Space, and reports a check state that the
// user changed. Ticks that the program sets through the model are not reported.
class TTickColumnDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    TTickColumnDelegate(QAbstractItemDelegate* look, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void Toggled(const QModelIndex& index);

private:
    QPointer<QAbstractItemDelegate> m_look;
};

// Where a tick's box is drawn: centred in its cell, so it stands under the column's caption.
inline constexpr int kTickBoxSize = 13;
QRect TickBoxRect(const QRect& cell);

// Wraps the view's delegate in a TTickColumnDelegate and returns it: the checkable cells are the ticks,
// wherever their column stands in the view.
TTickColumnDelegate* InstallTickDelegate(QTableView* view);
