#include "CatalogSource.h"

#include "SourceFiles.h"
#include "browser/PatternQuery.h"
#include "browser/TyreSize.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cmath>

BuildError::BuildError(const QString& file, int line, const QString& message)
    : std::runtime_error(QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message).toStdString()),
      m_message(QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message)) {}

BuildError::BuildError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

namespace {

struct Line {
    int number;
    QStringList fields;
};

// The longest text each column holds (the VARCHAR sizes of the schema; WIN1251 is one byte a character).
namespace limit {
constexpr int makerName = 60, patternName = 100, pictureName = 255, description = 4000, size = 100,
              width = 20, liSi = 40, pr = 40, tlTt = 10, add = 80, article = 40;
}

bool fitsWindows1251(const QString& text) {
    QStringEncoder encode("windows-1251");
    QStringDecoder decode("windows-1251");
    return decode.decode(encode.encode(text)) == text;
}

// The line ends of a file: "\n", "\r\n", and the "\r" alone that old Mac exports (a spreadsheet's
// "Tab-delimited (Mac)") write; read as one line, such a file would be a single comment.
QList<QByteArray> splitLines(const QByteArray& data) {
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

// Control characters other than tab have no place in a catalogue text (a NUL would cut a maker's folder
// name short); the message names the column and the character.
void checkControlCharacters(const QString& name, int number, const QString& text) {
    int column = 1;
    for (const QChar c : text) {
        if (c == QLatin1Char('\t')) {
            ++column;
            continue;
        }
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            throw BuildError(name, number,
                             QStringLiteral("column %1 holds the control character U+%2; texts may not "
                                            "hold control characters")
                                 .arg(column)
                                 .arg(int(c.unicode()), 4, 16, QLatin1Char('0')));
    }
}

// Reads a source file line by line. Decoding is checked per line so that a file in another encoding (a
// Windows-1251 export, typically) is reported with the first line that is not UTF-8.
QVector<Line> readRecords(const QString& dir, const QString& name, int minFields, int maxFields,
                          bool required = false) {
    QVector<Line> lines;
    const QString path = QDir(dir).filePath(name);
    if (SourceFiles::KindOf(path) == SourceFiles::Kind::Missing) {
        if (required)
            throw BuildError(QStringLiteral("the source folder \"%1\" has no %2: is it a catalogue source?")
                                 .arg(QDir::toNativeSeparators(dir), name));
        return lines;
    }
    QByteArray data = SourceFiles::ReadRegularFile(path, name, SourceFiles::kTableLimit).bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    int number = 0;
    for (const QByteArray& bytes : splitLines(data)) {
        ++number;
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString text = utf8.decode(bytes);
        if (utf8.hasError())
            throw BuildError(name, number,
                             QStringLiteral("the file is not UTF-8 text (saved as Windows-1251?); save it "
                                            "as UTF-8"));
        checkControlCharacters(name, number, text);
        if (text.trimmed().isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        QStringList fields = text.split(QLatin1Char('\t'));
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

// A text field that must fit its column: the message names file, line, column and the limit.
QString textField(const QString& name, const Line& line, int index, const char* what, int maxLength,
                  bool trim = true) {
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

QVariant nullable(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// A positive decimal with "." as point that a NUMERIC(precision, scale) column holds exactly.
void checkDecimal(const QString& name, const Line& line, const QString& value, const char* what,
                  int precision, int scale) {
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
    static const QRegularExpression re(QStringLiteral("^[1-9][0-9]?\"1/2$"));
    return re.match(width).hasMatch();
}

} // namespace

QString PictureNameProblem(const QString& name) {
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QStringLiteral("picture file name \"%1\" must be a plain file name inside images/, without "
                              "a folder")
            .arg(name);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("picture file name \"%1\" is not a file name").arg(name);
    return QString();
}

QString TreadWidthNumber(const QString& protWidth) {
    return StoredTreadWidth(protWidth);
}

CatalogSource ReadCatalogSource(const QString& sourceDir, const BuildProgress& progress) {
    const QString dir = QFileInfo(sourceDir).absoluteFilePath();
    if (!QFileInfo(dir).isDir())
        throw BuildError(
            QStringLiteral("source folder \"%1\" does not exist").arg(QDir::toNativeSeparators(dir)));
    CatalogSource src;
    QSet<int> makerIds, sectionIds, patternIds, sizeIds;
    auto read = [&](const QString& name, int minFields, int maxFields, bool required = false) {
        QVector<Line> lines = readRecords(dir, name, minFields, maxFields, required);
        if (progress)
            progress(QStringLiteral("read %1").arg(name), lines.size(), 0);
        return lines;
    };
    auto warn = [&](const QString& kind, const QString& file, int line, const QString& message) {
        src.warnings.append({kind, QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message)});
    };

    const QString mf = QStringLiteral("makers.txt");
    for (const Line& l : read(mf, 2, 2, true)) {
        MakerRow r{toInt(mf, l, 0, "maker id"), textField(mf, l, 1, "maker name", limit::makerName)};
        // The name is also the maker's folder under picture/.
        if (r.shortName.isEmpty() || r.shortName.contains(QLatin1Char('/')) ||
            r.shortName.contains(QLatin1Char('\\')) || r.shortName == QLatin1String(".") ||
            r.shortName == QLatin1String(".."))
            throw BuildError(
                mf, l.number,
                QStringLiteral("maker name \"%1\" cannot be a folder name under picture/").arg(r.shortName));
        if (makerIds.contains(r.id))
            throw BuildError(mf, l.number, QStringLiteral("duplicate maker id %1").arg(r.id));
        makerIds.insert(r.id);
        src.makers.append(r);
    }
    const QString cf = QStringLiteral("sections.txt");
    for (const Line& l : read(cf, 2, 2)) {
        SectionRow r{toInt(cf, l, 0, "section id"), toInt(cf, l, 1, "category")};
        if (sectionIds.contains(r.id))
            throw BuildError(cf, l.number, QStringLiteral("duplicate section id %1").arg(r.id));
        sectionIds.insert(r.id);
        src.sections.append(r);
    }
    const QString pf = QStringLiteral("patterns.txt");
    QHash<int, int> patternLine;
    for (const Line& l : read(pf, 3, 7, true)) {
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
        patternIds.insert(r.id);
        patternLine.insert(r.id, l.number);
        r.sourceLine = l.number;
        src.patterns.append(r);
    }
    if (src.patterns.isEmpty())
        throw BuildError(
            QStringLiteral("patterns.txt in \"%1\" holds no patterns: the catalogue would be empty")
                .arg(QDir::toNativeSeparators(dir)));
    const QString sf = QStringLiteral("sizes.txt");
    QSet<int> patternsWithSizes;
    for (const Line& l : read(sf, 3, 12)) {
        SizeRow r;
        r.id = toInt(sf, l, 0, "size id");
        r.pattern = toInt(sf, l, 1, "pattern id");
        r.size = textField(sf, l, 2, "size", limit::size);
        r.sizeOld = textField(sf, l, 3, "old size", limit::size);
        const QString width = textField(sf, l, 4, "tread width", limit::width);
        if (!width.isEmpty() && !isHalfInchWidth(width))
            checkDecimal(sf, l, width, "tread width", 10, 3);
        r.protWidth = nullable(width);
        const QString disk = l.fields.at(5).trimmed();
        if (!disk.isEmpty())
            checkDecimal(sf, l, disk, "rim diameter", 6, 1);
        r.diskSize = nullable(disk);
        r.liSi = nullable(textField(sf, l, 6, "load/speed index", limit::liSi));
        r.pr = nullable(textField(sf, l, 7, "ply rating", limit::pr));
        r.tlTt = nullable(textField(sf, l, 8, "TL/TT", limit::tlTt));
        r.add = nullable(textField(sf, l, 9, "further marking", limit::add));
        r.article = textField(sf, l, 10, "article", limit::article);
        for (const QString& s : l.fields.at(11).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int id = s.trimmed().toInt(&ok);
            if (!ok || !sectionIds.contains(id))
                throw BuildError(sf, l.number, QStringLiteral("unknown section \"%1\"").arg(s.trimmed()));
            if (r.sections.contains(id))
                throw BuildError(sf, l.number, QStringLiteral("section %1 named twice").arg(id));
            r.sections.append(id);
        }
        if (sizeIds.contains(r.id))
            throw BuildError(sf, l.number, QStringLiteral("duplicate size id %1").arg(r.id));
        if (!patternIds.contains(r.pattern))
            throw BuildError(sf, l.number, QStringLiteral("unknown pattern id %1").arg(r.pattern));
        sizeIds.insert(r.id);
        patternsWithSizes.insert(r.pattern);
        src.sizes.append(r);
    }
    const QString lf = QStringLiteral("links.txt");
    QHash<QPair<int, int>, int> linkLine;
    QSet<int> patternsWithDescriptions;
    for (const Line& l : read(lf, 2, 3)) {
        LinkRow r;
        r.pattern = toInt(lf, l, 0, "pattern id");
        r.section = toInt(lf, l, 1, "section id");
        const QString description = textField(lf, l, 2, "description", limit::description, false);
        r.description = description.isEmpty() ? QVariant() : QVariant(description);
        if (!patternIds.contains(r.pattern))
            throw BuildError(lf, l.number, QStringLiteral("unknown pattern id %1").arg(r.pattern));
        if (!sectionIds.contains(r.section))
            throw BuildError(lf, l.number, QStringLiteral("unknown section id %1").arg(r.section));
        const QPair<int, int> key{r.pattern, r.section};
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
        if (!description.trimmed().isEmpty())
            patternsWithDescriptions.insert(r.pattern);
        src.links.append(r);
    }
    for (const PatternRow& p : src.patterns) {
        if (!patternsWithSizes.contains(p.id))
            warn(QStringLiteral("pattern without sizes"), pf, patternLine.value(p.id),
                 QStringLiteral("pattern %1 \"%2\" has no sizes in sizes.txt and is never listed")
                     .arg(p.id)
                     .arg(p.name));
        if (!patternsWithDescriptions.contains(p.id))
            warn(QStringLiteral("pattern without descriptions"), pf, patternLine.value(p.id),
                 QStringLiteral("pattern %1 \"%2\" has no description in links.txt").arg(p.id).arg(p.name));
    }
    return src;
}

void CheckCatalogListsPatterns(const CatalogSource& src) {
    const struct {
        const char* file;
        bool empty;
    } tables[] = {{"makers.txt", src.makers.isEmpty()},
                  {"sections.txt", src.sections.isEmpty()},
                  {"patterns.txt", src.patterns.isEmpty()},
                  {"sizes.txt", src.sizes.isEmpty()},
                  {"links.txt", src.links.isEmpty()}};
    for (const auto& table : tables)
        if (table.empty)
            throw BuildError(QStringLiteral("%1 is missing or holds no rows: the catalogue would list no "
                                            "pattern; nothing was written")
                                 .arg(QLatin1String(table.file)));
    // The catalogue lists a pattern of a maker that has a button, with a size, in a section of a category
    // that an application button selects.
    QSet<int> makers;
    for (const MakerButton& b : kMakerButtons)
        makers.insert(b.tag);
    QSet<int> categories;
    for (const ApplicationButton& b : kApplicationButtons)
        for (const QString& id :
             QString::fromLatin1(b.categories).split(QLatin1Char(','), Qt::SkipEmptyParts))
            categories.insert(id.toInt());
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
    throw BuildError(
        QStringLiteral("no pattern would be listed: none has a maker with a button (ids 2 to 6), "
                       "a size in sizes.txt and a link in links.txt to a section of a category "
                       "the application buttons show; nothing was written"));
}

CatalogSource SyntheticCatalog(int patterns, int sizesPerPattern) {
    CatalogSource src;
    const char* makers[] = {"Trelleborg", "Goodyear", "Michelin", "Belshina", "Nokian"};
    const int makerIds[] = {2, 3, 4, 5, 6};
    for (int i = 0; i < 5; ++i)
        src.makers.append({makerIds[i], QString::fromLatin1(makers[i])});
    const int categories[] = {1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    int sectionId = 1;
    for (int c : categories)
        src.sections.append({sectionId++, c});
    const double widths[] = {9.5, 11.2, 12.4, 13.6, 14.9, 16.9, 18.4, 20.8, 23.1, 280, 320,
                             340, 380,  405,  420,  480,  520,  540,  600,  650,  710};
    const double disks[] = {15.3, 16, 20, 22.5, 24, 24.5, 25, 26, 28, 30, 34, 38, 42};
    int sizeId = 1;
    for (int p = 1; p <= patterns; ++p) {
        PatternRow r;
        r.id = p;
        r.maker = makerIds[p % 5];
        r.name = QStringLiteral("SYN-%1").arg(p, 5, 10, QLatin1Char('0'));
        r.archive = p % 7 == 0;
        r.brand = p % 11;
        r.imageFile = QStringLiteral("syn%1.jpg").arg(p % 50);
        r.description = QStringLiteral("Синтетический рисунок %1").arg(p);
        src.patterns.append(r);
        const int section = 1 + p % src.sections.size();
        src.links.append(
            {p, section, QStringLiteral("Описание рисунка %1 для раздела %2").arg(p).arg(section)});
        for (int s = 0; s < sizesPerPattern; ++s) {
            SizeRow z;
            z.id = sizeId++;
            z.pattern = p;
            const double w = widths[(p + s) % std::size(widths)];
            const double d = disks[(p * 3 + s) % std::size(disks)];
            const QString wText = QString::number(w);
            const QString dText = QString::number(d);
            z.size = w >= 100 ? QStringLiteral("%1/70R%2").arg(wText, dText)
                              : QStringLiteral("%1R%2").arg(wText, dText);
            z.sizeOld = z.size;
            z.protWidth = wText;
            z.diskSize = dText;
            z.liSi = QStringLiteral("154D");
            z.tlTt = QStringLiteral("TL");
            z.article = QStringLiteral("A%1").arg(z.id);
            z.sections.append(section);
            src.sizes.append(z);
        }
    }
    return src;
}
