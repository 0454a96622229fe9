/*
 * Reads a catalogue source folder into one CatalogSource, refusing the first fault with a
 * BuildError that names file and line and collecting lesser findings as warnings. Each table is
 * base.txt (tab-separated UTF-8) or base.csv (a spreadsheet export); its rows become Line records,
 * and each field is checked against its column's length, Windows-1251 and number rules.
 * ReadCatalogSource reads dealer.ini and hints.ini, then makers, applications, brands and
 * sections, then patterns, sizes, links and the technical tables, in that order, because each
 * table is checked against ids and filter bars built from the earlier ones. Further checks run on
 * the finished source and its picture folders. Synthetic catalogues of a chosen size produce their
 * sizes on demand through a shared, read-only table of texts.
 */
#include "CatalogSource.h"

#include "SourceFiles.h"
#include "TechnicalDataGenerator.h"
#include "common/Brands.h"
#include "common/uGlobal.h"
#include "query/PatternQuery.h"
#include "tyres/TyreSize.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cmath>
#include <utility>

// Both texts take the form "file:line: message". For example, ("sizes.txt", 12, "duplicate size id
// 7") gives "sizes.txt:12: duplicate size id 7". what() holds that text converted with
// toStdString, and m_message keeps it as a QString.
BuildError::BuildError(const QString& file, int line, const QString& message)
    : std::runtime_error(QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message).toStdString()),
      m_message(QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message)) {}

// Used for faults that belong to no single line, such as a missing folder, a table given twice or
// a required key that is absent.
BuildError::BuildError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

namespace {

// One data row of a table. number is the row's line in the file (for CSV, the line where the
// record starts), and fields is padded with empty strings up to the table's maxFields, so callers
// may index every column.
struct Line {
    int number;
    QStringList fields;
};

// The longest text each column holds (the VARCHAR sizes of the schema; WIN1251 is one byte a character).
namespace limit {
// Limits are counted in QString units. Text that passes fitsWindows1251 holds only one-unit
// characters, so the count matches the bytes stored. The length check runs first, so a character
// outside the BMP counts as two units before it is refused.
constexpr int makerName = 60, patternName = 100, pictureName = 255, description = 4000, size = 100,
              width = 20, liSi = 40, pr = 40, tlTt = 10, add = 80, article = 40, caption = 30, brandName = 60,
              dealerText = 255, instruction = 1000, rims = 200, loadMark = 20;
}

// This is a round trip: the text is encoded to Windows-1251 and decoded back. A character the code
// page cannot store does not come back unchanged, so the comparison fails. Empty text always
// passes.
bool fitsWindows1251(const QString& text) {
    QStringEncoder encode("windows-1251");
    QStringDecoder decode("windows-1251");
    return decode.decode(encode.encode(text)) == text;
}

// The line ends of a file: "\n", "\r\n", and the "\r" alone that old Mac exports (a spreadsheet's
// "Tab-delimited (Mac)") write; read as one line, such a file would be a single comment.
QList<QByteArray> splitLines(const QByteArray& data) {
    // A final line with no line end is still kept, and a line end at the very end adds no empty
    // line. For example, "a\r\nb\rc\n" gives "a", "b" and "c". A "\n\r" pair counts as two ends
    // and yields an empty line between them. Empty data gives an empty list.
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] != '\n' && data[i] != '\r')
            continue;
        lines.append(data.mid(start, i - start));
        if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < data.size())
        lines.append(data.mid(start));
    return lines;
}

// The code point is written as four lowercase hex digits. For example, a vertical tab in column 3
// gives "column 3 holds the control character U+000b".
BuildError controlCharacterError(const QString& name, int number, int column, QChar c) {
    return BuildError(name, number,
                      QStringLiteral("column %1 holds the control character U+%2; texts may not hold control "
                                     "characters")
                          .arg(column)
                          .arg(int(c.unicode()), 4, 16, QLatin1Char('0')));
}

// Control characters other than tab have no place in a catalogue text (a NUL would cut a maker's folder
// name short); the message names the column and the character.
void checkControlCharacters(const QString& name, int number, const QString& text) {
    // The column counts tabs, starting at 1, so it matches the 1-based column that the other field
    // messages report. For example, "12\tab" followed by the byte 0x01 is refused in column 2.
    int column = 1;
    for (const QChar c : text) {
        if (c == QLatin1Char('\t')) {
            ++column;
            continue;
        }
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            throw controlCharacterError(name, number, column, c);
    }
}

// The same for one field of a CSV record (a quoted field may hold a line break, which no text may hold).
void checkFieldControlCharacters(const QString& name, int number, int column, const QString& field) {
    // There is no exemption for the tab here. In a CSV table a tab inside a field is refused like
    // any other control character, and so is a line break kept in a quoted field.
    for (const QChar c : field)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            throw controlCharacterError(name, number, column, c);
}

// The first line of data that is not UTF-8, 0 when all of it is.
int firstLineNotUtf8(const QByteArray& data) {
    // A fresh stateless decoder is used for each line, so an error on one line does not carry over
    // into the next. The lines are split by splitLines, so the number matches the one readRecords
    // and sourceLine report for the same file.
    int number = 0;
    for (const QByteArray& bytes : splitLines(data)) {
        ++number;
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString decoded = utf8.decode(bytes); // decoding happens on conversion
        Q_UNUSED(decoded);
        if (utf8.hasError())
            return number;
    }
    return 0;
}

// One line of a UTF-8 source file as text; refused with its number when it is not UTF-8 or holds control
// characters.
QString sourceLine(const QString& name, int number, const QByteArray& bytes) {
    // Decoding is checked before control characters, so a file in another encoding is reported as
    // not UTF-8 rather than as holding odd characters.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        throw BuildError(
            name, number,
            QStringLiteral("the file is not UTF-8 text (saved as Windows-1251?); save it as UTF-8"));
    checkControlCharacters(name, number, text);
    return text;
}

// Strips a leading UTF-8 byte-order mark. Without this, the first field of the first line would
// start with it and fail the number checks.
QByteArray withoutBom(QByteArray data) {
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    return data;
}

// Reads a source file line by line. Decoding is checked per line so that a file in another encoding (a
// Windows-1251 export, typically) is reported with the first line that is not UTF-8.
QVector<Line> readRecords(const QString& dir, const QString& name, int minFields, int maxFields,
                          bool required = false) {
    // Blank lines and lines starting with "#" are skipped but still counted, so the numbers match
    // what an editor shows. The "#" counts only in the first column, not after blanks.
    QVector<Line> lines;
    const QString path = QDir(dir).filePath(name);
    // A missing table is an empty table unless the caller marks it required. This makes every
    // optional table simply produce no rows.
    if (SourceFiles::KindOf(path) == SourceFiles::Kind::Missing) {
        if (required)
            throw BuildError(QStringLiteral("the source folder \"%1\" has no %2: is it a catalogue source?")
                                 .arg(QDir::toNativeSeparators(dir), name));
        return lines;
    }
    const QByteArray data =
        withoutBom(SourceFiles::ReadRegularFile(path, name, SourceFiles::kTableLimit).bytes);
    int number = 0;
    for (const QByteArray& bytes : splitLines(data)) {
        ++number;
        const QString text = sourceLine(name, number, bytes);
        // A line is checked for encoding and control characters before it is tested for being a
        // comment, so even comment lines must be valid UTF-8 text.
        if (text.trimmed().isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        QStringList fields = text.split(QLatin1Char('\t'));
        // For example, with minFields 2 and maxFields 6, "3\tFoo" is accepted and padded to six
        // fields, while a single field or seven fields are refused.
        if (fields.size() < minFields || fields.size() > maxFields)
            throw BuildError(name, number,
                             QStringLiteral("expected %1 to %2 tab-separated fields, found %3")
                                 .arg(minFields)
                                 .arg(maxFields)
                                 .arg(fields.size()));
        while (fields.size() < maxFields)
            fields.append(QString());
        lines.append({number, fields});
    }
    return lines;
}

// Accepts an optional minus sign and digits, with surrounding blanks ignored. "+5", "1.0" and ""
// are not whole numbers.
bool isWholeNumber(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]+$"));
    return digits.match(text.trimmed()).hasMatch();
}

