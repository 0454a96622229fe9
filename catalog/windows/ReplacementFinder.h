#pragma once

#include "query/TechnicalQuery.h"

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QTableView;
class TReplacementModel;

// "Подбор замены": the sizes of every maker that fit the same rim with an overall diameter and a section
// width within the tolerances of a size of the catalogue or a typed one. Opening a row (double click or
// Enter) asks the main window to show its pattern.
class TfReplacements final : public QDialog {
    Q_OBJECT
public:
    explicit TfReplacements(const ReplacementTolerances& tolerances, QWidget* parent = nullptr);

    // Looks for replacements of a catalogue size (the sizes table's focused row).
    void FindForSize(int sizeId, const QString& size);
    // "Найти": the typed size, or the catalogue size it was filled with while its text is unchanged.
    void btnFindReplacementsClick();

    // The rows fetched so far (pages follow as the table is scrolled) and how many the question answers.
    const QVector<ReplacementRow>& Found() const;
    int FoundTotal() const;
    QTableView* Grid() const { return m_grid; }
    QLabel* State() const { return m_state; }
    QLineEdit* SizeField() const { return m_size; }

signals:
    void PatternChosen(int makerId, const QString& protector, bool discontinued);

private:
    ReplacementTolerances Tolerances() const;
    void Show(const std::optional<ReplacementQuestion>& question, const QString& size);
    void Open(int row);

    int m_sizeId = 0;
    QString m_sizeText;                   // the text of the size m_sizeId, to tell an edited field
    QLineEdit* m_size = nullptr;          // edReplacementSize
    QDoubleSpinBox* m_diameter = nullptr; // edDiameterTolerance
    QDoubleSpinBox* m_width = nullptr;    // edWidthTolerance
    QLabel* m_state = nullptr;            // lblReplacementState
    QTableView* m_grid = nullptr;         // grReplacements
    TReplacementModel* m_model = nullptr;
};
