#include "TechnicalDataGenerator.h"

#include "SourceFiles.h"
#include "tyres/ServiceMarks.h"
#include "tyres/TyreSize.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kMmPerInch = 25.4;

// A value the source's checks allow, or nothing.
std::optional<int> within(double value, TechRange range) {
    const int v = int(std::lround(value));
    return v >= range.minimum && v <= range.maximum ? std::optional<int>(v) : std::nullopt;
}

QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// The words of the size's markings, upper case ("R-1W IF" -> R-1W, IF).
QStringList markingWords(const SizeRow& size) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text(size.add).toUpper().split(blanks, Qt::SkipEmptyParts);
}

// The designation's own prefix or a word of the markings: IF and VF tyres carry more at a given pressure.
bool hasMarking(const SizeRow& size, const QString& marking) {
    return size.size.trimmed().toUpper().startsWith(marking) || markingWords(size).contains(marking);
}

// "12PR" -> 12; 0 when the ply rating gives no number.
int plyRating(const SizeRow& size) {
    static const QRegularExpression re(QStringLiteral("(\\d{1,2})\\s*PR"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(text(size.pr));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The rim's own text: "38", "15.3", "22.5".
QString rimText(double rim) {
    return QString::number(rim, 'f', rim == std::floor(rim) ? 0 : 1);
}

std::optional<TechSizeRow> dimensionsOf(const SizeRow& row, const TyreSize& size) {
    const double sectionMm = size.unit == WidthUnit::Millimetre ? size.width : size.width * kMmPerInch;
    double diameter = 0;
    if (size.overall > 0) {
        diameter = size.overall < 100 ? size.overall * kMmPerInch : size.overall;
    } else {
        // Without a written aspect ratio: a millimetre width is the 80 series, as ETRTO reads "405R22.5";
        // an inch width ("18.4-38", "7.50-16") the conventional series, about 0.9 high.
        const double ratio =
            size.aspect > 0 ? size.aspect / 100 : (size.unit == WidthUnit::Millimetre ? 0.8 : 0.9);
        diameter = size.rim * kMmPerInch + 2 * ratio * sectionMm;
    }
    TechSizeRow r;
    r.size = row.id;
    r.diameter = within(diameter, kTechDiameter);
    r.section = within(sectionMm, kTechSection);
    if (r.diameter) {
        // A radial's softer wall flattens more under load than a bias tyre's.
        r.slr = within(*r.diameter * (size.construction == Construction::Radial ? 0.46 : 0.47), kTechSlr);
        r.rolling = within(0.97 * M_PI * *r.diameter, kTechRolling);
    }
    // The rim about 0.8 of the section wide: agricultural drive wheels ("W15L"), or the width and diameter
    // of a flat or truck rim ("9.00x15.3").
    const int rimWidth = int(std::lround(0.82 * sectionMm / kMmPerInch));
    if (rimWidth >= 3)
        r.rims = size.rim >= 20 && size.rim == std::floor(size.rim)
                     ? QStringLiteral("W%1L, DW%1L").arg(rimWidth)
                     : QStringLiteral("%1.00x%2").arg(rimWidth).arg(rimText(size.rim));
    if (!r.diameter && !r.section && r.rims.isEmpty())
        return std::nullopt;
    return r;
}

// The pressure in hundredths of a bar at which the mark's load applies, by kind of tyre: road tyres (rated
// 100 km/h and faster) as a truck's, bias tyres from their ply rating (about 0.2 bar a ply), earthmover
// radials (TRA codes E-, G-, L-) at 5 bar, agricultural radials at 1.6 bar, IF and VF ones carrying the same
// load at 20 % and 40 % less.
int referencePressure(const SizeRow& row, const TyreSize& size, const ServiceMark& mark) {
    const ServicePoint& first = mark.points.constFirst();
    if (first.speedKmh >= 100)
        return first.loadIndex >= 121 ? 850 : 300;
    const int ply = plyRating(row);
    if (size.construction != Construction::Radial && ply > 0)
        return std::clamp(ply * 20, 100, 600);
    if (size.construction == Construction::Bias)
        return 200;
    for (const QString& word : markingWords(row))
        if (word.startsWith(QLatin1String("E-")) || word.startsWith(QLatin1String("G-")) ||
            word.startsWith(QLatin1String("L-")))
            return 500;
    if (hasMarking(row, QStringLiteral("VF")))
        return 100;
    if (hasMarking(row, QStringLiteral("IF")))
        return 130;
    return 160;
}

// Loads rounded as load tables print them: to 5 kg.
int roundedLoad(double kg) {
    return kg < 100 ? int(std::lround(kg)) : int(std::lround(kg / 5)) * 5;
}

QVector<TechLoadRow> loadsOf(const SizeRow& row, const TyreSize& size) {
    QVector<TechLoadRow> rows;
    const QString parameters = text(row.liSi) + QLatin1Char(' ') + text(row.add);
    const std::optional<ServiceMark> mark = FindServiceMark(parameters);
    if (!mark || mark->points.isEmpty())
        return rows;
    const int reference = referencePressure(row, size, *mark);
    // The load falls with the pressure, about as pressure^0.7 in the tables makers publish.
    auto atPressure = [&](double kg, int hundredths) {
        return kg * std::pow(double(hundredths) / reference, 0.7);
    };
    QSet<QString> taken; // speed, pressure and mark: each once
    auto add = [&](int speed, int pressure, int load, const QString& marking) {
        if (!within(speed, kTechSpeed) || !within(pressure, kTechPressure) || !within(load, kTechLoad))
            return;
        const QString key = QStringLiteral("%1/%2/%3").arg(speed).arg(pressure).arg(marking);
        if (!taken.contains(key)) {
            taken.insert(key);
            rows.append({row.id, speed, pressure, load, marking, 0});
        }
    };
    const int lower = int(std::lround(reference * 0.75 / 5)) * 5;
    const int lowest = int(std::lround(reference * 0.5 / 5)) * 5;
    const bool dual = mark->kind == ServiceMark::Kind::SingleDual;
    for (int i = 0; i < mark->points.size(); ++i) {
        const ServicePoint& p = mark->points.at(i);
        const QString marking = dual && i == 1 ? QStringLiteral("dual") : QString();
        // The rated point is the index's load itself; what is worked out from it is rounded.
        add(p.speedKmh, reference, int(std::lround(p.loadKg)), marking);
        for (int pressure : {lower, lowest})
            add(p.speedKmh, pressure, roundedLoad(atPressure(p.loadKg, pressure)), marking);
    }
    // Slower work carries more, as the speed tables of field and industrial tyres give it: +7 % at 30 km/h,
    // +40 % at 10 km/h; cyclic field operation (CFO, and IF or VF tyres) +50 % at 10 km/h. Road tyres keep
    // their rated points only.
    const ServicePoint& rated = mark->points.constFirst();
    if (rated.speedKmh < 100) {
        if (rated.speedKmh > 30)
            add(30, reference, roundedLoad(rated.loadKg * 1.07), QString());
        if (rated.speedKmh > 10)
            add(10, reference, roundedLoad(rated.loadKg * 1.4), QString());
        if (mark->cyclic || hasMarking(row, QStringLiteral("IF")) || hasMarking(row, QStringLiteral("VF")))
            add(10, reference, roundedLoad(rated.loadKg * 1.5), QStringLiteral("CFO"));
    }
    // As a table prints them: by speed, then the highest pressure first.
    std::stable_sort(rows.begin(), rows.end(), [](const TechLoadRow& a, const TechLoadRow& b) {
        if (a.speed != b.speed)
            return a.speed < b.speed;
        return a.pressureHundredths > b.pressureHundredths;
    });
    return rows;
}

QString optionalNumber(const std::optional<int>& v) {
    return v ? QString::number(*v) : QString();
}

const char* const kGeneratedNote =
    "# Generated by KalveroCatalogBuilder --write-technical-data from each size's dimensions and load index; "
    "not a maker's figures.\n";

void writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw BuildError(QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString()));
}

} // namespace