// A table saved by a spreadsheet: CSV in UTF-8 (or the encoding the options name), an optional heading row
// (its first cell is no number), rows padded with empty cells.
QVector<Line> readCsv(const QString& dir, const QString& name, int minFields, int maxFields,
                      const SourceOptions& options) {
    // readTable calls this only when the file exists, so there is no Missing check here. Only the
    // UTF-8 path reports a bad line; another encoding is decoded without an error check, and a
    // name the codec does not know is refused.
    const QByteArray data = withoutBom(
        SourceFiles::ReadRegularFile(QDir(dir).filePath(name), name, SourceFiles::kTableLimit).bytes);
    QString text;
    if (options.csvEncoding.compare("utf-8", Qt::CaseInsensitive) == 0 ||
        options.csvEncoding.compare("utf8", Qt::CaseInsensitive) == 0) {
        if (const int bad = firstLineNotUtf8(data))
            throw BuildError(name, bad,
                             QStringLiteral("the file is not UTF-8 text (saved as Windows-1251?); save it "
                                            "as UTF-8, or give --csv-encoding windows-1251"));
        text = QString::fromUtf8(data);
    } else {
        QStringDecoder decode(options.csvEncoding.constData());
        if (!decode.isValid())
            throw BuildError(QStringLiteral("unknown CSV encoding \"%1\" (utf-8 or windows-1251)")
                                 .arg(QString::fromLatin1(options.csvEncoding)));
        text = decode.decode(data);
    }
    QChar separator;
    QVector<Line> lines;
    bool first = true;
    for (CsvRecord& record : ReadCsvRecords(text, &separator)) {
        QStringList& fields = record.fields;
        // Empty cells beyond maxFields are dropped, but only from the end and never below
        // maxFields. For example, with maxFields 3, "1,a,b,,," becomes three fields, while
        // "1,a,b,c" keeps four and is refused below.
        while (fields.size() > std::max(maxFields, 1) && fields.last().trimmed().isEmpty())
            fields.removeLast();
        bool blank = true;
        for (const QString& f : std::as_const(fields))
            blank = blank && f.trimmed().isEmpty();
        if (blank || fields.constFirst().trimmed().startsWith(QLatin1Char('#')))
            continue;
        // Only the first record that is neither blank nor a comment can be a heading, and it is
        // skipped when its first cell is not a whole number. Headings are never checked for
        // control characters.
        if (std::exchange(first, false) && !isWholeNumber(fields.constFirst()))
            continue; // the column headings
        for (int i = 0; i < fields.size(); ++i)
            checkFieldControlCharacters(name, record.line, i + 1, fields.at(i));
        if (fields.size() < minFields || fields.size() > maxFields)
            throw BuildError(name, record.line,
                             QStringLiteral("expected %1 to %2 fields separated by \"%3\", found %4")
                                 .arg(minFields)
                                 .arg(maxFields)
                                 .arg(separator)
                                 .arg(fields.size()));
        while (fields.size() < maxFields)
            fields.append(QString());
        lines.append({record.line, fields});
    }
    return lines;
}

struct Table {
    QString name; // the file read, for messages
    QVector<Line> lines;
};

// A table of the source: base.txt (tab-separated) or base.csv, not both.
Table readTable(const QString& dir, const QString& base, int minFields, int maxFields, bool required,
                const SourceOptions& options) {
    // The CSV form is taken when it exists. Otherwise readRecords handles the .txt form, including
    // the required-table error when neither file exists. When both are absent, the Table carries
    // the .txt name for later messages.
    const QString txt = base + QStringLiteral(".txt");
    const QString csv = base + QStringLiteral(".csv");
    const bool hasCsv = SourceFiles::KindOf(QDir(dir).filePath(csv)) != SourceFiles::Kind::Missing;
    if (hasCsv && SourceFiles::KindOf(QDir(dir).filePath(txt)) != SourceFiles::Kind::Missing)
        throw BuildError(QStringLiteral("the source folder holds both %1 and %2: keep one of them; nothing "
                                        "was written")
                             .arg(txt, csv));
    if (hasCsv)
        return {csv, readCsv(dir, csv, minFields, maxFields, options)};
    return {txt, readRecords(dir, txt, minFields, maxFields, required)};
}

// A text field that must fit its column: the message names file, line, column and the limit.
QString textField(const QString& name, const Line& line, int index, const char* what, int maxLength,
                  bool trim = true) {
    // Descriptions pass trim = false and keep their leading and trailing blanks. The length is
    // checked before the code page, and the message reports the column as index + 1.
    const QString v = trim ? line.fields.at(index).trimmed() : line.fields.at(index);
    if (v.size() > maxLength)
        throw BuildError(name, line.number,
                         QStringLiteral("%1 (column %2) is %3 characters long; the limit is %4")
                             .arg(QLatin1String(what))
                             .arg(index + 1)
                             .arg(v.size())
                             .arg(maxLength));
    if (!fitsWindows1251(v))
        throw BuildError(
            name, line.number,
            QStringLiteral("%1 (column %2) holds characters that Windows-1251 cannot store: \"%3\"")
                .arg(QLatin1String(what))
                .arg(index + 1)
                .arg(v));
    return v;
}

// The pattern check keeps out forms toInt would accept, such as "+3". A string of digits too large
// for an int fails toInt and is reported as not a whole number. The default minimum of 1 refuses
// ids of 0 and below; the brand column passes 0.
int toInt(const QString& name, const Line& line, int index, const char* what, int minimum = 1) {
    bool ok = false;
    const QString text = line.fields.at(index).trimmed();
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]+$"));
    const int v = digits.match(text).hasMatch() ? text.toInt(&ok) : 0;
    if (!ok)
        throw BuildError(name, line.number,
                         QStringLiteral("%1 is not a whole number: \"%2\"").arg(QLatin1String(what), text));
    if (v < minimum)
        throw BuildError(
            name, line.number,
            QStringLiteral("%1 must be %2 or more: \"%3\"").arg(QLatin1String(what)).arg(minimum).arg(text));
    return v;
}

// An empty text becomes a null QVariant, so the column stores NULL rather than an empty string.
QVariant nullable(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// A positive decimal with "." as point that a NUMERIC(precision, scale) column holds exactly.
void checkDecimal(const QString& name, const Line& line, const QString& value, const char* what,
                  int precision, int scale) {
    // Leading zeros of the whole part are dropped before its digits are counted, while decimals
    // are counted as written, trailing zeros included. For NUMERIC(10,3), "0012.50" has 2 whole
    // digits and 2 decimals and passes, "12.3456" is refused for its 4 decimals, and "0.000" is
    // refused as not above 0. For NUMERIC(6,1) at most 5 whole digits fit.
    static const QRegularExpression re(QStringLiteral("^([0-9]+)(?:\\.([0-9]+))?$"));
    const QRegularExpressionMatch m = re.match(value);
    const QString w = QLatin1String(what);
    if (!m.hasMatch())
        throw BuildError(
            name, line.number,
            QStringLiteral("%1 is not a decimal number with \".\" as point: \"%2\"").arg(w, value));
    QString whole = m.captured(1);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    const QString fraction = m.captured(2);
    if (fraction.size() > scale)
        throw BuildError(name, line.number,
                         QStringLiteral("%1 has more than %2 decimals: \"%3\"").arg(w).arg(scale).arg(value));
    if (whole.size() > precision - scale)
        throw BuildError(name, line.number,
                         QStringLiteral("%1 is too large (at most %2 whole digits): \"%3\"")
                             .arg(w)
                             .arg(precision - scale)
                             .arg(value));
    if (whole == QLatin1String("0") && fraction.count(QLatin1Char('0')) == fraction.size())
        throw BuildError(name, line.number,
                         QStringLiteral("%1 must be greater than 0: \"%2\"").arg(w, value));
}

// A tread width text may be whole inches and the maker's half inch after the inch sign ("14\"1/2"); such a
// width has no number and stays out of the width list.
bool isHalfInchWidth(const QString& width) {
    // One or two digits not starting with 0, the inch sign, then "1/2". "14\"1/2" matches, while
    // "0\"1/2" and "14 1/2" do not and must then pass as decimals.
    static const QRegularExpression re(QStringLiteral("^[1-9][0-9]?\"1/2$"));
    return re.match(width).hasMatch();
}

} // namespace

// Returns an empty string when the name is acceptable. Only folder separators and the names "."
// and ".." are refused, so an empty name passes, as used by patterns without a picture.
QString PictureNameProblem(const QString& name) {
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QStringLiteral("picture file name \"%1\" must be a plain file name inside images/, without "
                              "a folder")
            .arg(name);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("picture file name \"%1\" is not a file name").arg(name);
    return QString();
}

// The result is the hundredths split into a whole part and two decimals, so 1450 hundredths give
// "14.50". A text that TreadWidthHundredths cannot read gives an empty string.
QString TreadWidthNumber(const QString& protWidth) {
    const std::optional<qint64> hundredths = TreadWidthHundredths(protWidth);
    if (!hundredths)
        return QString();
    const QString number =
        QStringLiteral("%1.%2").arg(*hundredths / 100).arg(*hundredths % 100, 2, 10, QLatin1Char('0'));
    // A width written in millimetres keeps the three decimals of the column, as catalogues always had it.
    return protWidth.trimmed().section(QLatin1Char('.'), 0, 0).toLongLong() >= 100 ? number + QLatin1Char('0')
                                                                                   : number;
}

