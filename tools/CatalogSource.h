#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <stdexcept>

// The plain-text source of a catalogue. Each file is UTF-8, one record per line, fields separated by tabs;
// blank lines and lines starting with "#" are skipped; an empty field is NULL where the column allows it.
//
//   makers.txt    id, short name
//   sections.txt  id, category
//   patterns.txt  id, maker id, name, archive (empty or 1), brand, picture file name, general description
//   sizes.txt     id, pattern id, size, old size, tread width text, rim diameter, load/speed index, ply
//   rating,
//                 TL/TT, further marking, article, section ids (comma separated)
//   links.txt     pattern id, section id, description
//
// Pictures named by patterns.txt are taken from images/; picture/, buttons/ and hints.ini are copied as they
// are.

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

struct CatalogSource {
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

// Reads and checks a source folder (missing files count as empty); throws BuildError.
CatalogSource ReadCatalogSource(const QString& dir);

// A large made-up catalogue for benchmarks: the demo's makers and sections, `patterns` patterns,
// `sizesPerPattern` sizes each.
CatalogSource SyntheticCatalog(int patterns, int sizesPerPattern);

// nprotwidth from a tread width text: below 100 inches × 2.54 rounded to two decimals, else millimetres.
// Returns the exact decimal text ("42.93", "405") or an empty string when the text is no number.
QString TreadWidthNumber(const QString& protWidth);
