#pragma once

#include <QObject>
#include <QPixmap>
#include <QRandomGenerator>
#include <memory>

class TfMain;
class TDataSource;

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
    void FillSizeRow(const TDataSource& sizes, int row, const QString& maker, const QString& protector,
                     bool discontinued);

    TfMain& m_form;
    std::unique_ptr<TDataSource> m_sizesSource;
    QPixmap m_sidePicture;
    QRandomGenerator m_random; // seeded from the clock once, at start
};