namespace {

// A picture named by a table (button pictures, logos): a plain name in images/ with an extension the program
// decodes by, of a file that is there and decodes.
void checkNamedPicture(const QString& dir, const QString& file, int line, const QString& what,
                       const QString& name) {
    // The checks run in order: the form of the name, a lower-case suffix among four, the file's
    // presence in images/, a read within kPictureLimit, and a decode with the image format the
    // suffix names. "LOGO.PNG" is therefore refused on its suffix before the file is looked at.
    const QString problem = PictureNameProblem(name);
    if (!problem.isEmpty())
        throw BuildError(file, line, problem);
    const QString suffix = QFileInfo(name).suffix();
    static const QStringList formats{QStringLiteral("jpg"), QStringLiteral("gif"), QStringLiteral("png"),
                                     QStringLiteral("bmp")};
    if (!formats.contains(suffix))
        throw BuildError(
            file, line,
            QStringLiteral("%1 \"%2\" must end in .jpg, .gif, .png or .bmp (in lower case)").arg(what, name));
    const QString path = QDir(dir).filePath(QStringLiteral("images/") + name);
    if (SourceFiles::KindOf(path) == SourceFiles::Kind::Missing)
        throw BuildError(file, line, QStringLiteral("%1 images/%2 does not exist").arg(what, name));
    const QByteArray bytes =
        SourceFiles::ReadRegularFile(path, QStringLiteral("%1:%2: images/%3").arg(file).arg(line).arg(name),
                                     SourceFiles::kPictureLimit)
            .bytes;
    // The suffix "jpg" is passed as the format "JPG"; the other suffixes are passed in their own
    // spelling.
    const QByteArray format = suffix == QLatin1String("jpg") ? QByteArray("JPG") : suffix.toLatin1();
    if (QImage::fromData(bytes, format.constData()).isNull())
        throw BuildError(
            file, line, QStringLiteral("%1 images/%2 is not a %3 picture").arg(what, name, suffix.toUpper()));
}

// A file below picture/ named by a table: a relative path without "..", "." or backslashes.
QString relativePictureProblem(const QString& path) {
    // For example, "maker/tread.jpg" is accepted. "a//b", "a/../b", "a/" and an empty path are
    // refused because one of their parts is empty, "." or "..".
    if (path.contains(QLatin1Char('\\')) || path.startsWith(QLatin1Char('/')))
        return QStringLiteral("\"%1\" must be a path below picture/ written with \"/\"").arg(path);
    for (const QString& part : path.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return QStringLiteral("\"%1\" must be a path below picture/ without empty, \".\" or \"..\" parts")
                .arg(path);
    return QString();
}

// Today's application buttons leave the categories 6, 7 and 8 out of the catalogue on purpose.
bool builtinHiddenCategory(int category) {
    // Used only when no applications table gives buttons. Then a link to these categories becomes
    // a warning instead of an error.
    return category >= 6 && category <= 8;
}

// Brand codes the built-in table names without a logo; catalogues use them for brands shown without one.
bool builtinCodeWithoutLogo(int code) {
    // A code that FindBrand does not know and brands.txt does not list is only warned about when
    // it is 1 to 10; any other such code stops the build.
    return code >= 1 && code <= 10 && !FindBrand(code);
}

// For example, the ids 2, 3 and 4 give "2, 3, 4". Used to list the makers on the built-in bar in
// messages.
QString listOfIds(const QList<int>& ids) {
    QStringList texts;
    for (int id : ids)
        texts << QString::number(id);
    return texts.join(QStringLiteral(", "));
}

// A whole number in a range (a dimension, speed, load), the unit named in the message.
int wholeInRange(const QString& name, const Line& line, int index, const char* what, TechRange range,
                 const char* unit) {
    // TechRange gives inclusive bounds. A field that is blank, signed with "+" or too large for an
    // int is reported as not a whole number, and one outside the bounds is reported with the unit
    // named.
    const QString text = line.fields.at(index).trimmed();
    bool ok = false;
    const int v = isWholeNumber(text) ? text.toInt(&ok) : 0;
    if (!ok)
        throw BuildError(name, line.number,
                         QStringLiteral("%1 (column %2) is not a whole number: \"%3\"")
                             .arg(QLatin1String(what))
                             .arg(index + 1)
                             .arg(text));
    if (v < range.minimum || v > range.maximum)
        throw BuildError(name, line.number,
                         QStringLiteral("%1 (column %2) must be %3 to %4 %5, found %6")
                             .arg(QLatin1String(what))
                             .arg(index + 1)
                             .arg(range.minimum)
                             .arg(range.maximum)
                             .arg(QLatin1String(unit))
                             .arg(v));
    return v;
}

// A whole number of millimetres in a plausible range for its column, or nothing when the field is empty.
std::optional<int> millimetres(const QString& name, const Line& line, int index, const char* what,
                               TechRange range) {
    // A blank field means the value is not given, which is not an error. Any other text must pass
    // wholeInRange.
    if (line.fields.at(index).trimmed().isEmpty())
        return std::nullopt;
    return wholeInRange(name, line, index, what, range, "mm");
}

// The size a technical row belongs to: a size id of sizes.txt.
int techSizeId(const QString& name, const Line& line, const QSet<int>& sizeIds) {
    // Column 0 of a technical row must name a size already read from the sizes table. This is why
    // the technical tables are read only after sizes.
    const int id = toInt(name, line, 0, "size id");
    if (!sizeIds.contains(id))
        throw BuildError(name, line.number, QStringLiteral("unknown size id %1").arg(id));
    return id;
}

// Each size may have at most one row, and a second row names the line of the first. Both
// consistency checks run only when both of their values are given.
QVector<TechSizeRow> readTechSizes(const Table& table, const QSet<int>& sizeIds) {
    const QString& tf = table.name;
    QVector<TechSizeRow> rows;
    QHash<int, int> sizeLine;
    for (const Line& l : table.lines) {
        TechSizeRow r;
        r.sourceLine = l.number;
        r.size = techSizeId(tf, l, sizeIds);
        if (sizeLine.contains(r.size))
            throw BuildError(
                tf, l.number,
                QStringLiteral("size %1 is given already (line %2)").arg(r.size).arg(sizeLine.value(r.size)));
        sizeLine.insert(r.size, l.number);
        r.diameter = millimetres(tf, l, 1, "overall diameter", kTechDiameter);
        r.section = millimetres(tf, l, 2, "section width", kTechSection);
        r.slr = millimetres(tf, l, 3, "static loaded radius", kTechSlr);
        r.rolling = millimetres(tf, l, 4, "rolling circumference", kTechRolling);
        r.rims = textField(tf, l, 5, "approved rims", limit::rims);
        // The static loaded radius must be below half the diameter. For example, a diameter of
        // 1000 mm with a radius of 500 mm gives 2 × 500 >= 1000 and is refused, while 499 mm
        // passes.
        if (r.diameter && r.slr && 2 * *r.slr >= *r.diameter)
            throw BuildError(tf, l.number,
                             QStringLiteral("static loaded radius %1 mm is not below half the overall "
                                            "diameter %2 mm: a loaded tyre is flattened")
                                 .arg(*r.slr)
                                 .arg(*r.diameter));
        // The limit is π × diameter, so a diameter of 1000 mm allows up to 3141.59 mm: 3141 passes
        // and 3142 is refused. The message gives the limit rounded.
        if (r.diameter && r.rolling && *r.rolling > M_PI * *r.diameter)
            throw BuildError(tf, l.number,
                             QStringLiteral("rolling circumference %1 mm is more than π × the overall "
                                            "diameter %2 mm (%3 mm)")
                                 .arg(*r.rolling)
                                 .arg(*r.diameter)
                                 .arg(qRound(M_PI * *r.diameter)));
        rows.append(r);
    }
    return rows;
}

// An inflation pressure in bar: a decimal with "." and at most two decimals, as hundredths.
int pressureHundredths(const QString& name, const Line& line, int index) {
    // At most four whole digits and two decimals, with "." as the point. The range is checked
    // afterwards against kTechPressure in hundredths.
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,4})(?:\\.([0-9]{1,2}))?$"));
    const QString text = line.fields.at(index).trimmed();
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        throw BuildError(name, line.number,
                         QStringLiteral("inflation pressure (column %1) is not a number of bar with \".\" as "
                                        "point and at most 2 decimals: \"%2\"")
                             .arg(index + 1)
                             .arg(text));
    // A missing fraction is padded to "00", and a single decimal is read as tenths. So "2" gives
    // 200, "2.5" gives 250 and "2.05" gives 205.
    const int hundredths =
        m.captured(1).toInt() * 100 + m.captured(2).leftJustified(2, QLatin1Char('0')).toInt();
    if (hundredths < kTechPressure.minimum || hundredths > kTechPressure.maximum)
        throw BuildError(name, line.number,
                         QStringLiteral("inflation pressure (column %1) must be 0.2 to 12.0 bar, found %2")
                             .arg(index + 1)
                             .arg(text));
    return hundredths;
}

QVector<TechLoadRow> readTechLoads(const Table& table, const QSet<int>& sizeIds) {
    const QString& lf = table.name;
    QVector<TechLoadRow> rows;
    // For example, size 7 at 80 km/h and 2.5 bar marked "XL" gives "7/80/250/xl". Because the mark
    // is case-folded, "xl" and "XL" count as the same row. Two rows differing only in how the
    // pressure is written, such as "2.5" and "2.50", also collide.
    QHash<QString, int> keyLine; // "size/speed/pressure/mark", marks compared without case
    for (const Line& l : table.lines) {
        TechLoadRow r;
        r.sourceLine = l.number;
        r.size = techSizeId(lf, l, sizeIds);
        r.speed = wholeInRange(lf, l, 1, "speed", kTechSpeed, "km/h");
        r.pressureHundredths = pressureHundredths(lf, l, 2);
        r.load = wholeInRange(lf, l, 3, "load", kTechLoad, "kg");
        r.mark = textField(lf, l, 4, "mark", limit::loadMark);
        const QString key = QStringLiteral("%1/%2/%3/%4")
                                .arg(r.size)
                                .arg(r.speed)
                                .arg(r.pressureHundredths)
                                .arg(r.mark.toCaseFolded());
        if (keyLine.contains(key))
            throw BuildError(lf, l.number,
                             QStringLiteral("size %1 has a load at %2 km/h and %3 bar%4 already (line %5)")
                                 .arg(r.size)
                                 .arg(r.speed)
                                 .arg(l.fields.at(2).trimmed(),
                                      r.mark.isEmpty() ? QString() : QStringLiteral(" marked %1").arg(r.mark))
                                 .arg(keyLine.value(key)));
        keyLine.insert(key, l.number);
        rows.append(r);
    }
    return rows;
}

} // namespace

