/*
 * Fetches query results completely into memory and serves them in three shapes. FetchAllRows runs
 * a statement to its end and hands back FetchedRows. TDataSet keeps such rows with a cursor for
 * record-by-record reading. TFetchedRowsModel shows them in a view, either all at once or as pages
 * read on demand through a TRowPager. TDataSource owns a model and a current row for view code. A
 * paged model keeps its page slots, read order and wanted list as mutable state, because const
 * data() and record() trigger reads.
 */
#include "DataSet.h"
#include "StatementExec.h"

#include "common/Errors.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

FetchedRows FetchAllRows(QSqlDatabase db, const SqlStatement& statement) {
    FetchedRows result;
    {
        // A forward-only query does not keep rows it has passed; each row is copied out here.
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!ExecStatement(query, statement))
            throw ECatalogError(query.lastError().text());
        result.fields = query.record();
        const int columns = result.fields.count();
        while (query.next()) {
            QVector<QVariant> row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row.append(query.value(c));
            result.rows.append(std::move(row));
        }
        // A fetch that breaks partway through ends next() as if the rows had run out; only
        // lastError tells the two apart.
        if (query.lastError().isValid())
            throw ECatalogError(query.lastError().text());
    } // the statement is freed and its transaction committed here, before the rows are used
    return result;
}

// All rows form a single page as large as the result, with a page size of at least 1. An empty
// result therefore still has one page, holding no rows.
TFetchedRowsModel::TFetchedRowsModel(FetchedRows rows, QObject* parent)
    : QAbstractTableModel(parent), m_fields(std::move(rows.fields)), m_rowCount(int(rows.rows.size())),
      m_pageRows(std::max(1, m_rowCount)), m_pages(1), m_captions(m_fields.count()) {
    m_pages.front() = std::move(rows.rows);
    m_readOrder.push_back(0);
}

// The number of page slots is the rounded-up quotient: 250 rows of 100 make 3 pages. A row count
// of 0 gives no pages, and the first page's rows are dropped.
TFetchedRowsModel::TFetchedRowsModel(FetchedRows firstPage, int rowCount, std::unique_ptr<TRowPager> pager,
                                     int pageRows, QObject* parent)
    : QAbstractTableModel(parent), m_fields(std::move(firstPage.fields)), m_rowCount(std::max(0, rowCount)),
      m_pageRows(std::max(1, pageRows)), m_pager(std::move(pager)),
      m_pages(std::size_t((m_rowCount + m_pageRows - 1) / m_pageRows)), m_captions(m_fields.count()) {
    if (!m_pages.empty()) {
        m_pages.front() = std::move(firstPage.rows);
        m_readOrder.push_back(0);
    }
}

TFetchedRowsModel::~TFetchedRowsModel() = default;

int TFetchedRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int TFetchedRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_fields.count();
}

int TFetchedRowsModel::heldPages() const {
    return int(m_readOrder.size());
}

const TFetchedRowsModel::Row* TFetchedRowsModel::heldRow(int row) const {
    // For example, with 100 rows a page, row 250 is index 50 of page 2. A short or unheld page
    // yields null.
    const std::optional<Page>& page = m_pages.at(std::size_t(row / m_pageRows));
    const int at = row % m_pageRows;
    return page && at < page->size() ? &page->at(at) : nullptr;
}

const TFetchedRowsModel::Page& TFetchedRowsModel::readPage(int page) const {
    std::optional<Page>& held = m_pages.at(std::size_t(page));
    if (held)
        return *held;
    const int first = page * m_pageRows;
    // The nearest held row before the page lets the pager go on from there.
    const Row* before = nullptr;
    int beforeNumber = -1;
    // Empty held pages are passed over; with no earlier held row, the pager gets null and -1.
    for (int p = page - 1; p >= 0 && !before; --p)
        if (const std::optional<Page>& earlier = m_pages.at(std::size_t(p)); earlier && !earlier->isEmpty()) {
            before = &earlier->back();
            beforeNumber = p * m_pageRows + int(earlier->size()) - 1;
        }
    // The last page may be short: 250 rows of 100 ask for 50 rows from 200. The pager may throw,
    // leaving the slot and the read order unchanged.
    FetchedRows rows = m_pager->Rows(first, std::min(m_pageRows, m_rowCount - first), before, beforeNumber);
    held = std::move(rows.rows);
    m_readOrder.push_back(page);
    // Memory stays bounded however far the list is scrolled: the pages read longest ago go.
    while (m_readOrder.size() > std::size_t(kHeldPages)) {
        m_pages.at(std::size_t(m_readOrder.front())).reset();
        m_readOrder.erase(m_readOrder.begin());
    }
    return *held;
}

