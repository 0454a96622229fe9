#pragma once

#include "tyres/TechnicalData.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

// "Сравнение размеров": two or three sizes side by side, a row per fact, rows whose values differ marked
// (bold on a tint, and "различается" for screen readers); printable.
class TfCompare final : public QDialog {
    Q_OBJECT
public:
    explicit TfCompare(QWidget* parent = nullptr);

    void ShowSizes(const QVector<ComparedSize>& sizes);
    const QVector<ComparisonRow>& Rows() const { return m_rows; }
    QStringList SizeHeadings() const;
    void btnComparePrintClick();

    QTableView* Grid() const { return m_grid; }
    QStandardItemModel* Model() const { return m_model; }

signals:
    // "Снять отметки": the sizes are no longer marked for comparison.
    void ClearRequested();

private:
    QVector<ComparedSize> m_sizes;
    QVector<ComparisonRow> m_rows;
    QTableView* m_grid = nullptr; // grCompare
    QStandardItemModel* m_model = nullptr;
    QPushButton* m_print = nullptr; // btnComparePrint
};
