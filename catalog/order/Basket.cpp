#include "Basket.h"

#include <QAbstractItemView>
#include <QStandardItemModel>
#include <QTableView>

namespace {

QStandardItem* ReadOnlyItem(const QVariant& value) {
    auto* item = new QStandardItem;
    item->setData(value, Qt::EditRole);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

QString TextAt(const QStandardItemModel& model, int row, int column) {
    return model.data(model.index(row, column)).toString();
}

} // namespace

TBasket::TBasket(QObject* parent) : QStandardItemModel(0, BasketColumn::Count, parent) {}

TBasket::~TBasket() = default;

int TBasket::RowOf(const QString& sizeId) const {
    return BasketRowOf(*this, sizeId);
}

void TBasket::Tick(const QStandardItemModel& sizes, int sizesRow, bool ticked) {
    ApplySizeTick(*this, sizes, sizesRow, ticked);
}

QVector<OrderBasketRow> TBasket::OrderRows() const {
    return BasketOrderRows(*this);
}

void TBasket::SetQuantities(const QVector<OrderBasketRow>& rows) {
    for (int row = 0; row < rows.size() && row < rowCount(); ++row) {
        QStandardItem* quantity = item(row, BasketColumn::Quantity);
        if (quantity && quantity->text() != rows[row].quantity)
            quantity->setText(rows[row].quantity);
    }
}

void TBasket::Clear() {
    removeRows(0, rowCount());
}

bool IsSizeInBasket(const QString& sizeId) {
    const TBasket* basket = TBasket::Current();
    return basket && basket->RowOf(sizeId) >= 0;
}

int BasketRowOf(const QStandardItemModel& basket, const QString& sizeId) {
    int found = -1;
    for (int row = 0; row < basket.rowCount(); ++row)
        if (TextAt(basket, row, BasketColumn::SizeId) == sizeId)
            found = row;
    return found;
}

void ApplySizeTick(QStandardItemModel& basket, const QStandardItemModel& sizes, int sizesRow, bool ticked) {
    if (sizesRow < 0 || sizesRow >= sizes.rowCount())
        return;
    const QString key = TextAt(sizes, sizesRow, SizesColumn::SizeId);
    const int found = BasketRowOf(basket, key);
    if (ticked && found < 0) {
        QList<QStandardItem*> row;
        for (int column = 0; column < BasketColumn::Count; ++column)
            row << ReadOnlyItem(QVariant());
        // The tread width keeps the form the sizes table holds it in; the other cells are texts.
        row[BasketColumn::TreadWidth]->setData(sizes.data(sizes.index(sizesRow, SizesColumn::TreadWidth)),
                                               Qt::EditRole);
        row[BasketColumn::Size]->setText(TextAt(sizes, sizesRow, SizesColumn::Size));
        row[BasketColumn::LineText]->setText(TextAt(sizes, sizesRow, SizesColumn::OrderText));
        row[BasketColumn::Quantity]->setText(QStringLiteral("0"));
        row[BasketColumn::Quantity]->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
        row[BasketColumn::SizeId]->setText(key);
        basket.appendRow(row);
    } else if (!ticked && found >= 0) {
        basket.removeRow(found);
    }
}

void ApplySizeTick(const QStandardItemModel& sizes, int sizesRow, bool ticked) {
    if (TBasket* basket = TBasket::Current())
        basket->Tick(sizes, sizesRow, ticked);
}

QVector<OrderBasketRow> BasketOrderRows(const QStandardItemModel& basket) {
    QVector<OrderBasketRow> rows;
    for (int row = 0; row < basket.rowCount(); ++row)
        rows.append(
            {TextAt(basket, row, BasketColumn::LineText), TextAt(basket, row, BasketColumn::Quantity)});
    return rows;
}

TTickColumnDelegate::TTickColumnDelegate(QAbstractItemDelegate* look, QObject* parent)
    : QStyledItemDelegate(parent), m_look(look) {}

void TTickColumnDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    if (m_look)
        m_look->paint(painter, option, index);
    else
        QStyledItemDelegate::paint(painter, option, index);
}

QSize TTickColumnDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return m_look ? m_look->sizeHint(option, index) : QStyledItemDelegate::sizeHint(option, index);
}

bool TTickColumnDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                      const QStyleOptionViewItem& option, const QModelIndex& index) {
    const QVariant before = index.data(Qt::CheckStateRole);
    const bool handled = m_look ? m_look->editorEvent(event, model, option, index)
                                : QStyledItemDelegate::editorEvent(event, model, option, index);
    if (handled && index.isValid() && index.data(Qt::CheckStateRole) != before)
        emit Toggled(index);
    return handled;
}

TTickColumnDelegate* InstallTickColumnDelegate(QTableView* view, int column) {
    QAbstractItemDelegate* look = view->itemDelegateForColumn(column);
    if (!look)
        look = view->itemDelegate();
    auto* tick = new TTickColumnDelegate(look, view);
    view->setItemDelegateForColumn(column, tick);
    return tick;
}
