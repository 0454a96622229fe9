#pragma once

#include <QObject>
#include <QPixmap>
#include <QRandomGenerator>
#include <QStringList>
#include <memory>

#include "common/Errors.h"

class TfMain;
class TDataSource;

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
    explicit TPatternDetailsView(TfMain& form);
    ~TPatternDetailsView() override;

    void LoadPatternDetails();
    void ShowPatternPicture(const QString& patternKey, int makerId);
    void ShowMakerPicture();
    void FitMakerPicture();
    // Measured height of a description cell (column 1 holds the text).
    void cxGridTableView1GetCellHeight(int column, const QString& text, int height);

    // The sizes result of the last load, kept until the next load replaces it.
    TDataSource* SizesSource() const { return m_sizesSource.get(); }
    const QPixmap& SidePicture() const { return m_sidePicture; }

private:
    void ShowSidePicture();
    // Ends the load with one message for every file problem noted since it began.
    void ReportFileProblems();
    void FillSizeRow(const TDataSource& sizes, int row, const QString& maker, const QString& protector,
                     bool discontinued);

    TfMain& m_form;
    std::unique_ptr<TDataSource> m_sizesSource;
    QPixmap m_sidePicture;
    QStringList m_fileProblems;
    QRandomGenerator m_random; // seeded from the clock once, at start
};
