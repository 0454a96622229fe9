/*
 * Turns technical data into printable tables and paints pattern and order sheets onto a paged
 * device. The table builders produce SheetTable rows and captions, and FitTableRows decides a row
 * height and how many rows go on each page. SheetPainter wraps a QPainter and keeps every layout
 * value in points, turning them into device pixels only when drawing. PaintTables lays out all of
 * a sheet's tables before painting any, so that every footer can show "page N of total". Both
 * Paint…Sheet functions return the number of pages painted, or 0 when the painter cannot begin on
 * the device.
 */
#include "PrintSheets.h"

#include "common/Dealer.h"
#include "common/uGlobal.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

// The dealer list is name, address, phones, email and web address in that order: PaintFooter
// prints the first two in bold on one line and the rest on the next.
SheetFooter CatalogSheetFooter() {
    return {{Dealer::Name(), Dealer::Address(), Dealer::Phones(), Dealer::Email(), Dealer::WebAddress()},
            MainCaption()};
}

// Makes one row per size that has a dimension or rim text. When no size has any, it returns a
// table without a header, and PaintTables then skips that table.
SheetTable DimensionsSheetTable(const QVector<SizeTechnicalData>& sizes) {
    SheetTable table;
    // A missing value prints as an empty cell, not as 0.
    const auto number = [](const std::optional<int>& v) { return v ? QString::number(*v) : QString(); };
    for (const SizeTechnicalData& size : sizes) {
        const TechnicalData& d = size.data;
        // The tests are on optionals, so a stored 0 still counts as data; only values that are
        // absent make a size skip.
        if (!d.overallDiameter && !d.sectionWidth && !d.staticLoadedRadius && !d.rollingCircumference &&
            d.rims.isEmpty())
            continue;
        table.rows << QStringList{size.size,
                                  number(d.overallDiameter),
                                  number(d.sectionWidth),
                                  number(d.staticLoadedRadius),
                                  number(d.rollingCircumference),
                                  d.rims};
    }
    if (table.rows.isEmpty())
        return table;
    // Short captions: a row of numbers needs no wide column.
    table.header = {QStringLiteral("Типоразмер"),       QStringLiteral("Диаметр, мм"),
                    QStringLiteral("Ширина, мм"),       QStringLiteral("Стат. радиус, мм"),
                    QStringLiteral("Окр. качения, мм"), QStringLiteral("Диски")};
    // No column holds tick boxes, so ColumnWidths sizes every column by its texts.
    table.tickColumn = QVector<bool>(table.header.size(), false);
    return table;
}

// The pressure columns are the union over all sizes, taken from one grid of every size's load
// rows. Each size adds one row per line of its own grid, with the size name on the first of them
// only.
SheetTable LoadsSheetTable(const QVector<SizeTechnicalData>& sizes, const QLocale& locale) {
    SheetTable table;
    QVector<LoadRow> all;
    for (const SizeTechnicalData& size : sizes)
        all += size.data.loads;
    // The columns: every pressure of any size, as one grid would have them.
    const QVector<double> pressures = MakeLoadGrid(all).pressures;
    // With no load rows at all the table has no header, so it is not printed.
    if (pressures.isEmpty())
        return table;
    table.header = {QStringLiteral("Типоразмер"), QStringLiteral("Скорость")};
    for (double bar : pressures)
        table.header << PressureText(bar, locale) + QStringLiteral(" бар");
    table.tickColumn = QVector<bool>(table.header.size(), false);
    for (const SizeTechnicalData& size : sizes) {
        const LoadGrid grid = MakeLoadGrid(size.data.loads);
        for (int i = 0; i < grid.lines.size(); ++i) {
            const LoadGrid::Line& line = grid.lines[i];
            QStringList row{i == 0 ? size.size : QString(), LoadLineCaption(line)};
            for (double bar : pressures) {
                // A pressure this size's grid lacks gives -1, and the cell stays empty.
                const int column = int(grid.pressures.indexOf(bar));
                row << (column >= 0 && line.loads[column] ? QString::number(*line.loads[column]) : QString());
            }
            table.rows << row;
        }
    }
    return table;
}

