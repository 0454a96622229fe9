#pragma once

#include "query/TechnicalQuery.h"

#include <QAbstractTableModel>

#include <optional>

// The finder's answer a page at a time: the first page with the answer's row count, and the next one each
// time a view scrolled to the end asks for more.
class TReplacementModel final : public QAbstractTableModel {
public:
    explicit TReplacementModel(QObject* parent) : QAbstractTableModel(parent) {}

    const QVector<ReplacementRow>& Rows() const { return m_rows; }
    int Total() const { return m_total; }
    // Forgets the answer shown and reads the first page of the question's (none without a question).
    void Ask(const std::optional<ReplacementQuestion>& question);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    std::optional<ReplacementQuestion> m_question;
    QVector<ReplacementRow> m_rows;
    int m_total = 0;
};
