/*
 * Keeps the basket model in step with ticks in the sizes table and gives its rows to the order
 * mail. TBasket's methods wrap free functions that work on any QStandardItemModel laid out in the
 * basket's columns. Rows are keyed by the text in the SizeId column: ApplySizeTick appends or
 * removes rows, and BasketOrderRows reads them in stored order. TTickColumnDelegate wraps a view's
 * existing delegate. It paints checkable cells with a centred box, toggles on a click anywhere in
 * the cell or on Space, and emits Toggled only when the model accepts the change.
 */
#include "Basket.h"

#include "widgets/FormStyles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>

namespace {

// Every cell starts out selectable but not editable; ApplySizeTick then makes only the quantity
// cell editable.
QStandardItem* ReadOnlyItem(const QVariant& value) {
    auto* item = new QStandardItem;
    item->setData(value, Qt::EditRole);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// Reads the display text; a row or column out of range yields an invalid index and so an empty
// string.
QString TextAt(const QStandardItemModel& model, int row, int column) {
    return model.data(model.index(row, column)).toString();
}

} // namespace

TBasket::TBasket(QObject* parent) : QStandardItemModel(0, BasketColumn::Count, parent) {
    setObjectName(QStringLiteral("grZakazView"));
}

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

// Matches by position, not by key: rows[i] goes to basket row i, so rows must keep the stored
// order that OrderRows gives. Entries beyond either length are ignored, and unchanged cells are
// not written.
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

bool IsSizeInBasket(const TBasket* basket, const QString& sizeId) {
    return basket && basket->RowOf(sizeId) >= 0;
}

// Goes through every row and keeps the last match. The comparison is exact and case-sensitive, so
// an empty sizeId matches a row with an empty key.
int BasketRowOf(const QStandardItemModel& basket, const QString& sizeId) {
    int found = -1;
    for (int row = 0; row < basket.rowCount(); ++row)
        if (TextAt(basket, row, BasketColumn::SizeId) == sizeId)
            found = row;
    return found;
}

// A sizes row out of range is ignored, ticking a size that is already present does nothing, and
// unticking an absent one does nothing.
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
        // New rows start at "0", so ticking never leaves an empty quantity; this is the only
        // editable cell.
        row[BasketColumn::Quantity]->setText(QStringLiteral("0"));
        row[BasketColumn::Quantity]->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
        row[BasketColumn::SizeId]->setText(key);
        // Appending at the end is what keeps the stored order equal to the order of ticking.
        basket.appendRow(row);
    } else if (!ticked && found >= 0) {
        // Only the last row with the key is removed, the one BasketRowOf reports.
        basket.removeRow(found);
    }
}

// Reads the source model by row index, so a sorting proxy above it never changes the order the
// mail gets.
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
    // Takes the background, font and colours from the wrapped delegate when it is a
    // TGridStyleDelegate; otherwise it uses the standard styling of the index.
    QStyleOptionViewItem cell = option;
    if (const auto* look = qobject_cast<const TGridStyleDelegate*>(m_look.data()))
        cell = look->CellOption(option, index);
    else
        initStyleOption(&cell, index);
    // The cell's background as the row has it, then the box in the middle of the cell, under its caption.
    const bool hasTick = cell.features & QStyleOptionViewItem::HasCheckIndicator;
    // Clearing the flag stops CE_ItemViewItem from drawing the style's own box at its usual place;
    // the box is drawn separately below.
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    if (hasTick) {
        QStyleOptionViewItem box = cell;
        // Centred in the unadjusted cell rectangle: a 70×20 cell at (0,0) puts the 13-pixel box at
        // (28,3).
        box.rect = TickBoxRect(option.rect);
        box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
        // Only On or Off is drawn, so a partially checked cell looks unticked.
        box.state |= cell.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, cell.widget);
    }
    PaintCellFocusMark(painter, option);
}

QSize TTickColumnDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // m_look is a QPointer; once the wrapped delegate is gone, the base sizing is used.
    return m_look ? m_look->sizeHint(option, index) : QStyledItemDelegate::sizeHint(option, index);
}

bool TTickColumnDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                      const QStyleOptionViewItem& option, const QModelIndex& index) {
    const Qt::ItemFlags flags = index.flags();
    // Cells that are not checkable, or are disabled, return false, so the view's normal selection
    // and editing handle them.
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
        return false;
    // The whole cell is the box: a click anywhere in it toggles, and so does Space on the focused cell.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Other buttons, and clicks outside the cell, pass through unconsumed.
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
            return false;
        if (event->type() != QEvent::MouseButtonRelease)
            return true; // the release toggles; press and double click only must not select or edit
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    // Anything but Checked counts as unticked, so a partially checked cell becomes Checked.
    const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // Toggled fires only here and only when setData succeeds, so ticks set through the model stay
    // silent. The event is consumed even if the model refuses.
    if (model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole))
        emit Toggled(index);
    return true;
}

QRect TickBoxRect(const QRect& cell) {
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, QSize(kTickBoxSize, kTickBoxSize), cell);
}

// The view's current delegate stays as m_look for looks and sizes, and the wrapper is parented to
// the view. Ticks are recognised by the ItemIsUserCheckable flag, not by column.
TTickColumnDelegate* InstallTickDelegate(QTableView* view) {
    auto* tick = new TTickColumnDelegate(view->itemDelegate(), view);
    view->setItemDelegate(tick);
    return tick;
}