// The first column has an empty caption and holds the row captions; rows whose values differ are
// marked with "≠ ".
SheetTable ComparisonSheetTable(const QStringList& sizeHeadings, const QVector<ComparisonRow>& rows) {
    SheetTable table;
    table.header = QStringList{QString()} + sizeHeadings;
    table.tickColumn = QVector<bool>(table.header.size(), false);
    for (const ComparisonRow& row : rows)
        table.rows << (QStringList{(row.differs ? QStringLiteral("≠ ") : QString()) + row.caption} +
                       row.values);
    return table;
}

QString OrderDateLine(const QDate& date) {
    return QStringLiteral("Дата: ") + date.toString(QStringLiteral("dd.MM.yyyy"));
}

// Tries three cases in turn. Example with preferred 17 and floor 10: 20 rows in 300 points need
// 21×17=357, too much, but 21×10=210 fits, so rows are 300/21≈14.29 high on one page. 30 rows in
// 300 points need 31×10=310, too much, so at height 10 the first page takes 300/10−1=29 rows; with
// 700 points on later pages (69 rows) the split is {29, 1}.
TableFit FitTableRows(int rows, double firstSpace, double laterSpace, double preferredHeight,
                      double floorHeight) {
    // Space is compared with a little slack, so rows that fit exactly are not pushed over by rounding.
    constexpr double kSlack = 1e-6;
    TableFit fit;
    // One line more than the rows, for the caption row repeated on every page.
    const int lines = std::max(rows, 0) + 1;
    if (lines * preferredHeight <= firstSpace + kSlack) {
        fit.rowHeight = preferredHeight;
        fit.rowsPerPage = {std::max(rows, 0)};
        return fit;
    }
    if (lines * floorHeight <= firstSpace + kSlack) {
        fit.rowHeight = firstSpace / lines;
        fit.rowsPerPage = {rows};
        return fit;
    }
    fit.rowHeight = floorHeight;
    // A first page without room for the caption and one row leaves the whole table to the next pages.
    int first = int(std::floor((firstSpace + kSlack) / floorHeight)) - 1;
    first = std::clamp(first, 0, rows);
    fit.rowsPerPage << first;
    // At least one row per later page, so the loop below ends even when a page holds fewer than
    // two lines.
    const int later = std::max(1, int(std::floor((laterSpace + kSlack) / floorHeight)) - 1);
    for (int left = rows - first; left > 0; left -= later)
        fit.rowsPerPage << std::min(left, later);
    return fit;
}

namespace {

// Layout is reckoned in typographic points (1/72 inch) and turned into device pixels only where drawn, so
// one layout serves a 1200-dpi PDF and a 300-dpi printer alike.
constexpr double kPreferredRow = 17;
constexpr double kFloorRow = 10; // 6-point type: the smallest still readable on paper
// Caps the cell type: CellFont takes 0.6 of the row height, so 17-point rows give 10.2, capped to
// 9.5, and 10-point rows give 6.
constexpr double kMaxCellFont = 9.5;
constexpr double kCellPadding = 4;
// Space kept between the page body and the footer lines in FooterHeight.
constexpr double kFooterGap = 10;

const QColor kRule(150, 150, 150);
const QColor kHeaderFill(225, 225, 225);
const QColor kStripeFill(244, 244, 244);
const QColor kMuted(90, 90, 90);

// Begin must succeed before anything else is called, because it sets the point-to-pixel factor and
// the page size in points. The page counter starts at 1 and each NewPage adds one, so Page() after
// the last page is the page count.
class SheetPainter {
public:
    explicit SheetPainter(QPagedPaintDevice& device) : m_device(device) {}

    // Example: at 300 dpi one point is 300/72≈4.17 pixels, and the page size in points is the
    // device size divided by that.
    bool Begin() {
        if (!m_painter.begin(&m_device))
            return false;
        m_unit = m_device.logicalDpiX() / 72.0;
        m_width = m_device.width() / m_unit;
        m_height = m_device.height() / m_unit;
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
        return true;
    }
    void End() { m_painter.end(); }
    // The caller paints the current page's footer before calling this, since the footer reads
    // Page().
    void NewPage() {
        m_device.newPage();
        ++m_page;
    }