void TFetchedRowsModel::readWantedPages() {
    // The flag is cleared and the list taken before reading, so a data() call made while
    // dataChanged is handled queues a fresh pass rather than adding to this one.
    m_readPosted = false;
    std::vector<int> wanted;
    wanted.swap(m_wanted);
    // Reading in ascending order lets each page continue from the last row of the one just read.
    std::sort(wanted.begin(), wanted.end());
    for (int page : wanted) {
        // A page may have been read since it was wanted, through record(), or may appear twice
        // after an earlier pass.
        if (m_pages.at(std::size_t(page)))
            continue;
        readPage(page);
        const int first = page * m_pageRows;
        // The range is clamped to the result, so the short last page of 250 rows of 100 signals
        // rows 200 to 249.
        const int last = std::min(m_rowCount, first + m_pageRows) - 1;
        emit dataChanged(index(first, 0), index(last, std::max(0, columnCount() - 1)));
    }
}

QVariant TFetchedRowsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    if (const Row* row = heldRow(index.row()))
        return index.column() < row->size() ? row->at(index.column()) : QVariant();
    // A view asks while it paints: the page is read once the paint is over, and then the page after it, for
    // a list scrolled on.
    const int page = index.row() / m_pageRows;
    // The page after is queued too; p is bounded so the last page reads nothing beyond it.
    for (int p : {page, page + 1})
        if (p < int(m_pages.size()) && !m_pages.at(std::size_t(p)) &&
            std::find(m_wanted.begin(), m_wanted.end(), p) == m_wanted.end())
            m_wanted.push_back(p);
    if (!m_readPosted) {
        m_readPosted = true;
        // The read cannot happen inside a paint, so it is queued to this object's event loop and
        // runs once per batch of requests.
        QMetaObject::invokeMethod(const_cast<TFetchedRowsModel*>(this), &TFetchedRowsModel::readWantedPages,
                                  Qt::QueuedConnection);
    }
    return QVariant();
}

QVariant TFetchedRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_captions.size() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    const QVariant& caption = m_captions.at(section);
    // A caption set through setHeaderData replaces the column name; an unset one falls back to the
    // name.
    return caption.isValid() ? caption : QVariant(m_fields.fieldName(section));
}

bool TFetchedRowsModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                      int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_captions.size() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    // Display and edit roles share one caption per column.
    m_captions[section] = value;
    emit headerDataChanged(orientation, section, section);
    return true;
}

QSqlRecord TFetchedRowsModel::record(int row) const {
    // Out of range, the caller gets the bare field list with no row's values.
    QSqlRecord rec = m_fields;
    if (row < 0 || row >= m_rowCount)
        return rec;
    const Row* values = heldRow(row);
    if (!values) {
        // Unlike data(), this reads the page at once, so it blocks on the pager and can throw
        // ECatalogError.
        const Page& page = readPage(row / m_pageRows);
        const int at = row % m_pageRows;
        if (at >= page.size())
            return rec;
        values = &page.at(at);
    }
    for (int c = 0; c < values->size() && c < rec.count(); ++c)
        rec.setValue(c, values->at(c));
    return rec;
}

TDataSet::TDataSet(QSqlDatabase db) : m_db(std::move(db)) {}

void TDataSet::open() {
    // Rows are fetched before close, so a failing statement throws and leaves the previously
    // opened rows as they were.
    open(FetchAllRows(m_db, m_sql));
}

void TDataSet::open(FetchedRows rows) {
    close();
    m_fields = std::move(rows.fields);
    m_rows = std::move(rows.rows);
    m_cursor = 0;
    m_active = true;
}

void TDataSet::close() {
    m_rows.clear();
    m_fields.clear();
    m_cursor = 0;
    m_active = false;
}

QVariant TDataSet::value(int column) const {
    // Past the last row, or for a column outside the fields, the result is a null QVariant rather
    // than an error.
    if (eof() || column < 0 || column >= m_fields.count())
        return QVariant();
    return m_rows.at(m_cursor).at(column);
}

QVariant TDataSet::fieldByName(const QString& name) const {
    const int column = m_fields.indexOf(name);
    // Unlike TDataSource::fieldByName, a missing field is an error here, not a null value.
    if (column < 0)
        throw ECatalogError(QStringLiteral("Field '%1' not found").arg(name));
    return value(column);
}

QString TDataSet::asString(const QString& name) const {
    return fieldByName(name).toString();
}

bool TDataSet::isNull(const QString& name) const {
    return fieldByName(name).isNull();
}

TDataSource::TDataSource(std::unique_ptr<TFetchedRowsModel> model, QObject* parent)
    : QObject(parent), m_model(std::move(model)) {}

TDataSource::~TDataSource() = default;

bool TDataSource::isEmpty() const {
    return !m_model || m_model->rowCount() == 0;
}

void TDataSource::setCurrentRow(int row) {
    // The row is not checked or compared: DataChange is raised even for the same row, and an
    // out-of-range row simply reads as null.
    m_current = row;
    emit DataChange();
}

QVariant TDataSource::fieldByName(const QString& name) const {
    return fieldByName(m_current, name);
}

QVariant TDataSource::fieldByName(int row, const QString& name) const {
    // Reads through record(), so a row whose page is not held is read from the database now.
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return QVariant();
    const QSqlRecord rec = m_model->record(row);
    const int column = rec.indexOf(name);
    return column < 0 ? QVariant() : rec.value(column);
}
