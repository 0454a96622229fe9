/*
 * Keeps the grids' column bookkeeping: a view name stored on each table view, objects that edit
 * one column's caption, width and visibility, a proxy that drops hidden columns from the model, a
 * proxy that picks source columns by field name, and header sizing. TGridColumn works in
 * source-column numbers and, when the view's model is a TShownColumnsModel, converts them to view
 * columns through viewColumn(); otherwise it uses QTableView's own column hiding.
 * TFieldColumnsModel matches its fields again on every source reset and passes row insertions and
 * data changes on. ShowHeaderCaptionsWhole measures the sections as they are when called.
 */
#include "GridColumns.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

// The property lets GridViewName find the name from the view or any widget inside it; the
// viewport's object name carries the same name for code that only sees the data area.
void SetGridViewName(QTableView* grid, const QString& viewName) {
    grid->setProperty(kGridViewProperty, viewName);
    grid->viewport()->setObjectName(viewName);
}

QString GridViewName(const QWidget* gridOrDataArea) {
    // Walks up from the given widget, so the viewport finds its view's property; the nearest
    // widget carrying the property wins, and an empty string comes back when none does.
    for (const QWidget* w = gridOrDataArea; w; w = w->parentWidget()) {
        const QVariant v = w->property(kGridViewProperty);
        if (v.isValid())
            return v.toString();
    }
    return QString();
}

// A QObject child of the view, so it is deleted with it; setCaption changes nothing until the view
// has a model, while the width is kept in m_width regardless.
TGridColumn::TGridColumn(QTableView* view, int index, const QString& name, const QString& caption, int width,
                         bool visible)
    : QObject(view), m_view(view), m_index(index) {
    setObjectName(name);
    setCaption(caption);
    setWidth(width);
    setVisible(visible);
}

TShownColumnsModel* TGridColumn::shownColumns() const {
    return m_view ? qobject_cast<TShownColumnsModel*>(m_view->model()) : nullptr;
}

// Without a TShownColumnsModel, source and view columns are the same, so m_index is returned as it
// is.
int TGridColumn::viewColumn() const {
    if (const TShownColumnsModel* shown = shownColumns())
        return shown->viewColumn(m_index);
    return m_index;
}

QString TGridColumn::caption() const {
    if (!m_view || !m_view->model())
        return QString();
    if (const TShownColumnsModel* shown = shownColumns())
        return shown->sourceModel()->headerData(m_index, Qt::Horizontal).toString();
    return m_view->model()->headerData(m_index, Qt::Horizontal).toString();
}

void TGridColumn::setCaption(const QString& caption) {
    if (!m_view || !m_view->model())
        return;
    if (TShownColumnsModel* shown = shownColumns())
        shown->sourceModel()->setHeaderData(m_index, Qt::Horizontal, caption);
    else
        m_view->model()->setHeaderData(m_index, Qt::Horizontal, caption);
}

int TGridColumn::width() const {
    if (!m_view)
        return 0;
    if (!shownColumns())
        return m_view->columnWidth(m_index);
    const int column = viewColumn();
    // A column taken out of the view has no header section, so the width saved by setVisible is
    // reported instead.
    return column >= 0 ? m_view->columnWidth(column) : m_width;
}

void TGridColumn::setWidth(int width) {
    // Stored even while the column is out of the view, so showing it later applies this width.
    m_width = width;
    const int column = viewColumn();
    if (m_view && column >= 0)
        m_view->setColumnWidth(column, width);
}

bool TGridColumn::isVisible() const {
    if (const TShownColumnsModel* shown = shownColumns())
        return shown->isColumnShown(m_index);
    // With no view the column reports as not visible.
    return m_view && !m_view->isColumnHidden(m_index);
}

void TGridColumn::setVisible(bool visible) {
    if (!m_view)
        return;
    if (TShownColumnsModel* shown = shownColumns()) {
        if (shown->isColumnShown(m_index) == visible)
            return;
        // The column leaves the view with its width and comes back with it.
        if (!visible)
            m_width = width();
        // The proxy updates its columns here, so setWidth below already finds the column's new
        // view position.
        shown->setColumnShown(m_index, visible);
        if (visible)
            setWidth(m_width);
        return;
    }
    // Hiding a column drops its width in the header; showing it again restores the width it had.
    m_view->setColumnHidden(m_index, !visible);
}

