#pragma once

#include <QAbstractProxyModel>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStringList>

class QTableView;

// The name of a grid's table view (the key of its hints) is kept on the QTableView under this property and is
// the object name of its data area (the viewport).
inline constexpr char kGridViewProperty[] = "gridView";
void SetGridViewName(QTableView* grid, const QString& viewName);
QString GridViewName(const QWidget* gridOrDataArea);

// A grid's model as its view shows it: without the columns the grid keeps but does not show. A hidden column
// of a QTableView is only hidden from the eye; a screen reader is told every column of the view's model.
// Sorting (the basket's header click) works as in any sort proxy.
class TShownColumnsModel final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TShownColumnsModel(QAbstractItemModel* source, QObject* parent = nullptr);

    bool isColumnShown(int sourceColumn) const { return !m_hidden.contains(sourceColumn); }
    void setColumnShown(int sourceColumn, bool shown);
    // The view's column of a source column, -1 while it is not shown.
    int viewColumn(int sourceColumn) const;
    // The source column of a view's column.
    int sourceColumn(int viewColumn) const;

protected:
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex& sourceParent) const override;

private:
    QSet<int> m_hidden;
};

// One column of a grid's table view under its design name (a child of the view, found with findChild):
// caption, width and visibility go straight to the view and its model's header. Its index is the column of
// the grid's own model; on a view that shows a TShownColumnsModel, hiding the column takes it out of that
// model.
class TGridColumn final : public QObject {
    Q_OBJECT
public:
    TGridColumn(QTableView* view, int index, const QString& name, const QString& caption, int width,
                bool visible);

    int index() const { return m_index; }
    QString caption() const;
    void setCaption(const QString& caption);
    int width() const;
    void setWidth(int width);
    bool isVisible() const;
    void setVisible(bool visible);

private:
    TShownColumnsModel* shownColumns() const;
    int viewColumn() const;

    QPointer<QTableView> m_view;
    int m_index;
    int m_width = 0; // kept while the column is out of the view
};

// A data-bound view's columns: each view column shows the source column of a field name (matched without
// regard to case), or nothing when the name is empty or the source has no such field. The source model
// belongs to the caller (the data source of the last query).
class TFieldColumnsModel final : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit TFieldColumnsModel(QStringList fieldNames, QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;
    int sourceColumnOf(int column) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

private:
    void mapFields();

    QStringList m_fieldNames;
    QStringList m_captions;
    QVector<int> m_sourceColumns;
};

// Lets every visible caption of a grid's header show whole: captions wrap onto as many lines as the widest
// need, and a column narrower than its longest word is widened to it.
void ShowHeaderCaptionsWhole(QTableView* grid);
