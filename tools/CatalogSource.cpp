#include "CatalogSource.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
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

QVector<Line> readRecords(const QString& dir, const QString& name, int minFields, int maxFields) {
    QVector<Line> lines;
    QFile file(QDir(dir).filePath(name));
    if (!file.exists())
        return lines;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw BuildError(name, 0, QStringLiteral("cannot be read: %1").arg(file.errorString()));
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    int number = 0;
    while (!in.atEnd()) {
        const QString text = in.readLine();
        ++number;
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

int toInt(const QString& name, const Line& line, int index, const char* what) {
    bool ok = false;
    const int v = line.fields.at(index).trimmed().toInt(&ok);
    if (!ok)
        throw BuildError(name, line.number,
                         QStringLiteral("%1 is not a whole number: \"%2\"")
                             .arg(QLatin1String(what), line.fields.at(index)));
    return v;
}

QVariant nullable(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

bool isDecimal(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^\\d+(\\.\\d+)?$"));
    return re.match(s).hasMatch();
}

} // namespace

QString TreadWidthNumber(const QString& protWidth) {
    bool ok = false;
    const double v = protWidth.trimmed().toDouble(&ok);
    if (!ok)
        return QString();
    if (v >= 100)
        return QString::number(v, 'f', 3);
    // Exact decimal arithmetic on thousandths, so 16.9 gives 42.926 -> 42.93 without binary noise.
    const long long thousandths = std::llround(v * 1000.0);
    const long long x = thousandths * 254; // value * 2.54 in units of 1e-5
    long long hundredths = x / 1000;
    const long long rest = x % 1000;
    if (rest > 500 || (rest == 500 && (hundredths % 2) != 0))
        ++hundredths;
    return QStringLiteral("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

CatalogSource ReadCatalogSource(const QString& dir) {
    if (!QDir(dir).exists())
        throw BuildError(QStringLiteral("source folder \"%1\" does not exist").arg(dir));
    CatalogSource src;
    QSet<int> makerIds, sectionIds, patternIds, sizeIds;

    for (const Line& l : readRecords(dir, QStringLiteral("makers.txt"), 2, 2)) {
        MakerRow r{toInt(QStringLiteral("makers.txt"), l, 0, "maker id"), l.fields.at(1).trimmed()};
        if (r.id == 0)
            throw BuildError(QStringLiteral("makers.txt"), l.number,
                             QStringLiteral("maker id 0 is reserved"));
        if (makerIds.contains(r.id))
            throw BuildError(QStringLiteral("makers.txt"), l.number,
                             QStringLiteral("duplicate maker id %1").arg(r.id));
        makerIds.insert(r.id);
        src.makers.append(r);
    }
    for (const Line& l : readRecords(dir, QStringLiteral("sections.txt"), 2, 2)) {
        SectionRow r{toInt(QStringLiteral("sections.txt"), l, 0, "section id"),
                     toInt(QStringLiteral("sections.txt"), l, 1, "category")};
        if (r.category == 0)
            throw BuildError(QStringLiteral("sections.txt"), l.number,
                             QStringLiteral("category 0 is reserved"));
        if (sectionIds.contains(r.id))
            throw BuildError(QStringLiteral("sections.txt"), l.number,
                             QStringLiteral("duplicate section id %1").arg(r.id));
        sectionIds.insert(r.id);
        src.sections.append(r);
    }
    const QString pf = QStringLiteral("patterns.txt");
    for (const Line& l : readRecords(dir, pf, 3, 7)) {
        PatternRow r;
        r.id = toInt(pf, l, 0, "pattern id");
        r.maker = toInt(pf, l, 1, "maker id");
        r.name = l.fields.at(2).trimmed();
        const QString archive = l.fields.at(3).trimmed();
        if (!archive.isEmpty() && archive != QLatin1String("1"))
            throw BuildError(pf, l.number,
                             QStringLiteral("archive must be empty or 1, found \"%1\"").arg(archive));
        r.archive = archive == QLatin1String("1");
        r.brand = l.fields.at(4).trimmed().isEmpty() ? 0 : toInt(pf, l, 4, "brand");
        r.imageFile = l.fields.at(5).trimmed();
        r.description = l.fields.at(6);
        if (patternIds.contains(r.id))
            throw BuildError(pf, l.number, QStringLiteral("duplicate pattern id %1").arg(r.id));
        if (!makerIds.contains(r.maker))
            throw BuildError(pf, l.number, QStringLiteral("unknown maker id %1").arg(r.maker));
        patternIds.insert(r.id);
        src.patterns.append(r);
    }
    const QString sf = QStringLiteral("sizes.txt");
    for (const Line& l : readRecords(dir, sf, 3, 12)) {
        SizeRow r;
        r.id = toInt(sf, l, 0, "size id");
        r.pattern = toInt(sf, l, 1, "pattern id");
        r.size = l.fields.at(2).trimmed();
        r.sizeOld = l.fields.at(3).trimmed();
        const QString width = l.fields.at(4).trimmed();
        r.protWidth = nullable(width);
        const QString disk = l.fields.at(5).trimmed();
        if (!disk.isEmpty() && !isDecimal(disk))
            throw BuildError(sf, l.number,
                             QStringLiteral("rim diameter is not a decimal number: \"%1\"").arg(disk));
        r.diskSize = nullable(disk);
        r.liSi = nullable(l.fields.at(6).trimmed());
        r.pr = nullable(l.fields.at(7).trimmed());
        r.tlTt = nullable(l.fields.at(8).trimmed());
        r.add = nullable(l.fields.at(9).trimmed());
        r.article = l.fields.at(10).trimmed();
        for (const QString& s : l.fields.at(11).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int id = s.trimmed().toInt(&ok);
            if (!ok || !sectionIds.contains(id))
                throw BuildError(sf, l.number, QStringLiteral("unknown section \"%1\"").arg(s.trimmed()));
            r.sections.append(id);
        }
        if (sizeIds.contains(r.id))
            throw BuildError(sf, l.number, QStringLiteral("duplicate size id %1").arg(r.id));
        if (!patternIds.contains(r.pattern))
            throw BuildError(sf, l.number, QStringLiteral("unknown pattern id %1").arg(r.pattern));
        sizeIds.insert(r.id);
        src.sizes.append(r);
    }
    const QString lf = QStringLiteral("links.txt");
    for (const Line& l : readRecords(dir, lf, 2, 3)) {
        LinkRow r;
        r.pattern = toInt(lf, l, 0, "pattern id");
        r.section = toInt(lf, l, 1, "section id");
        r.description = l.fields.at(2).isEmpty() ? QVariant() : QVariant(l.fields.at(2));
        if (!patternIds.contains(r.pattern))
            throw BuildError(lf, l.number, QStringLiteral("unknown pattern id %1").arg(r.pattern));
        if (!sectionIds.contains(r.section))
            throw BuildError(lf, l.number, QStringLiteral("unknown section id %1").arg(r.section));
        src.links.append(r);
    }
    return src;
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
