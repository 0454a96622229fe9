/*
 * Table model for the replacement finder. It holds the current question, the rows fetched for it
 * so far and the answer's total row count. Ask resets the model and reads the first
 * kReplacementPageRows rows. A view that scrolls to the end calls canFetchMore and fetchMore,
 * which append the next page read at offset m_rows.size(). There are six columns, one per caption.
 */
#include "ReplacementModel.h"

#include "data/uPDB.h"

namespace {

// Built once; columnCount follows its size, and data's default branch serves the last column, the
// section width.
const QStringList& Captions() {
    static const QStringList captions{QStringLiteral("Производитель"), QStringLiteral("Рисунок протектора"),
                                      QStringLiteral("Типоразмер"),    QStringLiteral("Параметры"),
                                      QStringLiteral("Диаметр, мм"),   QStringLiteral("Ширина, мм")};
    return captions;
}

} // namespace

void TReplacementModel::Ask(const std::optional<ReplacementQuestion>& question) {
    beginResetModel();
    m_question = question;
    m_rows.clear();
    m_total = 0;
    if (m_question) {
        ReplacementPage page = ReadReplacementPage(*pDB, *m_question, 0, kReplacementPageRows);
        m_rows = std::move(page.rows);
        m_total = page.total;
    }
    endResetModel();
}

int TReplacementModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TReplacementModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(Captions().size());
}

QVariant TReplacementModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ReplacementRow& r = m_rows[index.row()];
    // Only the pattern column of a discontinued row has a tooltip; its display text carries a
    // leading "*".
    if (role == Qt::ToolTipRole && index.column() == 1 && r.discontinued)
        return QStringLiteral("Снят с производства");
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return r.maker;
    case 1:
        return r.discontinued ? QStringLiteral("*") + r.pattern : r.pattern;
    case 2:
        return r.size;
    case 3:
        return r.parameters;
    case 4:
        return QString::number(r.overallDiameter);
    default:
        return QString::number(r.sectionWidth);
    }
}

QVariant TReplacementModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < Captions().size())
        return Captions()[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

// A flat table: only the root fetches, and only while fewer rows are held than the total.
bool TReplacementModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_question && m_rows.size() < m_total;
}

void TReplacementModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    ReplacementPage page = ReadReplacementPage(*pDB, *m_question, int(m_rows.size()), kReplacementPageRows);
    if (page.rows.isEmpty()) {
        m_total = int(m_rows.size()); // a failed read ends the list instead of asking again
        return;
    }
    // With 50 rows held and a page of 50, rows 50 to 99 are announced before being appended.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + page.rows.size()) - 1);
    m_rows += page.rows;
    endInsertRows();
}
