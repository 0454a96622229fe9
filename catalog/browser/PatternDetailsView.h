#pragma once

#include <QObject>
#include <QPixmap>
#include <QRandomGenerator>
#include <QStringList>
#include <memory>

#include "BrowserView.h"
#include "common/Errors.h"
#include "sheets/PrintSheets.h"

struct PatternPicture;
struct TechnicalData;
class TDataSource;
class TTechnicalDataView;

// Sizes rows the size search found carry this role (true) besides their bold type and highlight.
inline constexpr int kSearchMatchRole = Qt::UserRole + 40;
// Dark amber under the table's light text: the program's orange, dimmed.
inline constexpr unsigned kSearchMatchColor = 0xFF7A4A00;

// Picture files that could not be shown while the details loaded anyway (placeholder, no icon, no side
// picture); the message names each file once, in the user's words.
class EPictureFileProblem final : public ECatalogError {
public:
    using ECatalogError::ECatalogError;
};

// The detail area of the chosen pattern: heading, brand logo, discontinued note, sizes table, pattern
// picture, description grid with group icons, and the maker's side picture. Statements and rules come from
// PatternDetails; this class fills the main window's controls with their results.
class TPatternDetailsView final : public QObject {
    Q_OBJECT
public:
    explicit TPatternDetailsView(TPatternDetailsControls controls);
    ~TPatternDetailsView() override;

    void LoadPatternDetails();
    // The sheet of the pattern as the detail area shows it now, for printing.
    PatternSheet PatternSheetNow() const;
    // known: the picture read already with other things.
    void ShowPatternPicture(const QString& patternKey, int makerId, const PatternPicture* known = nullptr);
    void FitMakerPicture();
    // Measured height of a description cell (column 1 holds the text).
    void cxGridTableView1GetCellHeight(int column, const QString& text, int height);

signals:
    // The sizes marked for comparison changed.
    void ComparedChanged();

public:
    // The sizes result of the last load, kept until the next load replaces it.
    TDataSource* SizesSource() const { return m_sizesSource.get(); }
    const QPixmap& SidePicture() const { return m_sidePicture; }
    // The sizes table's focused row: the row the tick column and the hints work on.
    int FocusedSizeRow() const { return m_focusedSizeRow; }
    // Focusing a row also shows its technical data.
    void SetFocusedSizeRow(int row);
    // The size id of a row of the sizes table; 0 for no such row.
    int SizeIdOfRow(int row) const;
    TTechnicalDataView* Technical() const { return m_technical; }

    // Sizes marked "Сравнить", in the order marked; they stay marked across patterns until unmarked.
    static constexpr int kMostCompared = 3;
    const QVector<int>& ComparedSizes() const { return m_compared; }
    bool IsCompared(int sizeId) const { return m_compared.contains(sizeId); }
    // Marks or unmarks a row's size; a fourth is refused with ECatalogError (the user's words).
    void ToggleCompared(int row);
    void ClearCompared();
    // The height and text of the last description cell taller than its grid (0: none); tests may set them.
    int DescrOverflowHeight() const { return m_descrOverflowHeight; }
    const QString& DescrOverflowText() const { return m_descrOverflowText; }
    void SetDescrOverflow(int height, const QString& text) {
        m_descrOverflowHeight = height;
        m_descrOverflowText = text;
    }

private:
    void ShowSidePicture();
    // Ends the load with one message for every file problem noted since it began.
    void ReportFileProblems();
    void FillSizeRow(const TDataSource& sizes, int row, const QString& maker, const QString& protector,
                     bool discontinued);
    void ShowComparedMark(int row);
    // known: the row's data read already with other things.
    void ShowTechnicalDataOfRow(int row, const TechnicalData* known = nullptr);

    TPatternDetailsControls m_view;
    TTechnicalDataView* m_technical = nullptr;
    QVector<int> m_compared;
    int m_focusedSizeRow = 0;
    int m_descrOverflowHeight = 0;
    QString m_descrOverflowText;
    std::unique_ptr<TDataSource> m_sizesSource;
    QPixmap m_sidePicture;
    QStringList m_fileProblems;
    QRandomGenerator m_random; // seeded from the clock once, at start
};