TShownColumnsModel::TShownColumnsModel(QAbstractItemModel* source, QObject* parent)
    : QSortFilterProxyModel(parent) {
    setSourceModel(source);
}

void TShownColumnsModel::setColumnShown(int sourceColumn, bool shown) {
    // No change returns early, so repeated calls don't invalidate the filter.
    if (isColumnShown(sourceColumn) == shown)
        return;
    if (shown)
        m_hidden.remove(sourceColumn);
    else
        m_hidden.insert(sourceColumn);
    invalidateColumnsFilter();
}

int TShownColumnsModel::viewColumn(int sourceColumn) const {
    if (!isColumnShown(sourceColumn))
        return -1;
    int column = 0;
    // Counts the shown columns to the left: with source columns 0 to 4 and 1 hidden, source column
    // 3 is view column 2.
    for (int c = 0; c < sourceColumn; ++c)
        if (isColumnShown(c))
            ++column;
    return column;
}

int TShownColumnsModel::sourceColumn(int viewColumn) const {
    const int columns = sourceModel() ? sourceModel()->columnCount() : 0;
    // The && keeps hidden columns from advancing the count: with column 1 hidden, view column 2
    // maps back to source column 3; a view column past the last shown one, or no source, gives -1.
    for (int c = 0, shown = 0; c < columns; ++c)
        if (isColumnShown(c) && shown++ == viewColumn)
            return c;
    return -1;
}

bool TShownColumnsModel::filterAcceptsColumn(int sourceColumn, const QModelIndex&) const {
    return isColumnShown(sourceColumn);
}

// Captions start empty, one per field name, and come only from setHeaderData; every field starts
// unmapped (-1) until a source is set.
TFieldColumnsModel::TFieldColumnsModel(QStringList fieldNames, QObject* parent)
    : QAbstractProxyModel(parent), m_fieldNames(std::move(fieldNames)) {
    for (int i = 0; i < m_fieldNames.size(); ++i)
        m_captions.append(QString());
    m_sourceColumns.fill(-1, m_fieldNames.size());
}

void TFieldColumnsModel::setSourceModel(QAbstractItemModel* source) {
    // The whole swap happens inside one reset, so views never see the old source's rows under the
    // new mapping.
    beginResetModel();
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    QAbstractProxyModel::setSourceModel(source);
    mapFields();
    if (source) {
        // Query models fetch rows in batches and announce them; the view has to see the new rows.
        connect(
            source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertRows(QModelIndex(), first, last); });
        connect(source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
        // Rows read after the view painted them empty (a paged list): the view paints them again.
        connect(source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                    // Any changed source column repaints the rows' whole width, since it may
                    // belong to any field or to none; with no fields there is nothing to report.
                    if (columnCount() > 0)
                        emit dataChanged(index(topLeft.row(), 0),
                                         index(bottomRight.row(), columnCount() - 1));
                });
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        // A reset can bring different column names (a new query), so fields are matched again
        // before the views rebuild.
        connect(source, &QAbstractItemModel::modelReset, this, [this] {
            mapFields();
            endResetModel();
        });
        // When the source is deleted the proxy detaches and unmaps every field, so rowCount drops
        // to 0 and no index reaches the deleted model.
        connect(source, &QObject::destroyed, this, [this] {
            beginResetModel();
            QAbstractProxyModel::setSourceModel(nullptr);
            m_sourceColumns.fill(-1);
            endResetModel();
        });
    }
    endResetModel();
}

void TFieldColumnsModel::mapFields() {
    m_sourceColumns.fill(-1);
    QAbstractItemModel* source = sourceModel();
    if (!source)
        return;
    // Example: field names "Size", "" and "Load" against headers "SIZE" and "Speed" map to 0, -1
    // and -1; the empty name is skipped, and the first matching header wins.
    for (int i = 0; i < m_fieldNames.size(); ++i) {
        if (m_fieldNames.at(i).isEmpty())
            continue;
        for (int c = 0; c < source->columnCount(); ++c) {
            if (source->headerData(c, Qt::Horizontal)
                    .toString()
                    .compare(m_fieldNames.at(i), Qt::CaseInsensitive) == 0) {
                m_sourceColumns[i] = c;
                break;
            }
        }
    }
}