// A maker row without a slot keeps slot 0, as ReadCatalogSource treats it. So one maker with a
// slot is enough to make the catalogue declare its own bar.
bool CatalogSource::DeclaresMakerSlots() const {
    for (const MakerRow& m : makers)
        if (m.slot > 0)
            return true;
    return false;
}

// The bar is all or nothing: when no maker has a slot, the built-in bar is used; otherwise only
// the declared slots are used and the rest stay empty.
std::array<FilterSlot, 5> CatalogSource::MakerSlots() const {
    if (!DeclaresMakerSlots())
        return BuiltinMakerSlots();
    std::array<FilterSlot, 5> bar;
    for (FilterSlot& slot : bar)
        slot.used = false;
    for (const MakerRow& m : makers)
        if (m.slot > 0) {
            // The reader keeps slots within 1 to 5 and unique, so m.slot - 1 indexes the array
            // within bounds and each slot is filled once.
            FilterSlot& slot = bar[m.slot - 1];
            slot.used = true;
            slot.id = m.id;
            // An empty caption falls back to the short name, and an empty placeholder falls back
            // to BuiltinPlaceholderName. ReadCatalogSource allows the placeholder to be empty only
            // for slotted makers with ids 2 to 6.
            slot.caption = m.caption.isEmpty() ? m.shortName : m.caption;
            slot.placeholder = m.placeholder.isEmpty() ? BuiltinPlaceholderName(m.id) : m.placeholder;
        }
    return bar;
}

// Any row in the applications table replaces the whole built-in application bar; slots no row
// names stay unused. Each button's categories come from the row, so the reader has already made
// sure they are filled.
std::array<FilterSlot, 5> CatalogSource::ApplicationSlots() const {
    if (applications.isEmpty())
        return BuiltinApplicationSlots();
    std::array<FilterSlot, 5> bar;
    for (FilterSlot& slot : bar)
        slot.used = false;
    for (const ApplicationRow& a : applications) {
        FilterSlot& slot = bar[a.slot - 1];
        slot.used = true;
        slot.id = a.group;
        slot.caption = a.caption;
        slot.categories = a.categories;
    }
    return bar;
}