    double Width() const { return m_width; }
    double Height() const { return m_height; }
    int Page() const { return m_page; }

    // Pixel sizes keep the type size the same on every device resolution.
    QFont Font(double points, bool bold = false, bool italic = false) const {
        QFont f;
        f.setFamilies(
            {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        // Rounded to whole pixels and never below 1: 8 points at 300 dpi give 33 pixels.
        f.setPixelSize(std::max(1, int(std::lround(points * m_unit))));
        f.setBold(bold);
        f.setItalic(italic);
        return f;
    }
    double TextWidth(const QString& text, const QFont& font) const {
        return QFontMetricsF(font, &m_device).horizontalAdvance(text) / m_unit;
    }
    double LineHeight(const QFont& font) const { return QFontMetricsF(font, &m_device).height() / m_unit; }
    // The box is given a huge height so only the width limits the text, and the wrapped height
    // comes back in points.
    double TextHeight(const QString& text, const QFont& font, double width) const {
        const QRectF r = QFontMetricsF(font, &m_device)
                             .boundingRect(QRectF(0, 0, width * m_unit, 1e7), Qt::TextWordWrap, text);
        return r.height() / m_unit;
    }

    void Text(const QRectF& at, int flags, const QString& text, const QFont& font,
              const QColor& color = Qt::black) {
        m_painter.setFont(font);
        m_painter.setPen(color);
        m_painter.drawText(Px(at), flags, text);
    }
    // One line, cut with "…" where it is wider than its place.
    void Line(const QRectF& at, int flags, const QString& text, const QFont& font,
              const QColor& color = Qt::black) {
        const QString shown =
            QFontMetricsF(font, &m_device).elidedText(text, Qt::ElideRight, at.width() * m_unit);
        Text(at, flags | Qt::TextSingleLine, shown, font, color);
    }
    // The picture fitted into the box with its proportions kept, at the box's top left; the rect used.
    QRectF Image(const QRectF& box, const QImage& image) {
        if (image.isNull() || box.width() <= 0 || box.height() <= 0)
            return QRectF(box.topLeft(), QSizeF(0, 0));
        QSizeF size = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF at(box.topLeft(), size);
        m_painter.drawImage(Px(at), image);
        return at;
    }
    void Fill(const QRectF& at, const QColor& color) { m_painter.fillRect(Px(at), color); }
    void Rule(const QPointF& from, const QPointF& to, const QColor& color = kRule, double width = 0.5) {
        m_painter.setPen(QPen(color, width * m_unit));
        m_painter.drawLine(Px(from), Px(to));
    }
    void Frame(const QRectF& at, const QColor& color = kRule, double width = 0.5) {
        m_painter.setPen(QPen(color, width * m_unit));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(Px(at));
    }
    // The check mark is placed by fractions of the box, so it scales with any box size.
    void Tick(const QRectF& box, bool ticked) {
        Frame(box, Qt::black, 0.6);
        if (!ticked)
            return;
        QPainterPath mark;
        mark.moveTo(Px(QPointF(box.left() + box.width() * 0.2, box.top() + box.height() * 0.55)));
        mark.lineTo(Px(QPointF(box.left() + box.width() * 0.42, box.top() + box.height() * 0.78)));
        mark.lineTo(Px(QPointF(box.left() + box.width() * 0.82, box.top() + box.height() * 0.22)));
        m_painter.setPen(QPen(Qt::black, 1.2 * m_unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_painter.drawPath(mark);
    }

private:
    QRectF Px(const QRectF& r) const {
        return {r.x() * m_unit, r.y() * m_unit, r.width() * m_unit, r.height() * m_unit};
    }
    QPointF Px(const QPointF& p) const { return p * m_unit; }

    QPagedPaintDevice& m_device;
    QPainter m_painter;
    double m_unit = 1;
    double m_width = 0;
    double m_height = 0;
    int m_page = 1;
};

// ---- Footer

double FooterHeight(const SheetPainter& s) {
    // Matches PaintFooter, which fills three 8-point lines up from the page bottom, plus a rule 4
    // points above them.
    return kFooterGap + 3 * s.LineHeight(s.Font(8)) + 2;
}

// Uses the painter's current page number, so it must run before NewPage moves to the next page.
void PaintFooter(SheetPainter& s, const SheetFooter& footer, int pages) {
    const QFont font = s.Font(8);
    const double line = s.LineHeight(font);
    double y = s.Height() - 3 * line;
    s.Rule(QPointF(0, y - 4), QPointF(s.Width(), y - 4));
    const QStringList& d = footer.dealer;
    const QString sep = QStringLiteral("  ·  ");
    s.Line(QRectF(0, y, s.Width(), line), Qt::AlignLeft, d.mid(0, 2).join(sep), s.Font(8, true));
    y += line;
    s.Line(QRectF(0, y, s.Width(), line), Qt::AlignLeft, d.mid(2).join(sep), font);
    y += line;
    // A single-page sheet shows no page label, and the edition line gets the full width.
    const QString page = pages > 1 ? QStringLiteral("Стр. %1 из %2").arg(s.Page()).arg(pages) : QString();
    const double pageWidth = page.isEmpty() ? 0 : s.TextWidth(page, font) + 8;
    s.Line(QRectF(0, y, s.Width() - pageWidth, line), Qt::AlignLeft, footer.edition, font, kMuted);
    if (!page.isEmpty())
        s.Line(QRectF(s.Width() - pageWidth, y, pageWidth, line), Qt::AlignRight, page, font, kMuted);
}

// ---- Tables

struct TableLayout {
    // Computed once before painting, so TableEnd and PaintTable agree on where each page's rows
    // fall.
    TableFit fit;
    QFont font;
    QFont headerFont;
    QVector<double> widths;
};

// Bold is used for the caption row.
QFont CellFont(const SheetPainter& s, double rowHeight, bool bold = false) {
    return s.Font(std::min(kMaxCellFont, rowHeight * 0.6), bold);
}

// Columns take the width of their widest text; spare width goes to the text columns in proportion, and a
// table wider than the page narrows its text columns in proportion (their texts are then cut with "…").
QVector<double> ColumnWidths(const SheetPainter& s, const SheetTable& table, const QFont& font,
                             const QFont& headerFont) {
    const int n = int(table.header.size());
    QVector<double> widths(n, 0);
    double ticks = 0;
    double texts = 0;
    for (int c = 0; c < n; ++c) {
        double w = s.TextWidth(table.header[c], headerFont);
        // Tick columns are sized by their caption only, since their cells hold a box, not text.
        if (!table.tickColumn.value(c))
            for (const QStringList& row : table.rows)
                w = std::max(w, s.TextWidth(row.value(c), font));
        widths[c] = w + 2 * kCellPadding;
        (table.tickColumn.value(c) ? ticks : texts) += widths[c];
    }
    // Scaling the text columns by room/texts both widens and narrows them: natural widths of 300
    // points with 500 points of room make each text column 5/3 as wide.
    const double room = s.Width() - ticks;
    // With no text columns, or tick columns filling the page, the natural widths are kept.
    if (texts > 0 && room > 0)
        for (int c = 0; c < n; ++c)
            if (!table.tickColumn.value(c))
                widths[c] *= room / texts;
    return widths;
}

// firstSpace is the room left on the current page; later pages get the full height above the
// footer. Both fonts follow the fitted row height, so type shrinks along with the rows.
TableLayout LayOutTable(const SheetPainter& s, const SheetTable& table, double firstSpace) {
    TableLayout t;
    const double laterSpace = s.Height() - FooterHeight(s);
    t.fit = FitTableRows(int(table.rows.size()), firstSpace, laterSpace, kPreferredRow, kFloorRow);
    t.font = CellFont(s, t.fit.rowHeight);
    t.headerFont = CellFont(s, t.fit.rowHeight, true);
    t.widths = ColumnWidths(s, table, t.font, t.headerFont);
    return t;
}

// A tick cell is ticked when its text is non-empty. The box side is 0.6 of the row height, at most
// 9 points.
void PaintTableRow(SheetPainter& s, const SheetTable& table, const TableLayout& t, const QStringList& cells,
                   double y, bool header, bool stripe) {
    const double h = t.fit.rowHeight;
    if (header)
        s.Fill(QRectF(0, y, s.Width(), h), kHeaderFill);
    else if (stripe)
        s.Fill(QRectF(0, y, s.Width(), h), kStripeFill);
    double x = 0;
    for (int c = 0; c < t.widths.size(); ++c) {
        const QRectF cell(x, y, t.widths[c], h);
        if (!header && table.tickColumn.value(c)) {
            const double side = std::min(h * 0.6, 9.0);
            s.Tick(QRectF(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side),
                   !cells.value(c).isEmpty());
        } else {
            const int align = header ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter);
            s.Line(cell.adjusted(kCellPadding, 0, -kCellPadding, 0), align, cells.value(c),
                   header ? t.headerFont : t.font);
        }
        x += t.widths[c];
    }
    s.Rule(QPointF(0, y + h), QPointF(s.Width(), y + h));
}

// The table from y on, over as many pages as its fit asks, each page with its caption row and footer; the
// footers count totalPages (0: the table's own pages), and the last page's footer is left to a table that
// follows when footerAtEnd is false. Returns where the table ends on its last page.
double PaintTable(SheetPainter& s, const SheetTable& table, const TableLayout& t, double y,
                  const SheetFooter& footer, int totalPages = 0, bool footerAtEnd = true) {
    const int pages = int(t.fit.rowsPerPage.size());
    if (totalPages == 0)
        totalPages = pages;
    int row = 0;
    for (int page = 0; page < pages; ++page) {
        if (page > 0) {
            PaintFooter(s, footer, totalPages);
            s.NewPage();
            y = 0;
        }
        const int count = t.fit.rowsPerPage[page];
        // A first page with no room for rows gets only its footer before the new page. An empty
        // table still paints its caption row.
        if (count == 0 && !table.rows.isEmpty())
            continue;
        const double top = y;
        PaintTableRow(s, table, t, table.header, y, true, false);
        y += t.fit.rowHeight;
        for (int i = 0; i < count; ++i, ++row) {
            PaintTableRow(s, table, t, table.rows[row], y, false, i % 2 == 1);
            y += t.fit.rowHeight;
        }
        // Each page's part of the table gets its own frame around the caption and rows.
        s.Frame(QRectF(0, top, s.Width(), y - top));
    }
    if (footerAtEnd)
        PaintFooter(s, footer, totalPages);
    return y;
}

// Where a table laid out from y ends on its last page, without painting it.
double TableEnd(const TableLayout& t, double y) {
    // On a single page the table ends below its start y; otherwise the last page begins at 0. The
    // +1 counts the caption row. With the fit {29, 1} and height 10 it ends at 20 on the new page.
    const int pages = int(t.fit.rowsPerPage.size());
    return (pages == 1 ? y : 0) + (t.fit.rowsPerPage.constLast() + 1) * t.fit.rowHeight;
}

// A table printed after another, under its heading.
struct FollowingTable {
    QString heading;
    const SheetTable* table = nullptr;
};

// The first table from y, then each following table with rows under its heading in the room the previous
// one leaves, or from a new page when not even its caption row fits; every footer counts the pages of all.
void PaintTables(SheetPainter& s, const SheetTable& first, double y, const QVector<FollowingTable>& following,
                 const SheetFooter& footer) {
    // Each following table is laid out before any painting, so the total page count is known for
    // the first footer.
    struct Placed {
        FollowingTable table;
        TableLayout layout;
        double top = 0;
        bool newPage = false;
    };
    const double room = s.Height() - FooterHeight(s);
    const QFont headingFont = s.Font(11, true);
    const double headingHeight = s.LineHeight(headingFont) + 4;
    const TableLayout firstLayout = LayOutTable(s, first, room - y);
    // The count starts with the first table's pages and grows as each following table adds new or
    // extra pages.
    int pages = int(firstLayout.fit.rowsPerPage.size());
    double end = TableEnd(firstLayout, y);
    QVector<Placed> placed;
    for (const FollowingTable& t : following) {
        // Tables without a header, such as dimensions or loads with no data, are left out.
        if (t.table->header.isEmpty())
            continue;
        // Placed 12 points below the previous table, under its heading.
        Placed p{t, LayOutTable(s, *t.table, room - end - 12 - headingHeight), end + 12, false};
        // Not even one row fits under the heading, so the table moves to the top of a new page and
        // counts one more page.
        if (p.layout.fit.rowsPerPage.constFirst() == 0) {
            p = {t, LayOutTable(s, *t.table, room - headingHeight), 0, true};
            ++pages;
        }
        // A table spread over several pages adds the pages after its first.
        pages += int(p.layout.fit.rowsPerPage.size()) - 1;
        end = TableEnd(p.layout, p.top + headingHeight);
        placed << p;
    }
    // The first table paints the closing footer only when nothing follows; otherwise the last
    // following table paints it.
    PaintTable(s, first, firstLayout, y, footer, pages, placed.isEmpty());
    for (int i = 0; i < placed.size(); ++i) {
        const Placed& p = placed[i];
        // The ending page's footer is painted before turning the page, so it shows that page's
        // number.
        if (p.newPage) {
            PaintFooter(s, footer, pages);
            s.NewPage();
        }
        s.Line(QRectF(0, p.top, s.Width(), headingHeight), Qt::AlignLeft | Qt::AlignTop, p.table.heading,
               headingFont);
        PaintTable(s, *p.table.table, p.layout, p.top + headingHeight, footer, pages, i == placed.size() - 1);
    }
}

} // namespace

// Paints the heading and logo, the discontinued note, the picture with its descriptions, then the
// sizes table followed by the dimensions and loads tables.
int PaintPatternSheet(QPagedPaintDevice& device, const PatternSheet& sheet) {
    SheetPainter s(device);
    if (!s.Begin())
        return 0;
    const double W = s.Width();
    double y = 0;

    // Heading, with the brand's logo at the right.
    QRectF logo;
    if (!sheet.logo.isNull()) {
        // The logo fits inside 150×32 points, against the right edge.
        const QSizeF size = QSizeF(sheet.logo.size()).scaled(QSizeF(150, 32), Qt::KeepAspectRatio);
        logo = s.Image(QRectF(W - size.width(), 0, size.width(), size.height()), sheet.logo);
    }
    const QFont headingFont = s.Font(18, true);
    const double headingWidth = W - (logo.isEmpty() ? 0 : logo.width() + 12);
    const double headingHeight = s.TextHeight(sheet.heading, headingFont, headingWidth);
    s.Text(QRectF(0, 0, headingWidth, headingHeight), Qt::AlignLeft | Qt::TextWordWrap, sheet.heading,
           headingFont);
    // The rule goes below the taller of the heading and the logo.
    y = std::max(headingHeight, logo.height()) + 4;
    s.Rule(QPointF(0, y), QPointF(W, y), Qt::black, 1);
    y += 8;
    if (sheet.discontinued) {
        const QFont noteFont = s.Font(9, false, true);
        const double h = s.TextHeight(sheet.discontinuedNote, noteFont, W);
        s.Text(QRectF(0, y, W, h), Qt::AlignLeft | Qt::TextWordWrap, sheet.discontinuedNote, noteFont,
               QColor(150, 0, 0));
        y += h + 8;
    }

    // The tread picture, and the descriptions beside it.
    const double footer = FooterHeight(s);
    const double pictureWidth = 180;
    const QRectF picture = s.Image(QRectF(0, y, pictureWidth, 240), sheet.picture);
    const double textLeft = picture.isEmpty() ? 0 : pictureWidth + 14;
    constexpr double kIcon = 28;
    // Long descriptions get smaller type rather than pushing the sizes off the page; a table needs room for
    // its caption row and a few sizes.
    const double descriptionRoom = std::max(picture.height(), s.Height() - footer - y - 6 * kPreferredRow);
    double descriptionPoints = 9.5;
    double descriptionsHeight = 0;
    auto measure = [&](double points) {
        double h = 0;
        for (const SheetDescription& d : sheet.descriptions)
            h += std::max(kIcon, s.TextHeight(d.text, s.Font(points), W - textLeft - kIcon - 8)) + 8;
        return h;
    };
    // Type steps down by 0.5 from 9.5 until the text fits, stopping at 6.5 even if it still does
    // not.
    for (descriptionsHeight = measure(descriptionPoints);
         descriptionsHeight > descriptionRoom && descriptionPoints > 6.5;
         descriptionsHeight = measure(descriptionPoints))
        descriptionPoints -= 0.5;
    const QFont descriptionFont = s.Font(descriptionPoints);
    double dy = y;
    for (const SheetDescription& d : sheet.descriptions) {
        const double textWidth = W - textLeft - kIcon - 8;
        const double h = std::max(kIcon, s.TextHeight(d.text, descriptionFont, textWidth));
        s.Image(QRectF(textLeft, dy, kIcon, kIcon), d.icon);
        s.Text(QRectF(textLeft + kIcon + 8, dy, textWidth, h), Qt::AlignLeft | Qt::TextWordWrap, d.text,
               descriptionFont);
        dy += h + 8;
    }
    // The tables start below whichever is taller, the picture or the descriptions.
    y = std::max(y + picture.height(), dy) + 12;

    PaintTables(s, sheet.sizes, y,
                {{QStringLiteral("Технические данные"), &sheet.dimensions},
                 {QStringLiteral("Нагрузка на шину, кг, по давлению и скорости"), &sheet.loads}},
                sheet.footer);
    // Read before End; it is the number of the last page, which is the page count.
    const int pages = s.Page();
    s.End();
    return pages;
}

// Paints the title and date, the contact fields, then the order's rows as one table across as many
// pages as it needs, and returns the page count.
int PaintOrderSheet(QPagedPaintDevice& device, const OrderSheet& sheet) {
    SheetPainter s(device);
    if (!s.Begin())
        return 0;
    const double W = s.Width();

    const QFont titleFont = s.Font(16, true);
    const QFont dateFont = s.Font(10);
    const QString date = OrderDateLine(sheet.date);
    // The date keeps its own width at the right, and the title wraps in the rest, with a 12-point
    // gap between them.
    const double dateWidth = s.TextWidth(date, dateFont) + 4;
    const double titleHeight = s.TextHeight(sheet.title, titleFont, W - dateWidth - 12);
    s.Text(QRectF(0, 0, W - dateWidth - 12, titleHeight), Qt::AlignLeft | Qt::TextWordWrap, sheet.title,
           titleFont);
    s.Line(QRectF(W - dateWidth, 0, dateWidth, s.LineHeight(titleFont)), Qt::AlignRight | Qt::AlignVCenter,
           date, dateFont);
    double y = titleHeight + 4;
    s.Rule(QPointF(0, y), QPointF(W, y), Qt::black, 1);
    y += 10;

    // The contact fields: caption, then the text as typed (the message keeps its lines).
    const QFont captionFont = s.Font(10, true);
    const QFont valueFont = s.Font(10);
    // The caption column is as wide as the widest caption with its colon, plus 10 points.
    double captionWidth = 0;
    for (const auto& contact : sheet.contacts)
        captionWidth = std::max(captionWidth, s.TextWidth(contact.first + QLatin1Char(':'), captionFont));
    captionWidth += 10;
    for (const auto& contact : sheet.contacts) {
        QString value = contact.second;
        // Windows line ends become plain ones, so measuring and drawing see the same lines.
        value.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // An empty value still takes one line.
        const double h = std::max(s.LineHeight(valueFont), s.TextHeight(value, valueFont, W - captionWidth));
        s.Line(QRectF(0, y, captionWidth, s.LineHeight(captionFont)), Qt::AlignLeft,
               contact.first + QLatin1Char(':'), captionFont);
        s.Text(QRectF(captionWidth, y, W - captionWidth, h), Qt::AlignLeft | Qt::TextWordWrap, value,
               valueFont);
        y += h + 4;
    }
    y += 12;

    // The table starts below the contacts, in the room left above the footer.
    const TableLayout table = LayOutTable(s, sheet.rows, s.Height() - FooterHeight(s) - y);
    PaintTable(s, sheet.rows, table, y, sheet.footer);
    const int pages = s.Page();
    s.End();
    return pages;
}