int TFieldColumnsModel::sourceColumnOf(int column) const {
    return column >= 0 && column < m_sourceColumns.size() ? m_sourceColumns.at(column) : -1;
}

QModelIndex TFieldColumnsModel::index(int row, int column, const QModelIndex& parent) const {
    // Checked against this model's own counts, so a cell of an unmapped field is still a valid
    // index and shows empty.
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex TFieldColumnsModel::parent(const QModelIndex&) const {
    return QModelIndex();
}

int TFieldColumnsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !sourceModel())
        return 0;
    return sourceModel()->rowCount();
}

int TFieldColumnsModel::columnCount(const QModelIndex& parent) const {
    // The column count is the number of field names given at construction, whatever the source
    // holds.
    return parent.isValid() ? 0 : int(m_fieldNames.size());
}

QModelIndex TFieldColumnsModel::mapToSource(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid() || !sourceModel())
        return QModelIndex();
    const int c = sourceColumnOf(proxyIndex.column());
    // An unmapped field gives an invalid source index, which data() turns into an empty QVariant.
    return c < 0 ? QModelIndex() : sourceModel()->index(proxyIndex.row(), c);
}

QModelIndex TFieldColumnsModel::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid())
        return QModelIndex();
    // indexOf finds only the first field mapped to this source column; a second field with the
    // same name never gets a mapped index.
    const int column = int(m_sourceColumns.indexOf(sourceIndex.column()));
    return column < 0 ? QModelIndex() : index(sourceIndex.row(), column);
}

QVariant TFieldColumnsModel::data(const QModelIndex& index, int role) const {
    const QModelIndex source = mapToSource(index);
    return source.isValid() ? source.data(role) : QVariant();
}

Qt::ItemFlags TFieldColumnsModel::flags(const QModelIndex& index) const {
    // Read-only: the pattern list is never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant TFieldColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Horizontal captions come only from m_captions, never from the source's headers; other roles
    // on these sections are empty apart from the centred alignment.
    if (orientation == Qt::Horizontal && section >= 0 && section < m_captions.size()) {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_captions.at(section);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return QVariant();
    }
    return QAbstractProxyModel::headerData(section, orientation, role);
}

bool TFieldColumnsModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                       int role) {
    // Only horizontal display or edit text within the field count is taken; it is stored as text,
    // and headerDataChanged repaints that one section.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_captions.size() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    m_captions[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

void ShowHeaderCaptionsWhole(QTableView* grid) {
    QHeaderView* header = grid->horizontalHeader();
    QAbstractItemModel* model = grid->model();
    if (!model)
        return;
    // Qt's header neither wraps nor measures wrapped captions: it is told to wrap and given the height of
    // the tallest one; a column narrower than its longest word is widened to it.
    header->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    header->setTextElideMode(Qt::ElideNone);
    // Measured with the header's own font, so the sizes match what the header draws.
    const QFontMetrics fm(header->font());
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int height = fm.height();
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        const QString caption = model->headerData(section, Qt::Horizontal).toString();
        int longestWord = 0;
        for (const QString& word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            longestWord = qMax(longestWord, fm.horizontalAdvance(word));
        // Example: with a header margin of 6 and a longest word 50 pixels wide, a section narrower
        // than 50 + 12 + 2 = 64 is widened to 64.
        if (header->sectionSize(section) < longestWord + 2 * margin + 2)
            header->resizeSection(section, longestWord + 2 * margin + 2);
        // The wrap width is the section's width after any widening, less both margins; the
        // 10000-pixel height only keeps the measure from being cut off.
        const int textWidth = header->sectionSize(section) - 2 * margin;
        height = qMax(height, fm.boundingRect(QRect(0, 0, textWidth, 10000),
                                              Qt::AlignCenter | Qt::TextWordWrap, caption)
                                  .height());
    }
    // The tallest wrapped caption, or one text line at least, plus margins; hidden sections do not
    // count.
    header->setMinimumHeight(height + 2 * margin + 2);
    grid->doItemsLayout(); // the view places its header by the new height now
}