// Parses CSV text into records of fields with the line on which each record starts. The separator
// is chosen from the first record alone.
QVector<CsvRecord> ReadCsvRecords(const QString& text, QChar* separatorOut) {
    // The separator: ";" when the first record holds one outside quotes (a spreadsheet in a locale whose
    // decimal point is ",", as in Russia, saves so), else ",".
    QChar separator = QLatin1Char(',');
    // For example, "\"a;b\",c" keeps the comma, because its ";" lies inside quotes, while
    // "id;name" switches to ";". The scan stops at the first line end outside quotes.
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            break;
        else if (!quoted && c == QLatin1Char(';')) {
            separator = QLatin1Char(';');
            break;
        }
    }
    if (separatorOut)
        *separatorOut = separator;

    QVector<CsvRecord> records;
    int line = 1;
    // line counts physical lines. Line breaks inside quoted fields advance it too, so a record
    // after a multi-line field still gets the line an editor shows.
    CsvRecord record{1, {}};
    QString field;
    bool inQuotes = false;
    bool fieldStart = true;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const bool lineEnd = c == QLatin1Char('\n') || c == QLatin1Char('\r');
        // A "\r\n" pair is consumed as one end, while c stays '\r', so both branches below see a
        // single line end.
        if (lineEnd && c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        if (inQuotes) {
            // Inside quotes, a doubled quote stands for one literal quote, and a single quote
            // closes the quoted part.
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else if (lineEnd) {
                // A line break inside quotes is kept as "\n" whatever its form in the file.
                // readCsv later refuses such a field through its control character check.
                field += QLatin1Char('\n');
                ++line;
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens a quoted part only at the start of a field. Elsewhere it is kept as text,
        // so "ab\"c" stays as it is, and text after a closing quote is appended, so "\"ab\"c"
        // gives abc.
        if (c == QLatin1Char('"') && fieldStart) {
            inQuotes = true;
            fieldStart = false;
        } else if (c == separator) {
            record.fields << field;
            field.clear();
            fieldStart = true;
        } else if (lineEnd) {
            record.fields << field;
            records << record;
            field.clear();
            fieldStart = true;
            record = {++line, {}};
        } else {
            field += c;
            fieldStart = false;
        }
    }
    // This keeps a last record that has no line end, such as a trailing "1,a". After a final line
    // end, nothing is pending and no empty record is added. Empty text gives no records.
    if (!field.isEmpty() || !record.fields.isEmpty() || !fieldStart) {
        record.fields << field;
        records << record;
    }
    return records;
}

// Reads an INI file with only the sections [dealer] and [start]. Section names and keys are
// compared in lower case, and ";" and "#" start comment lines. Each key must be one of DealerKeys,
// stand in the section DealerKeySection gives it, and appear once. When linesOut is given, it
// receives the line of each key for later messages.
QMap<QString, QString> ReadDealerIni(const QByteArray& raw, QMap<QString, int>* linesOut) {
    const QString name = QStringLiteral("dealer.ini");
    const QStringList keys = DealerKeys();
    QMap<QString, QString> values;
    QMap<QString, int> lines;
    QString section;
    int number = 0;
    for (const QByteArray& bytes : splitLines(withoutBom(raw))) {
        ++number;
        const QString text = sourceLine(name, number, bytes);
        const QString t = text.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
            continue;
        if (t.startsWith(QLatin1Char('['))) {
            // A heading without its closing "]" gives an empty name and is refused as an unknown
            // section.
            const QString wanted =
                t.endsWith(QLatin1Char(']')) ? t.mid(1, t.size() - 2).trimmed().toLower() : QString();
            if (wanted != QLatin1String("dealer") && wanted != QLatin1String("start"))
                throw BuildError(
                    name, number,
                    QStringLiteral("unknown section %1: dealer.ini has [dealer] and [start]").arg(t));
            section = wanted;
            continue;
        }
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        // This catches a line with no "=" (index -1) and a line whose key is empty (index 0).
        if (eq <= 0)
            throw BuildError(name, number, QStringLiteral("expected key=value, found \"%1\"").arg(t));
        const QString key = t.left(eq).trimmed().toLower();
        QString value = t.mid(eq + 1).trimmed();
        if (section.isEmpty())
            throw BuildError(
                name, number,
                QStringLiteral("\"%1\" stands before any section: start with [dealer]").arg(key));
        if (!keys.contains(key)) {
            QStringList known;
            for (const QString& k : keys)
                if (DealerKeySection(k) == section)
                    known << k;
            throw BuildError(name, number,
                             QStringLiteral("unknown key \"%1\" in [%2]; its keys are %3")
                                 .arg(key, section, known.join(QStringLiteral(", "))));
        }
        if (DealerKeySection(key) != section)
            throw BuildError(name, number,
                             QStringLiteral("\"%1\" belongs in [%2], not in [%3]")
                                 .arg(key, DealerKeySection(key), section));
        if (lines.contains(key))
            throw BuildError(
                name, number,
                QStringLiteral("\"%1\" is given twice (first on line %2)").arg(key).arg(lines[key]));
        // "=!" stands for a line break in the value. It is replaced before the length check, so
        // each "=!" counts as one character toward the limit of 1000 for instruction or 255 for
        // other keys.
        value.replace(QStringLiteral("=!"), QStringLiteral("\n"));
        const int maxLength = key == QLatin1String("instruction") ? limit::instruction : limit::dealerText;
        if (value.size() > maxLength)
            throw BuildError(name, number,
                             QStringLiteral("%1 is %2 characters long; the limit is %3")
                                 .arg(key)
                                 .arg(value.size())
                                 .arg(maxLength));
        if (!fitsWindows1251(value))
            throw BuildError(
                name, number,
                QStringLiteral("%1 holds characters that Windows-1251 cannot store: \"%2\"").arg(key, value));
        if (key == QLatin1String("email") && !IsValidEmail(value))
            throw BuildError(name, number,
                             QStringLiteral("\"%1\" is no e-mail address the order form can send to (Latin "
                                            "letters, digits, \"-\", \".\", \"_\", one \"@\" and a domain "
                                            "with a \".\")")
                                 .arg(value));
        // The web key and every key starting with "link" must be host names: any "://" or blank is
        // refused.
        if ((key == QLatin1String("web") || key.startsWith(QLatin1String("link"))) &&
            (value.contains(QStringLiteral("://")) || value.contains(QLatin1Char(' '))))
            throw BuildError(name, number,
                             QStringLiteral("%1 \"%2\" must be a host name such as www.example.ru, without "
                                            "\"http://\" and blanks")
                                 .arg(key, value));
        if (key == QLatin1String("fallback_picture")) {
            const QString problem = relativePictureProblem(value);
            if (!problem.isEmpty())
                throw BuildError(name, number, QStringLiteral("fallback_picture %1").arg(problem));
        }
        values.insert(key, value);
        lines.insert(key, number);
    }
    // The required keys are checked after the whole file is read, so they may appear in any order.
    // A key given with an empty value counts as missing.
    for (const char* required : {"name", "email"})
        if (values.value(QLatin1String(required)).isEmpty())
            throw BuildError(
                QStringLiteral("dealer.ini has no %1= in [dealer]: the catalogue needs the "
                               "dealer's %2; nothing was written")
                    .arg(QLatin1String(required),
                         QLatin1String(qstrcmp(required, "name") == 0 ? "name" : "order e-mail address")));
    if (linesOut)
        *linesOut = lines;
    return values;
}

// The returned bytes are the catalogue's hints.ini. A UTF-8 file is re-encoded to Windows-1251,
// and a file that is not UTF-8 is kept byte for byte with a warning.
QByteArray HintsForCatalog(const QByteArray& raw, QVector<BuildWarning>& warnings) {
    const QByteArray data = withoutBom(raw);
    // A control character is no part of a hint (a NUL would reach the catalogue's file byte for byte). The
    // bytes below 0x20 are the same in UTF-8 and Windows-1251, so the check holds whichever the file is in.
    int lineNumber = 0;
    for (const QByteArray& bytes : splitLines(data)) {
        ++lineNumber;
        for (const char c : bytes)
            if ((uchar(c) < 0x20 && c != '\t') || c == '\x7f')
                throw BuildError(
                    QStringLiteral("hints.ini"), lineNumber,
                    QStringLiteral("the text holds the control character U+%1; hints may hold no "
                                   "control character but the tab")
                        .arg(int(uchar(c)), 4, 16, QLatin1Char('0')));
    }
    // Only the first line that is not UTF-8 is reported. The raw bytes are returned, including any
    // leading mark.
    if (const int bad = firstLineNotUtf8(data)) {
        warnings.append({QStringLiteral("hints.ini not UTF-8"),
                         QStringLiteral("hints.ini:%1: the file is not UTF-8 text; it is copied as it is, "
                                        "taken as Windows-1251 (save it as UTF-8)")
                             .arg(bad)});
        return raw;
    }
    int number = 0;
    for (const QByteArray& bytes : splitLines(data)) {
        ++number;
        const QString line = QString::fromUtf8(bytes);
        // Lines that fit are skipped. For a line that does not fit, each character is tested on
        // its own, and every character that cannot be stored is listed once.
        if (fitsWindows1251(line))
            continue;
        QString lacking;
        for (const QChar c : line)
            if (!fitsWindows1251(QString(c)) && !lacking.contains(c))
                lacking += c;
        if (lacking.isEmpty()) // a character beyond the BMP: its two halves fit no single byte either
            lacking = line;
        throw BuildError(QStringLiteral("hints.ini"), number,
                         QStringLiteral("the text holds characters that Windows-1251 cannot store (\"%1\"): "
                                        "\"%2\"")
                             .arg(lacking, line.trimmed()));
    }
    // The whole text is converted at once. The per-line checks above have already made sure every
    // character exists in Windows-1251.
    QStringEncoder cp1251("windows-1251");
    return cp1251.encode(QString::fromUtf8(data));
}

CatalogSource ReadCatalogSource(const QString& sourceDir, const BuildProgress& progress,
                                const SourceOptions& options) {
    // The source folder is made absolute first, so messages and picture paths do not depend on the
    // working folder.
    const QString dir = QFileInfo(sourceDir).absoluteFilePath();
    if (!QFileInfo(dir).isDir())
        throw BuildError(
            QStringLiteral("source folder \"%1\" does not exist").arg(QDir::toNativeSeparators(dir)));
    CatalogSource src;
    QSet<int> makerIds, sectionIds, patternIds, sizeIds;
    // Reads one table and reports its name and row count to progress, when progress is set, before
    // any row is checked.
    auto read = [&](const char* base, int minFields, int maxFields, bool required = false) {
        Table table = readTable(dir, QLatin1String(base), minFields, maxFields, required, options);
        if (progress)
            progress(QStringLiteral("read %1").arg(table.name), table.lines.size(), 0);
        return table;
    };
    // Warnings are formatted as "file:line: message", the same form BuildError uses, and are
    // collected in src.warnings in the order they are found.
    auto warn = [&](const QString& kind, const QString& file, int line, const QString& message) {
        src.warnings.append({kind, QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message)});
    };

    // The dealer and the hints first: short files, and what they hold does not depend on the tables.
    const QString dealerPath = QDir(dir).filePath(QStringLiteral("dealer.ini"));
    // dealer.ini is optional here. Without it, src.dealer stays empty. The hints file is read
    // under the same size limit, kHintsLimit.
    if (SourceFiles::KindOf(dealerPath) != SourceFiles::Kind::Missing)
        src.dealer = ReadDealerIni(
            SourceFiles::ReadRegularFile(dealerPath, QStringLiteral("dealer.ini"), SourceFiles::kHintsLimit)
                .bytes,
            &src.dealerLines);
    const QString hintsPath = QDir(dir).filePath(QStringLiteral("hints.ini"));
    if (SourceFiles::KindOf(hintsPath) != SourceFiles::Kind::Missing) {
        SourceFiles::FileBytes hints =
            SourceFiles::ReadRegularFile(hintsPath, QStringLiteral("hints.ini"), SourceFiles::kHintsLimit);
        hints.bytes = HintsForCatalog(hints.bytes, src.warnings);
        src.hints = hints;
    }

    // The columns are id, short name, slot, caption, button picture and placeholder. The table is
    // required, and ids must be 1 or more and unique.
    const Table makers = read("makers", 2, 6, true);
    const QString& mf = makers.name;
    src.makersFile = mf;
    QHash<int, int> slotLine;
    for (const Line& l : makers.lines) {
        MakerRow r;
        r.id = toInt(mf, l, 0, "maker id");
        r.shortName = textField(mf, l, 1, "maker name", limit::makerName);
        r.sourceLine = l.number;
        // The name is also the maker's folder under picture/.
        if (r.shortName.isEmpty() || r.shortName.contains(QLatin1Char('/')) ||
            r.shortName.contains(QLatin1Char('\\')) || r.shortName == QLatin1String(".") ||
            r.shortName == QLatin1String(".."))
            throw BuildError(
                mf, l.number,
                QStringLiteral("maker name \"%1\" cannot be a folder name under picture/").arg(r.shortName));
        if (makerIds.contains(r.id))
            throw BuildError(mf, l.number, QStringLiteral("duplicate maker id %1").arg(r.id));
        // The slot is optional. When given, toInt makes it 1 or more, it may be at most 5, and it
        // must be unique; a second use names the line of the first.
        if (!l.fields.at(2).trimmed().isEmpty()) {
            r.slot = toInt(mf, l, 2, "slot");
            if (r.slot > 5)
                throw BuildError(
                    mf, l.number,
                    QStringLiteral("slot must be 1 to 5 (the five maker buttons), found %1").arg(r.slot));
            if (slotLine.contains(r.slot))
                throw BuildError(mf, l.number,
                                 QStringLiteral("slot %1 is taken already (line %2)")
                                     .arg(r.slot)
                                     .arg(slotLine.value(r.slot)));
            slotLine.insert(r.slot, l.number);
        }
        r.caption = textField(mf, l, 3, "caption", limit::caption);
        r.picture = textField(mf, l, 4, "button picture", limit::pictureName);
        r.placeholder = textField(mf, l, 5, "placeholder picture", limit::pictureName);
        // A caption or picture only has meaning on a button, so a maker without a slot may have
        // neither.
        if ((!r.caption.isEmpty() || !r.picture.isEmpty() || !r.placeholder.isEmpty()) && r.slot == 0)
            throw BuildError(mf, l.number,
                             QStringLiteral("maker %1 has a caption or pictures but no slot (column 3): "
                                            "give it a slot from 1 to 5")
                                 .arg(r.id));
        if (!r.picture.isEmpty())
            checkNamedPicture(dir, mf, l.number, QStringLiteral("button picture"), r.picture);
        // A placeholder is a path below picture/. Only its form is checked here; whether the file
        // exists is checked in CheckFolderPictures. A slotted maker with an id from 2 to 6 may
        // leave it empty and fall back to BuiltinPlaceholderName.
        if (!r.placeholder.isEmpty()) {
            const QString problem = relativePictureProblem(r.placeholder);
            if (!problem.isEmpty())
                throw BuildError(mf, l.number, QStringLiteral("placeholder picture %1").arg(problem));
        } else if (r.slot > 0 && (r.id < 2 || r.id > 6)) {
            throw BuildError(mf, l.number,
                             QStringLiteral("maker %1 has a slot but no placeholder picture (column 6): name "
                                            "the picture below picture/ that its patterns without a picture "
                                            "show")
                                 .arg(r.id));
        }
        makerIds.insert(r.id);
        src.makers.append(r);
    }

    // This table is optional. Its columns are slot, group, caption, button picture and a
    // comma-separated list of categories.
    const Table applications = read("applications", 3, 5);
    const QString& af = applications.name;
    src.applicationsFile = af;
    QHash<int, int> appSlotLine, groupLine, categoryLine;
    for (const Line& l : applications.lines) {
        ApplicationRow r;
        r.sourceLine = l.number;
        r.slot = toInt(af, l, 0, "slot");
        if (r.slot > 5)
            throw BuildError(
                af, l.number,
                QStringLiteral("slot must be 1 to 5 (the five application buttons), found %1").arg(r.slot));
        if (appSlotLine.contains(r.slot))
            throw BuildError(
                af, l.number,
                QStringLiteral("slot %1 is taken already (line %2)").arg(r.slot).arg(appSlotLine[r.slot]));
        appSlotLine.insert(r.slot, l.number);
        r.group = toInt(af, l, 1, "group");
        if (groupLine.contains(r.group))
            throw BuildError(af, l.number,
                             QStringLiteral("group %1 has a button already (line %2)")
                                 .arg(r.group)
                                 .arg(groupLine[r.group]));
        groupLine.insert(r.group, l.number);
        r.caption = textField(af, l, 2, "caption", limit::caption);
        if (r.caption.isEmpty())
            throw BuildError(af, l.number, QStringLiteral("caption (column 3) is empty"));
        r.picture = textField(af, l, 3, "button picture", limit::pictureName);
        if (!r.picture.isEmpty())
            checkNamedPicture(dir, af, l.number, QStringLiteral("button picture"), r.picture);
        const QString categories = l.fields.at(4).trimmed();
        // For example, "3, 5" gives the categories 3 and 5. Each must be a whole number of 1 or
        // more. isWholeNumber also refuses forms that toInt accepts, such as "+3". No category may
        // be shown by two buttons.
        for (const QString& c : categories.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int id = c.trimmed().toInt(&ok);
            if (!ok || id < 1 || !isWholeNumber(c))
                throw BuildError(
                    af, l.number,
                    QStringLiteral("category \"%1\" is not a whole number of 1 or more").arg(c.trimmed()));
            if (categoryLine.contains(id))
                throw BuildError(af, l.number,
                                 QStringLiteral("category %1 is shown by another button already (line %2)")
                                     .arg(id)
                                     .arg(categoryLine[id]));
            categoryLine.insert(id, l.number);
            r.categories.append(id);
        }
        // An empty list means the button shows the category equal to its group. For example, group
        // 4 with no list gives category 4, which must also be free.
        if (r.categories.isEmpty()) {
            if (categoryLine.contains(r.group))
                throw BuildError(af, l.number,
                                 QStringLiteral("category %1 is shown by another button already (line %2)")
                                     .arg(r.group)
                                     .arg(categoryLine[r.group]));
            categoryLine.insert(r.group, l.number);
            r.categories.append(r.group);
        }
        src.applications.append(r);
    }

    // The brand code, name and logo are all required. The logo must be a picture in images/ that
    // decodes, and codes may not repeat.
    const Table brands = read("brands", 3, 3);
    QHash<int, int> brandLine;
    for (const Line& l : brands.lines) {
        BrandRow r;
        r.sourceLine = l.number;
        r.code = toInt(brands.name, l, 0, "brand code");
        if (brandLine.contains(r.code))
            throw BuildError(
                brands.name, l.number,
                QStringLiteral("brand %1 is listed already (line %2)").arg(r.code).arg(brandLine[r.code]));
        brandLine.insert(r.code, l.number);
        r.name = textField(brands.name, l, 1, "brand name", limit::brandName);
        r.logo = textField(brands.name, l, 2, "logo picture", limit::pictureName);
        if (r.logo.isEmpty())
            throw BuildError(brands.name, l.number,
                             QStringLiteral("brand %1 names no logo picture").arg(r.code));
        checkNamedPicture(dir, brands.name, l.number, QStringLiteral("logo"), r.logo);
        src.brands.append(r);
    }

    // Each section belongs to one category, which may be any whole number of 1 or more.
    // categoryOfSection lets the links table find the category of the section each link names.
    const Table sections = read("sections", 2, 2);
    const QString& cf = sections.name;
    src.sectionsFile = cf;
    QHash<int, int> categoryOfSection;
    for (const Line& l : sections.lines) {
        SectionRow r{toInt(cf, l, 0, "section id"), toInt(cf, l, 1, "category")};
        if (sectionIds.contains(r.id))
            throw BuildError(cf, l.number, QStringLiteral("duplicate section id %1").arg(r.id));
        sectionIds.insert(r.id);
        categoryOfSection.insert(r.id, r.category);
        src.sections.append(r);
    }

    // What the filter bars show: a pattern of a maker without a button, or a link to a category no
    // application button shows, would never be listed.
    const std::array<FilterSlot, 5> makerSlots = src.MakerSlots();
    const std::array<FilterSlot, 5> applicationSlots = src.ApplicationSlots();
    QList<int> slotted;
    for (const FilterSlot& slot : makerSlots)
        if (slot.used)
            slotted << slot.id;
    QSet<int> shownCategories;
    for (const FilterSlot& slot : applicationSlots)
        for (int c : slot.categories)
            shownCategories.insert(c);

    // The columns are id, maker, name, archive, brand, picture file and description. The table is
    // required.
    const Table patterns = read("patterns", 3, 7, true);
    const QString& pf = patterns.name;
    src.patternsFile = pf;
    QHash<int, int> patternLine;
    QSet<int> brandsReported;
    for (const Line& l : patterns.lines) {
        PatternRow r;
        r.id = toInt(pf, l, 0, "pattern id");
        r.maker = toInt(pf, l, 1, "maker id");
        r.name = textField(pf, l, 2, "pattern name", limit::patternName);
        if (r.name.isEmpty())
            throw BuildError(pf, l.number, QStringLiteral("pattern name is empty"));
        const QString archive = l.fields.at(3).trimmed();
        if (!archive.isEmpty() && archive != QLatin1String("1"))
            throw BuildError(pf, l.number,
                             QStringLiteral("archive must be empty or 1, found \"%1\"").arg(archive));
        r.archive = archive == QLatin1String("1");
        // An empty brand column means 0, meaning no brand. A written brand may be 0 or more.
        r.brand = l.fields.at(4).trimmed().isEmpty() ? 0 : toInt(pf, l, 4, "brand", 0);
        r.imageFile = textField(pf, l, 5, "picture file name", limit::pictureName);
        const QString problem = PictureNameProblem(r.imageFile);
        if (!problem.isEmpty())
            throw BuildError(pf, l.number, problem);
        r.description = textField(pf, l, 6, "description", limit::description, false);
        if (patternIds.contains(r.id))
            throw BuildError(pf, l.number, QStringLiteral("duplicate pattern id %1").arg(r.id));
        if (!makerIds.contains(r.maker))
            throw BuildError(pf, l.number, QStringLiteral("unknown maker id %1").arg(r.maker));
        // A maker that exists but has no button would leave its patterns unreachable. The message
        // depends on whether the makers table declares slots or the built-in bar is in use.
        if (!slotted.contains(r.maker))
            throw BuildError(
                pf, l.number,
                src.DeclaresMakerSlots()
                    ? QStringLiteral("maker %1 has no button on the filter bar: give it a slot (1 to 5) in "
                                     "column 3 of %2; its patterns would never be listed")
                          .arg(r.maker)
                          .arg(mf)
                    : QStringLiteral("maker %1 has no button on the filter bar, which shows the makers %2 "
                                     "unless %3 gives makers slots (column 3); its patterns would never be "
                                     "listed")
                          .arg(r.maker)
                          .arg(listOfIds(slotted), mf));
        // A brand is known either to FindBrand or through brands.txt. An unknown code is handled
        // once: codes 1 to 10 give a single warning on the first pattern that uses them, while any
        // other code stops the build at that pattern.
        if (r.brand != 0 && !FindBrand(r.brand) && !brandLine.contains(r.brand) &&
            !brandsReported.contains(r.brand)) {
            brandsReported.insert(r.brand);
            const QString message = QStringLiteral("brand %1 has no logo: list it in brands.txt with its "
                                                   "logo picture in images/")
                                        .arg(r.brand);
            if (!builtinCodeWithoutLogo(r.brand))
                throw BuildError(pf, l.number, message);
            warn(QStringLiteral("brand without a logo"), pf, l.number,
                 message + QStringLiteral(" (the catalogue shows no logo)"));
        }
        patternIds.insert(r.id);
        patternLine.insert(r.id, l.number);
        r.sourceLine = l.number;
        src.patterns.append(r);
    }
    // This is raised only when the patterns table has no rows at all. Every row that was read was
    // either accepted or stopped the build.
    if (src.patterns.isEmpty())
        throw BuildError(QStringLiteral("%1 in \"%2\" holds no patterns: the catalogue would be empty")
                             .arg(pf, QDir::toNativeSeparators(dir)));
    const Table sizes = read("sizes", 3, 12);
    const QString& sf = sizes.name;
    src.sizesFile = sf;
    QSet<int> patternsWithSizes;
    // A big catalogue repeats a few thousand sizes, widths, indices and markings over millions of rows: each
    // text is kept once and shared by the rows that hold it.
    QSet<QString> texts;
    // The stored copy is returned, so every row holding the same text shares one implicitly shared
    // QString. Empty texts are not stored.
    auto shared = [&texts](const QString& text) {
        if (text.isEmpty())
            return text;
        const auto known = texts.constFind(text);
        return known != texts.cend() ? *known : *texts.insert(text);
    };
    src.sizes.reserve(sizes.lines.size());
    for (const Line& l : sizes.lines) {
        SizeRow r;
        r.id = toInt(sf, l, 0, "size id");
        r.pattern = toInt(sf, l, 1, "pattern id");
        // The columns are id, pattern, size, old size, tread width, rim diameter, four marking
        // texts, article and a list of sections. The article is not shared because each row has
        // its own.
        r.size = shared(textField(sf, l, 2, "size", limit::size));
        r.sizeOld = shared(textField(sf, l, 3, "old size", limit::size));
        const QString width = shared(textField(sf, l, 4, "tread width", limit::width));
        // A half-inch width is kept as text. Any other width must fit NUMERIC(10,3), so a width
        // such as "12.3456" stops the build.
        if (!width.isEmpty() && !isHalfInchWidth(width))
            checkDecimal(sf, l, width, "tread width", 10, 3);
        r.protWidth = nullable(width);
        // The rim diameter is not passed through textField. It is only trimmed, then checked as a
        // NUMERIC(6,1) decimal when it is given.
        const QString disk = shared(l.fields.at(5).trimmed());
        if (!disk.isEmpty())
            checkDecimal(sf, l, disk, "rim diameter", 6, 1);
        r.diskSize = nullable(disk);
        r.liSi = nullable(shared(textField(sf, l, 6, "load/speed index", limit::liSi)));
        r.pr = nullable(shared(textField(sf, l, 7, "ply rating", limit::pr)));
        r.tlTt = nullable(shared(textField(sf, l, 8, "TL/TT", limit::tlTt)));
        r.add = nullable(shared(textField(sf, l, 9, "further marking", limit::add)));
        r.article = textField(sf, l, 10, "article", limit::article);
        // The list may be empty. Each entry must be a section id from the sections table, and no
        // id may appear twice in one row.
        for (const QString& s : l.fields.at(11).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int id = s.trimmed().toInt(&ok);
            if (!ok || !sectionIds.contains(id))
                throw BuildError(sf, l.number, QStringLiteral("unknown section \"%1\"").arg(s.trimmed()));
            if (r.sections.contains(id))
                throw BuildError(sf, l.number, QStringLiteral("section %1 named twice").arg(id));
            r.sections.append(id);
        }
        // The id and pattern checks run after every field is parsed, so a bad field on a row is
        // reported before a duplicate or unknown id on that row.
        if (sizeIds.contains(r.id))
            throw BuildError(sf, l.number, QStringLiteral("duplicate size id %1").arg(r.id));
        if (!patternIds.contains(r.pattern))
            throw BuildError(sf, l.number, QStringLiteral("unknown pattern id %1").arg(r.pattern));
        sizeIds.insert(r.id);
        patternsWithSizes.insert(r.pattern);
        src.sizes.append(r);
    }
    // The columns are pattern, section and an optional description. The pattern and section must
    // already be known.
    const Table links = read("links", 2, 3);
    const QString& lf = links.name;
    src.linksFile = lf;
    QHash<QPair<int, int>, int> linkLine;
    QSet<int> patternsWithDescriptions;
    for (const Line& l : links.lines) {
        LinkRow r;
        r.pattern = toInt(lf, l, 0, "pattern id");
        r.section = toInt(lf, l, 1, "section id");
        const QString description = textField(lf, l, 2, "description", limit::description, false);
        r.description = description.isEmpty() ? QVariant() : QVariant(description);
        if (!patternIds.contains(r.pattern))
            throw BuildError(lf, l.number, QStringLiteral("unknown pattern id %1").arg(r.pattern));
        if (!sectionIds.contains(r.section))
            throw BuildError(lf, l.number, QStringLiteral("unknown section id %1").arg(r.section));
        const int category = categoryOfSection.value(r.section);
        // When the built-in application bar is in use and the category is 6, 7 or 8, the link only
        // draws a warning and is still kept. In every other case a category without a button stops
        // the build.
        if (!shownCategories.contains(category)) {
            const QString message =
                QStringLiteral("section %1 is of category %2, which no application button shows (%3); "
                               "the pattern is never listed under it")
                    .arg(r.section)
                    .arg(category)
                    .arg(src.applications.isEmpty()
                             ? QStringLiteral("the built-in buttons, unless %1 gives buttons of its own")
                                   .arg(af)
                             : QStringLiteral("see %1").arg(af));
            if (!src.applications.isEmpty() || !builtinHiddenCategory(category))
                throw BuildError(lf, l.number, message);
            warn(QStringLiteral("link to a category without a button"), lf, l.number, message);
        }
        const QPair<int, int> key{r.pattern, r.section};
        // A repeated pattern and section pair is dropped with a warning. The first row is kept
        // along with its description.
        if (linkLine.contains(key)) {
            warn(
                QStringLiteral("duplicate link"), lf, l.number,
                QStringLiteral("pattern %1 is linked to section %2 again (first on line %3); the row is left "
                               "out")
                    .arg(r.pattern)
                    .arg(r.section)
                    .arg(linkLine.value(key)));
            continue;
        }
        linkLine.insert(key, l.number);
        // A pattern counts as described only through a kept link whose description is not blank.
        // Blanks alone do not count.
        if (!description.trimmed().isEmpty())
            patternsWithDescriptions.insert(r.pattern);
        src.links.append(r);
    }
    // The technical data: optional, and about sizes only.
    const Table techSizes = read("techdata", 2, 6);
    src.techSizesFile = techSizes.name;
    src.techSizes = readTechSizes(techSizes, sizeIds);
    const Table techLoads = read("loads", 4, 5);
    src.techLoadsFile = techLoads.name;
    src.techLoads = readTechLoads(techLoads, sizeIds);
    // These warnings come after all tables are read, in pattern order, and each points to the
    // pattern's own line.
    for (const PatternRow& p : src.patterns) {
        if (!patternsWithSizes.contains(p.id))
            warn(QStringLiteral("pattern without sizes"), pf, patternLine.value(p.id),
                 QStringLiteral("pattern %1 \"%2\" has no sizes in %3 and is never listed")
                     .arg(p.id)
                     .arg(p.name, sf));
        if (!patternsWithDescriptions.contains(p.id))
            warn(QStringLiteral("pattern without descriptions"), pf, patternLine.value(p.id),
                 QStringLiteral("pattern %1 \"%2\" has no description in %3").arg(p.id).arg(p.name, lf));
    }
    return src;
}

