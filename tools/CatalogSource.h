#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <stdexcept>

// The plain-text source of a catalogue. Each file is UTF-8, one record per line, fields separated by tabs;
// blank lines and lines starting with "#" are skipped; an empty field is NULL where the column allows it.
// Ids are positive whole numbers; tread widths and rim diameters are decimals with "." as decimal point.
//
//   makers.txt    id, short name
//   sections.txt  id, category
//   patterns.txt  id, maker id, name, archive (empty or 1), brand, picture file name, general description
//   sizes.txt     id, pattern id, size, old size, tread width text, rim diameter, load/speed index, ply
//   rating,
//                 TL/TT, further marking, article, section ids (comma separated)
//   links.txt     pattern id, section id, description
//
// Lines end in "\n", "\r\n" or "\r". Texts may hold no control character but the tab. A tread width is a
// decimal or whole inches with the maker's half inch ("14\"1/2").
//
// Pictures named by patterns.txt are taken from images/; picture/, buttons/ and hints.ini are copied as they
// are. Only regular files are read, no links (see SourceFiles.h).

struct MakerRow {
    int id = 0;
    QString shortName;
};
struct SectionRow {
    int id = 0;
    int category = 0;
};
struct PatternRow {
    int id = 0;
    int maker = 0;
    QString name;
    bool archive = false;
    int brand = 0;
    QString imageFile; // may be empty
    QString description;
    int sourceLine = 0; // line of patterns.txt, for messages; 0 when made up
};
struct SizeRow {
    int id = 0;
    int pattern = 0;
    QString size;
    QString sizeOld;
    QVariant protWidth;           // text or null
    QVariant diskSize;            // decimal text ("24.5") or null
    QVariant liSi, pr, tlTt, add; // text or null
    QString article;
    QVector<int> sections;
};
struct LinkRow {
    int pattern = 0;
    int section = 0;
    QVariant description; // text or null
};

// A problem that does not stop the build (a picture named but missing, a duplicate link, ...); `kind` groups
// them in the summary, `message` names the file and line where there is one.
struct BuildWarning {
    QString kind;
    QString message;
};

struct CatalogSource {
    QVector<BuildWarning> warnings;
    QVector<MakerRow> makers;
    QVector<SectionRow> sections;
    QVector<PatternRow> patterns;
    QVector<SizeRow> sizes;
    QVector<LinkRow> links;
};

// Bad source data: names the file and the line.
class BuildError : public std::runtime_error {
public:
    BuildError(const QString& file, int line, const QString& message);
    explicit BuildError(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A build ended on request (a termination signal) before the new catalogue was in place.
class BuildInterrupted : public BuildError {
public:
    BuildInterrupted()
        : BuildError(QStringLiteral("interrupted; the previous catalogue is left as it was")) {}
};

// Reports what a long step is doing: `done` of `total` rows (total 0: a step without rows).
using BuildProgress = std::function<void(const QString& phase, qint64 done, qint64 total)>;

// Reads and checks a source folder; throws BuildError. makers.txt and patterns.txt must exist and name at
// least one pattern; the other files count as empty when missing. Problems that do not stop the build are
// listed in `warnings`.
CatalogSource ReadCatalogSource(const QString& dir, const BuildProgress& progress = {});

// Refuses (BuildError with a file-level message) a source whose catalogue would list nothing: a table the
// catalogue needs is missing or empty, or no pattern meets what the pattern list asks of it.
void CheckCatalogListsPatterns(const CatalogSource& source);

// Why a picture name from patterns.txt cannot be used (it must be a plain file name, so that it stays
// inside images/), or an empty string when it can.
QString PictureNameProblem(const QString& name);

// A large made-up catalogue for benchmarks: the demo's makers and sections, `patterns` patterns,
// `sizesPerPattern` sizes each.
CatalogSource SyntheticCatalog(int patterns, int sizesPerPattern);

// nprotwidth from a tread width text: below 100 inches × 2.54 rounded to two decimals, else millimetres.
// Returns the exact decimal text ("42.93", "405.000") or an empty string when the text is no decimal with at
// most three decimals and seven whole digits.
QString TreadWidthNumber(const QString& protWidth);
