#pragma once

#include "SqlStatement.h"

#include <QAbstractTableModel>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>
#include <vector>

// The rows of one statement, every one fetched: what a statement hands back once it has ended.
struct FetchedRows {
    QSqlRecord fields;
    QVector<QVector<QVariant>> rows;
};

// Runs the statement on db (its values bound) and fetches every row; the statement and its transaction end
// before it returns, so nothing stays open on a server between two clicks. Throws ECatalogError with the
// engine's message.
FetchedRows FetchAllRows(QSqlDatabase db, const SqlStatement& statement);

// Reads the rows of a long result a page at a time, each page in a statement of its own.
class TRowPager {
public:
    virtual ~TRowPager() = default;
    // `count` rows from row `first` on (rows numbered from 0). `rowBefore` is the nearest row before `first`
    // already read (row `rowBeforeNumber`), or null: a pager may continue from it rather than count from the
    // start. Throws ECatalogError with the engine's message.
    virtual FetchedRows Rows(int first, int count, const QVector<QVariant>* rowBefore,
                             int rowBeforeNumber) = 0;
};

// A read-only table model over fetched rows, shaped like a query model: one column per output column, the
// column names as header captions (which a view may replace), values for display and edit.
//
// A paged model knows how many rows the result has and holds only some pages of them: a page a view asks for
// is read after the view's paint (its rows show empty until then, and the next page is read ahead), a page a
// caller asks for by record() is read at once, and the pages read longest ago are let go.
class TFetchedRowsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TFetchedRowsModel(FetchedRows rows, QObject* parent = nullptr);
    // The first page is read already; `rowCount` is the whole result's.
    TFetchedRowsModel(FetchedRows firstPage, int rowCount, std::unique_ptr<TRowPager> pager, int pageRows,
                      QObject* parent = nullptr);
    ~TFetchedRowsModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    // The row's values under the output columns' names (read now where its page is not held).
    QSqlRecord record(int row) const;
    const QSqlRecord& fields() const { return m_fields; }
    // How many pages are held now (every row of an unpaged model is one page).
    int heldPages() const;

    // At most this many pages are held at once.
    static constexpr int kHeldPages = 48;

private:
    using Row = QVector<QVariant>;
    using Page = QVector<Row>;
    // The row if its page is held, else null.
    const Row* heldRow(int row) const;
    const Page& readPage(int page) const;
    void readWantedPages();

    QSqlRecord m_fields;
    int m_rowCount = 0;
    int m_pageRows = 1;
    std::unique_ptr<TRowPager> m_pager;
    mutable std::vector<std::optional<Page>> m_pages;
    mutable std::vector<int> m_readOrder; // held pages, read longest ago first
    mutable std::vector<int> m_wanted;
    mutable bool m_readPosted = false;
    QVector<QVariant> m_captions;
};

// An opened result with every row fetched: exact record count and a current row. Fields are found by name
// without regard to case; a name that several output columns share finds the first of them.
class TDataSet final {
public:
    explicit TDataSet(QSqlDatabase db);

    void setSelectSql(const QString& sql) { m_sql = sql; }
    const QString& selectSql() const { return m_sql; }

    // Runs the statement and fetches every row; the current row is the first. Throws ECatalogError with the
    // engine's message when the statement fails.
    void open();
    // Opens with rows already fetched for the statement (on the connection's own thread).
    void open(FetchedRows rows);
    void close();
    bool active() const { return m_active; }

    int recordCount() const { return int(m_rows.size()); }
    int fieldCount() const { return m_fields.count(); }
    QString fieldName(int column) const { return m_fields.fieldName(column); }
    bool eof() const { return m_cursor >= m_rows.size(); }
    void first() { m_cursor = 0; }
    void next() {
        if (m_cursor < m_rows.size())
            ++m_cursor;
    }
    int recNo() const { return int(m_cursor); }

    bool hasField(const QString& name) const { return m_fields.indexOf(name) >= 0; }
    // Value of a field of the current row; throws ECatalogError when the field does not exist.
    QVariant fieldByName(const QString& name) const;
    QVariant value(int column) const;
    QString asString(const QString& name) const;
    bool isNull(const QString& name) const;

private:
    QSqlDatabase m_db;
    QString m_sql;
    QSqlRecord m_fields;
    QVector<QVector<QVariant>> m_rows;
    qsizetype m_cursor = 0;
    bool m_active = false;
};

// A data source for a view over rows fetched when the statement ran. The view code moves the current row;
// every move, and every announced change of the content, raises DataChange.
class TDataSource final : public QObject {
    Q_OBJECT
public:
    // model may be null: the source of an engine that matches no branch has no data set.
    explicit TDataSource(std::unique_ptr<TFetchedRowsModel> model, QObject* parent = nullptr);
    ~TDataSource() override;

    TFetchedRowsModel* model() const { return m_model.get(); }
    bool hasDataSet() const { return m_model != nullptr; }
    // At least one row.
    bool isEmpty() const;

    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    // Current row's field by name, without regard to case; null when there is no current row or field.
    QVariant fieldByName(const QString& name) const;
    QVariant fieldByName(int row, const QString& name) const;

signals:
    void DataChange();

private:
    std::unique_ptr<TFetchedRowsModel> m_model;
    int m_current = -1;
};