// Checks that the finished source lists at least one pattern, stopping on the first one it finds.
// Each of the five main tables must have rows first. A table that was never read is named by its
// .txt form.
void CheckCatalogListsPatterns(const CatalogSource& src) {
    const struct {
        QString file;
        bool empty;
    } tables[] = {{src.makersFile, src.makers.isEmpty()},
                  {src.sectionsFile, src.sections.isEmpty()},
                  {src.patternsFile, src.patterns.isEmpty()},
                  {src.sizesFile, src.sizes.isEmpty()},
                  {src.linksFile, src.links.isEmpty()}};
    for (const auto& table : tables)
        if (table.empty)
            throw BuildError(QStringLiteral("%1 is missing or holds no rows: the catalogue would list no "
                                            "pattern; nothing was written")
                                 .arg(table.file));
    // The catalogue lists a pattern of a maker that has a button, with a size, in a section of a category
    // that an application button selects.
    QSet<int> makers;
    // These are the same bars the catalogue shows: the built-in ones unless the source declares
    // its own.
    for (const FilterSlot& b : src.MakerSlots())
        if (b.used)
            makers.insert(b.id);
    QSet<int> categories;
    for (const FilterSlot& b : src.ApplicationSlots())
        for (int c : b.categories)
            categories.insert(c);
    QSet<int> shownSections;
    for (const SectionRow& s : src.sections)
        if (categories.contains(s.category))
            shownSections.insert(s.id);
    QSet<int> withSizes, inShownSections;
    for (const SizeRow& s : src.sizes)
        withSizes.insert(s.pattern);
    for (const LinkRow& l : src.links)
        if (shownSections.contains(l.section))
            inShownSections.insert(l.pattern);
    for (const PatternRow& p : src.patterns)
        if (makers.contains(p.maker) && withSizes.contains(p.id) && inShownSections.contains(p.id))
            return;
    throw BuildError(QStringLiteral("no pattern would be listed: none has a maker with a button, "
                                    "a size in sizes.txt and a link in links.txt to a section of a category "
                                    "the application buttons show; nothing was written"));
}