GeneratedTechnicalData GenerateTechnicalData(const SizeRow& row) {
    GeneratedTechnicalData data;
    const TyreSize size = ParseTyreSize(row.size);
    if (!size.valid)
        return data;
    data.dimensions = dimensionsOf(row, size);
    data.loads = loadsOf(row, size);
    return data;
}

void AddGeneratedTechnicalData(CatalogSource& source) {
    source.techSizes.clear();
    source.techLoads.clear();
    for (const SizeRow& s : std::as_const(source.sizes)) {
        GeneratedTechnicalData data = GenerateTechnicalData(s);
        if (data.dimensions)
            source.techSizes.append(*data.dimensions);
        source.techLoads += data.loads;
    }
}

QByteArray TechSizesFileText(const QVector<TechSizeRow>& rows) {
    QString out = QString::fromLatin1(kGeneratedNote);
    out += QStringLiteral("# size\tdiameter mm\tsection mm\tstatic loaded radius mm\trolling circumference "
                          "mm\tapproved rims\n");
    for (const TechSizeRow& r : rows)
        out += QStringList{QString::number(r.size), optionalNumber(r.diameter), optionalNumber(r.section),
                           optionalNumber(r.slr),   optionalNumber(r.rolling),  r.rims}
                   .join(QLatin1Char('\t')) +
               QLatin1Char('\n');
    return out.toUtf8();
}

