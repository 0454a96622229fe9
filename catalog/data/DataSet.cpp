#include "DataSet.h"

#include "common/Errors.h"

#include <QSqlError>
#include <QSqlQuery>

FetchedRows FetchAllRows(QSqlDatabase db, const QString& sql) {
    FetchedRows result;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(sql))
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
        if (query.lastError().isValid())
            throw ECatalogError(query.lastError().text());
    } // the statement is freed and its transaction committed here, before the rows are used
    return result;
}

TFetchedRowsModel::TFetchedRowsModel(FetchedRows rows, QObject* parent)
    : QAbstractTableModel(parent), m_rows(std::move(rows)), m_captions(m_rows.fields.count()) {}

int TFetchedRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.rows.size());
}

int TFetchedRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows.fields.count();
}

QVariant TFetchedRowsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return m_rows.rows.at(index.row()).at(index.column());
}

QVariant TFetchedRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_captions.size() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    const QVariant& caption = m_captions.at(section);
    return caption.isValid() ? caption : QVariant(m_rows.fields.fieldName(section));
}

bool TFetchedRowsModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_captions.size() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    m_captions[section] = value;
    emit headerDataChanged(orientation, section, section);
    return true;
}

QSqlRecord TFetchedRowsModel::record(int row) const {
    QSqlRecord rec = m_rows.fields;
    if (row < 0 || row >= m_rows.rows.size())
        return rec;
    const QVector<QVariant>& values = m_rows.rows.at(row);
    for (int c = 0; c < values.size(); ++c)
        rec.setValue(c, values.at(c));
    return rec;
}

TDataSet::TDataSet(QSqlDatabase db) : m_db(std::move(db)) {}

void TDataSet::open() {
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
    if (eof() || column < 0 || column >= m_fields.count())
        return QVariant();
    return m_rows.at(m_cursor).at(column);
}

QVariant TDataSet::fieldByName(const QString& name) const {
    const int column = m_fields.indexOf(name);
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
    m_current = row;
    emit DataChange();
}

QVariant TDataSource::fieldByName(const QString& name) const {
    return fieldByName(m_current, name);
}

QVariant TDataSource::fieldByName(int row, const QString& name) const {
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return QVariant();
    const QSqlRecord rec = m_model->record(row);
    const int column = rec.indexOf(name);
    return column < 0 ? QVariant() : rec.value(column);
}