// Checks that picture files named by the tables exist under dir. When dir is empty or artwork is
// to be drawn, nothing is checked and no warnings are returned.
QVector<BuildWarning> CheckFolderPictures(const CatalogSource& src, const QString& dir, bool drawArtwork) {
    QVector<BuildWarning> warnings;
    if (dir.isEmpty() || drawArtwork)
        return warnings;
    auto present = [&](const QString& relative) {
        return SourceFiles::KindOf(QDir(dir).filePath(relative)) != SourceFiles::Kind::Missing;
    };
    QSet<int> makersWithPatterns;
    for (const PatternRow& p : src.patterns)
        makersWithPatterns.insert(p.maker);
    const bool declared = src.DeclaresMakerSlots();
    // Only makers with a button and at least one pattern need a placeholder. With declared slots a
    // missing file stops the build; with the built-in bar it is a warning. line stays 0 when the
    // maker has no row in the table.
    for (const FilterSlot& slot : src.MakerSlots()) {
        if (!slot.used || !makersWithPatterns.contains(slot.id))
            continue;
        const QString file = QStringLiteral("picture/") + slot.placeholder;
        if (present(file))
            continue;
        int line = 0;
        for (const MakerRow& m : src.makers)
            if (m.id == slot.id)
                line = m.sourceLine;
        const QString message = QStringLiteral("%1, the placeholder picture of maker %2, does not exist: the "
                                               "catalogue shows it for a pattern without a picture")
                                    .arg(file)
                                    .arg(slot.id);
        if (declared)
            throw BuildError(src.makersFile, line, message);
        warnings.append({QStringLiteral("missing placeholder"),
                         QStringLiteral("%1:%2: %3").arg(src.makersFile).arg(line).arg(message)});
    }
    for (const ApplicationRow& a : src.applications) {
        // Every application button needs its group's icon. For example, group 4 needs
        // "buttons/u4-txt.png". Only the file's presence is checked.
        const QString icon = QStringLiteral("buttons/u%1-txt.png").arg(a.group);
        if (!present(icon))
            throw BuildError(
                src.applicationsFile, a.sourceLine,
                QStringLiteral("%1, the icon of group %2 beside its descriptions, does not exist")
                    .arg(icon)
                    .arg(a.group));
    }
    if (src.dealer.contains(QStringLiteral("fallback_picture"))) {
        const QString file =
            QStringLiteral("picture/") + src.dealer.value(QStringLiteral("fallback_picture"));
        if (!present(file))
            throw BuildError(QStringLiteral("dealer.ini"),
                             src.dealerLines.value(QStringLiteral("fallback_picture")),
                             QStringLiteral("fallback_picture %1 does not exist").arg(file));
    }
    return warnings;
}