QByteArray TechLoadsFileText(const QVector<TechLoadRow>& rows) {
    QString out = QString::fromLatin1(kGeneratedNote);
    out += QStringLiteral("# size\tspeed km/h\tpressure bar\tload kg\tmark\n");
    for (const TechLoadRow& r : rows)
        out += QStringList{QString::number(r.size), QString::number(r.speed),
                           QStringLiteral("%1.%2")
                               .arg(r.pressureHundredths / 100)
                               .arg(r.pressureHundredths % 100, 2, 10, QLatin1Char('0')),
                           QString::number(r.load), r.mark}
                   .join(QLatin1Char('\t')) +
               QLatin1Char('\n');
    return out.toUtf8();
}

WrittenTechnicalData WriteGeneratedTechnicalData(const QString& sourceDir, bool replace) {
    const QDir dir(QFileInfo(sourceDir).absoluteFilePath());
    for (const char* base : {"techdata", "loads"}) {
        const QString csv = QLatin1String(base) + QStringLiteral(".csv");
        const QString txt = QLatin1String(base) + QStringLiteral(".txt");
        if (SourceFiles::KindOf(dir.filePath(csv)) != SourceFiles::Kind::Missing)
            throw BuildError(QStringLiteral("the source folder holds %1: remove it to write %2; nothing was "
                                            "written")
                                 .arg(csv, txt));
        const SourceFiles::Kind kind = SourceFiles::KindOf(dir.filePath(txt));
        if (kind != SourceFiles::Kind::Missing && (!replace || kind != SourceFiles::Kind::File))
            throw BuildError(
                kind == SourceFiles::Kind::File
                    ? QStringLiteral("the source folder holds %1 already: give --replace to write it anew; "
                                     "nothing was written")
                          .arg(txt)
                    : QStringLiteral("%1 %2; nothing was written")
                          .arg(txt, SourceFiles::NotARegularFile(dir.filePath(txt))));
    }
    CatalogSource source = ReadCatalogSource(dir.path());
    AddGeneratedTechnicalData(source);
    writeFile(dir.filePath(QStringLiteral("techdata.txt")), TechSizesFileText(source.techSizes));
    writeFile(dir.filePath(QStringLiteral("loads.txt")), TechLoadsFileText(source.techLoads));
    return {int(source.techSizes.size()), int(source.techLoads.size())};
}
