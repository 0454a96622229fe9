/*
 * Supplies the catalogue's look: design fonts with their fallbacks, seven named grid cell styles,
 * a delegate that paints rows with them, a contrast measure, palette setters and skin loading.
 * TGridStyleDelegate picks a TcxStyle per cell in initStyleOption, which both the base paint and
 * CellOption go through; paint then draws the focus frame on top. The style repository is built
 * once, on the first call of instance(), and stays constant afterwards. ApplySkin replaces the
 * whole application style sheet at once.
 */
#include "FormStyles.h"

#include "common/uGlobal.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QPainter>
#include <algorithm>
#include <cmath>

QFont DesignFont(const QString& family, int pixelHeight, bool bold) {
    QFont f(family);
    f.setPixelSize(pixelHeight);
    f.setBold(bold);
    return f;
}

// MS Sans Serif and Arial try Liberation Sans first, Tahoma tries DejaVu Sans first; the second
// name is the next fallback.
void InstallFontSubstitutes() {
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
}

namespace {

TcxStyle MakeStyle(const char* name, const QColor& color, int fontHeight, const QColor& fontColor,
                   const QColor& textColor) {
    TcxStyle s;
    s.name = QLatin1String(name);
    s.color = color;
    // A height of 0 (cxStyle5) leaves hasFont false, so those cells keep the view's font; both
    // colours are stored even when invalid.
    if (fontHeight > 0) {
        s.font = DesignFont(QStringLiteral("MS Sans Serif"), fontHeight);
        s.hasFont = true;
    }
    s.fontColor = fontColor;
    s.textColor = textColor;
    return s;
}

} // namespace

const TcxStyleRepository& TcxStyleRepository::instance() {
    using namespace KalveroColors;
    // A function-local static: initialised on the first call and shared by every caller; the
    // initialisers fill cxStyle1 to cxStyle7 in member order.
    static const TcxStyleRepository repo{
        MakeStyle("cxStyle1", AlternateRow, 13, Qt::white, GradientInactiveCaption),
        MakeStyle("cxStyle2", AlternateRow, 11, WindowText, QColor()),
        MakeStyle("cxStyle3", Background, 11, WindowText, ButtonHighlight),
        MakeStyle("cxStyle4", ButtonFace, 9, WindowText, QColor()),
        MakeStyle("cxStyle5", Grey, 0, QColor(), ButtonHighlight),
        MakeStyle("cxStyle6", Background, 11, WindowText, QColor()),
        MakeStyle("cxStyle7", Background, 11, WindowText, ButtonHighlight),
    };
    return repo;
}

TGridStyleDelegate::TGridStyleDelegate(const TcxStyle& even, const TcxStyle& odd, const TcxStyle& selection,
                                       QObject* parent)
    : QStyledItemDelegate(parent), m_even(even), m_odd(odd), m_selection(selection) {}

void TGridStyleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // The base paint runs initStyleOption, so the row style is already applied; the focus frame
    // comes last to lie above the cell's fill.
    QStyledItemDelegate::paint(painter, option, index);
    PaintCellFocusMark(painter, option);
}

QStyleOptionViewItem TGridStyleDelegate::CellOption(const QStyleOptionViewItem& option,
                                                    const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    // initStyleOption is virtual, so this yields the same option paint uses, with selection and
    // focus state already cleared.
    initStyleOption(&cell, index);
    return cell;
}

namespace {

double RelativeLuminance(const QColor& c) {
    // Example: the Background grey, 72/255 ≈ 0.282 per channel, maps to ≈ 0.065; with equal
    // channels the weights sum to 1, so its luminance is ≈ 0.065.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    // The +0.05 keeps pure black from dividing by zero; white on Background gives (1 + 0.05) /
    // (0.065 + 0.05) ≈ 9.1, above kMinimumTextContrast.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void PaintCellFocusMark(QPainter* painter, const QStyleOptionViewItem& option) {
    // The row styles hide Qt's own focus rectangle.
    if (!(option.state & QStyle::State_HasFocus) || !option.widget || !option.widget->hasFocus())
        return;
    painter->save();
    painter->setPen(QPen(KalveroColors::FocusMark, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void TGridStyleDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const bool focused = option->widget && option->widget->hasFocus();
    const bool selected = (option->state & QStyle::State_Selected) && focused;
    // Rows 0, 2, 4 take m_even and 1, 3, 5 m_odd; a selected row in an unfocused view falls back
    // to its even or odd style.
    const TcxStyle& s = selected ? m_selection : (index.row() % 2 == 0 ? m_even : m_odd);
    if (s.hasFont)
        option->font = s.font;
    option->backgroundBrush = s.color;
    // A cell's own emphasis (a size the search found: type, background, text colour) stays visible within the
    // row's style; the selection's colour wins over its background.
    if (const QVariant font = index.data(Qt::FontRole); font.isValid())
        option->font.setBold(qvariant_cast<QFont>(font).bold());
    if (const QVariant brush = index.data(Qt::BackgroundRole); brush.isValid() && !selected)
        option->backgroundBrush = qvariant_cast<QBrush>(brush);
    QColor text = s.effectiveTextColor();
    if (const QVariant own = index.data(Qt::ForegroundRole); own.isValid())
        text = qvariant_cast<QBrush>(own).color();
    // Both roles get the colour so the text looks the same however the base style treats the cell;
    // an invalid colour keeps the palette's own.
    if (text.isValid()) {
        option->palette.setColor(QPalette::Text, text);
        option->palette.setColor(QPalette::HighlightedText, text);
    }
    // The style above is the selection's look; the view's own highlight would cover it.
    option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
}

void SetPanelColor(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
    // A plain QWidget paints its Window role only with autoFillBackground set; Base covers views
    // and editors.
    w->setAutoFillBackground(true);
}

void SetTextColor(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::ButtonText, color);
    w->setPalette(p);
}

bool ApplySkin(const QString& skinName) {
    // The resource lives in a static library: registering it here keeps the linker from dropping it.
    Q_INIT_RESOURCE(skins);
    const QString relative = QStringLiteral("skins/") + skinName + QStringLiteral(".qss");
    QFile file(ProgramDir + relative);
    if (!file.exists())
        file.setFileName(QStringLiteral(":/") + relative);
    // On any failure the current style sheet stays as it is.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    return true;
}

QSize TGridStyleDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The hook sees the measured height but cannot change the size returned.
    if (m_cellHeight)
        m_cellHeight(index, size.height());
    return size;
}
