#include "DataSet.h"

#include "common/Errors.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>

TDataSet::TDataSet(QSqlDatabase db) : m_db(std::move(db)) {}

void TDataSet::open() {
    close();
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(m_sql))
        throw ECatalogError(query.lastError().text());
    m_fields = query.record();
    const int columns = m_fields.count();
    while (query.next()) {
        QVector<QVariant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(query.value(c));
        m_rows.append(std::move(row));
    }
    if (query.lastError().isValid())
        throw ECatalogError(query.lastError().text());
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

TDataSource::TDataSource(std::unique_ptr<QSqlQueryModel> model, QObject* parent)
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