// Builds a source of chosen size without reading files. It has five makers with ids 2 to 6 and no
// slots, so the built-in maker bar applies, and 18 sections, one for each listed category.
// Categories 6 to 8 are left out. The sizes are not stored in the source; they are produced
// through generatedSizes.
CatalogSource StreamedSyntheticCatalog(int patterns, int sizesPerPattern) {
    CatalogSource src;
    const char* makers[] = {"Trelleborg", "Goodyear", "Michelin", "Belshina", "Nokian"};
    const int makerIds[] = {2, 3, 4, 5, 6};
    for (int i = 0; i < 5; ++i)
        src.makers.append({makerIds[i], QString::fromLatin1(makers[i])});
    const int categories[] = {1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    int sectionId = 1;
    for (int c : categories)
        src.sections.append({sectionId++, c});
    // 21 widths and 13 rim diameters give 21 × 13 = 273 size texts. Widths of 100 or more form
    // metric sizes, such as "280/70R16"; smaller ones form sizes such as "9.5R15.3".
    // QString::number writes 16.0 as "16".
    const double widths[] = {9.5, 11.2, 12.4, 13.6, 14.9, 16.9, 18.4, 20.8, 23.1, 280, 320,
                             340, 380,  405,  420,  480,  520,  540,  600,  650,  710};
    const double disks[] = {15.3, 16, 20, 22.5, 24, 24.5, 25, 26, 28, 30, 34, 38, 42};
    const int widthCount = int(std::size(widths));
    const int diskCount = int(std::size(disks));
    // Millions of sizes repeat a few hundred texts: each is made once and shared, so the source of a big
    // catalogue takes the memory of its rows, not of a copy of every text in every row.
    struct Shared {
        QVector<QString> widthTexts, diskTexts, sizeTexts;
        QVector<QVector<int>> sectionLists;
        // Technical data as the generator makes it for each size text, worked out once per text.
        QVector<GeneratedTechnicalData> techOfText;
    };
    auto shared = std::make_shared<Shared>();
    for (double w : widths)
        shared->widthTexts.append(QString::number(w));
    for (double d : disks)
        shared->diskTexts.append(QString::number(d));
    // The size texts are stored width-major, so the text of width w and diameter d sits at index w
    // × 13 + d. forEach and the counting loop use the same index.
    for (int w = 0; w < widthCount; ++w)
        for (int d = 0; d < diskCount; ++d)
            shared->sizeTexts.append(
                widths[w] >= 100 ? QStringLiteral("%1/70R%2").arg(shared->widthTexts[w], shared->diskTexts[d])
                                 : QStringLiteral("%1R%2").arg(shared->widthTexts[w], shared->diskTexts[d]));
    for (const SectionRow& s : std::as_const(src.sections))
        shared->sectionLists.append(QVector<int>{s.id});
    const QVariant liSi(QStringLiteral("154D"));
    const QVariant tlTt(QStringLiteral("TL"));
    // The technical data is generated once for each of the 273 texts, not once for each size row.
    shared->techOfText.reserve(shared->sizeTexts.size());
    for (const QString& text : std::as_const(shared->sizeTexts)) {
        SizeRow model;
        model.size = text;
        model.liSi = liSi;
        model.tlTt = tlTt;
        shared->techOfText.append(GenerateTechnicalData(model));
    }
    const int sectionCount = int(src.sections.size());
    src.patterns.reserve(patterns);
    src.links.reserve(patterns);
    for (int p = 1; p <= patterns; ++p) {
        PatternRow r;
        r.id = p;
        // For example, pattern 1 gets maker 3, the name "SYN-00001", picture "syn1.jpg", brand 1
        // and a link to section 2. Every seventh pattern is archived, and brands run from 0 to 10.
        r.maker = makerIds[p % 5];
        r.name = QStringLiteral("SYN-%1").arg(p, 5, 10, QLatin1Char('0'));
        r.archive = p % 7 == 0;
        r.brand = p % 11;
        r.imageFile = QStringLiteral("syn%1.jpg").arg(p % 50);
        r.description = QStringLiteral("Синтетический рисунок %1").arg(p);
        src.patterns.append(r);
        const int section = 1 + p % sectionCount;
        src.links.append(
            {p, section, QStringLiteral("Описание рисунка %1 для раздела %2").arg(p).arg(section)});
    }
    // For example, pattern 1 and size 0 give w = 1 and d = 3, the text "11.2R22.5", at index 16.
    auto textOf = [=](int p, int s) {
        const int w = (p + s) % widthCount;
        const int d = (p * 3 + s) % diskCount;
        return std::pair{w, d};
    };
    // Read from two threads at once (the sizes and the technical data load side by side): never written.
    const std::shared_ptr<const Shared> rows = shared;
    // This first pass walks the same pattern and size pairs as forEach, only counting sizes,
    // technical rows and loads, so a consumer can reserve space before the rows are produced.
    auto generated = std::make_shared<GeneratedSizes>();
    for (int p = 1; p <= patterns; ++p)
        for (int s = 0; s < sizesPerPattern; ++s) {
            const auto [w, d] = textOf(p, s);
            const GeneratedTechnicalData& tech = rows->techOfText[w * diskCount + d];
            ++generated->sizes;
            generated->techSizes += tech.dimensions ? 1 : 0;
            generated->techLoads += tech.loads.size();
        }
    // The lambda holds rows, so the shared texts live as long as generatedSizes does. Each call
    // starts the size ids again from 1, so repeated walks yield the same rows. One row, z, is
    // reused and changed for each visit.
    generated->forEach = [rows, liSi, tlTt, patterns, sizesPerPattern, sectionCount, diskCount,
                          textOf](const GeneratedSizeVisitor& visit) {
        int sizeId = 1;
        SizeRow z;
        z.liSi = liSi;
        z.tlTt = tlTt;
        for (int p = 1; p <= patterns; ++p) {
            z.pattern = p;
            // sectionLists[i] holds the section i + 1, so pattern p's sizes are in section 1 + p %
            // 18, the same section its link names.
            z.sections = rows->sectionLists[p % sectionCount];
            for (int s = 0; s < sizesPerPattern; ++s) {
                const auto [w, d] = textOf(p, s);
                z.id = sizeId++;
                z.size = rows->sizeTexts[w * diskCount + d];
                z.sizeOld = z.size;
                z.protWidth = rows->widthTexts[w];
                z.diskSize = rows->diskTexts[d];
                z.article = QStringLiteral("A%1").arg(z.id);
                const GeneratedTechnicalData& tech = rows->techOfText[w * diskCount + d];
                // The technical rows are shared by every size with the same text, so they do not
                // carry this size's id. A visitor that stores them must set the id itself, as
                // SyntheticCatalog does.
                visit(z, tech.dimensions ? &*tech.dimensions : nullptr, tech.loads);
            }
        }
    };
    src.generatedSizes = generated;
    return src;
}

// Turns the streamed source into one held entirely in memory. It walks forEach once and stores
// every size, technical row and load, each given its size id.
CatalogSource SyntheticCatalog(int patterns, int sizesPerPattern) {
    CatalogSource src = StreamedSyntheticCatalog(patterns, sizesPerPattern);
    // generatedSizes is taken out of the source, so the result keeps its sizes only in src.sizes
    // and the technical tables. The counts from the first pass size each reserve.
    const std::shared_ptr<const GeneratedSizes> generated = std::exchange(src.generatedSizes, nullptr);
    src.sizes.reserve(generated->sizes);
    src.techSizes.reserve(generated->techSizes);
    src.techLoads.reserve(generated->techLoads);
    generated->forEach(
        [&](const SizeRow& z, const TechSizeRow* dimensions, const QVector<TechLoadRow>& loads) {
            src.sizes.append(z);
            if (dimensions) {
                src.techSizes.append(*dimensions);
                src.techSizes.last().size = z.id;
            }
            for (TechLoadRow load : loads) {
                load.size = z.id;
                src.techLoads.append(load);
            }
        });
    return src;
}
