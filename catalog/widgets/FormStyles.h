#pragma once

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>
#include <functional>

class QWidget;

// Colours of the catalogue, as RGB.
namespace KalveroColors {
inline const QColor Background{72, 72, 72};   // 4737096: panels, grids, dialogs
inline const QColor AlternateRow{88, 88, 88}; // 5789784: alternate grid rows
inline const QColor BannerText{255, 128, 0};  // 33023: the bottom banner's text
inline const QColor LinkText{255, 166, 90};   // the about panel's links, legible on the grey
inline const QColor FrameLine{116, 116, 116}; // outlines of the filter and brand frames
inline const QColor ButtonHighlight{255, 255, 255};
inline const QColor ButtonFace{240, 240, 240};
inline const QColor WindowText{0, 0, 0};
inline const QColor GradientInactiveCaption{215, 228, 242};
inline const QColor Grey{128, 128, 128};
inline const QColor Silver{192, 192, 192};
inline const QColor FocusMark{255, 128, 0};      // the frame of the control that has the keyboard
inline const QColor RequiredMark{255, 160, 160}; // the "*" of a required field: red, legible on the grey
} // namespace KalveroColors

// A font of the catalogue's designs at a pixel height; the design names ("MS Sans Serif", "Tahoma", "Arial")
// reach their installed stand-ins through the substitutions of InstallFontSubstitutes().
QFont DesignFont(const QString& family, int pixelHeight, bool bold = false);
// Maps the design fonts onto metric-compatible fonts that are installed here.
void InstallFontSubstitutes();

// One named cell style of the grids: cell colour, font and text colour; unset parts fall back to the view.
struct TcxStyle {
    QString name;
    QColor color;
    QFont font;
    bool hasFont = false;
    QColor textColor; // invalid: the font's colour applies
    QColor fontColor;
    // The colour the text is drawn in: the style's text colour, else its font's colour.
    QColor effectiveTextColor() const { return textColor.isValid() ? textColor : fontColor; }
};

// The style sheet of the main window's grids.
struct TcxStyleRepository {
    TcxStyle cxStyle1, cxStyle2, cxStyle3, cxStyle4, cxStyle5, cxStyle6, cxStyle7;
    static const TcxStyleRepository& instance();
};

// Draws a grid's cells with the named styles: even and odd rows, the selected row; the selection is shown
// only while the grid has the focus. Qt's views have one palette per view, not a style per row part.
class TGridStyleDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    TGridStyleDelegate(const TcxStyle& even, const TcxStyle& odd, const TcxStyle& selection, QObject* parent);

    // Told every cell height the grid measures (the description grid keeps the tallest that does not fit).
    void SetCellHeightHook(std::function<void(const QModelIndex& index, int height)> hook) {
        m_cellHeight = std::move(hook);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // The option a cell is drawn with: the row's style applied.
    QStyleOptionViewItem CellOption(const QStyleOptionViewItem& option, const QModelIndex& index) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    TcxStyle m_even, m_odd, m_selection;
    std::function<void(const QModelIndex&, int)> m_cellHeight;
};

// The keyboard's place in a focused grid: a frame inside the current cell, in the skin's focus colour.
void PaintCellFocusMark(QPainter* painter, const QStyleOptionViewItem& option);

// The contrast ratio of two colours as WCAG 2 defines it, from 1 (equal) to 21 (black on white); text wants
// at least 4.5.
double ContrastRatio(const QColor& a, const QColor& b);
inline constexpr double kMinimumTextContrast = 4.5;

// Fills a widget's background with a colour (a panel of the forms).
void SetPanelColor(QWidget* w, const QColor& color);
void SetTextColor(QWidget* w, const QColor& color);

// The skin as the application's style sheet: "<ProgramDir>skins/<name>.qss" when that file exists (a dealer's
// own look), otherwise the copy compiled into the program. An unknown skin leaves Qt's look; returns whether
// a skin was applied.
bool ApplySkin(const QString& skinName);
inline constexpr char kSkinName[] = "Office2007 Black";
