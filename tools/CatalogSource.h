#pragma once

#include "SourceFiles.h"
#include "common/CatalogProfile.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// The source of a catalogue: a folder of text files and pictures (the dealer's guide, docs/dealer-guide.md,
// describes each file). Each table is UTF-8, one record per line, fields separated by tabs; blank lines and
// lines starting with "#" are skipped; an empty field is NULL where the column allows it. Each table may
// instead be a CSV file as a spreadsheet saves it (makers.csv for makers.txt; see ReadCsvRecords). Ids are
// positive whole numbers; tread widths and rim diameters are decimals with "." as decimal point.
//
//   makers.txt        id, short name[, slot 1-5, caption, button picture, placeholder picture]
//   applications.txt  slot 1-5, group, caption[, button picture, categories (comma separated)]  (optional)
//   brands.txt        code, name, logo picture                                                 (optional)
//   sections.txt      id, category
//   patterns.txt      id, maker id, name, archive (empty or 1), brand, picture file name, general description
//   sizes.txt         id, pattern id, size, old size, tread width text, rim diameter, load/speed index, ply
//                     rating, TL/TT, further marking, article, section ids (comma separated)
//   links.txt         pattern id, section id, description
//   techdata.txt      size id, overall diameter, section width, static loaded radius, rolling
//                     circumference (whole mm, each may be empty), approved rims                  (optional)
//   loads.txt         size id, speed km/h, inflation pressure bar, load kg, mark                  (optional)
//   dealer.ini        the dealer's texts ([dealer] and [start]; see ReadDealerIni)                (optional)
//   hints.ini         hint texts, UTF-8; the catalogue gets them in Windows-1251                  (optional)
//
// Lines end in "\n", "\r\n" or "\r". Texts may hold no control character but the tab. A tread width is a
// decimal or whole inches with the maker's half inch ("14\"1/2").
//
// Pictures named by patterns.txt, makers.txt, applications.txt and brands.txt are taken from images/ and
// stored in the database; picture/ and buttons/ are copied as they are. Only regular files are read, no
// links (see SourceFiles.h).

struct MakerRow {
    int id = 0;
    QString shortName;
    int slot = 0;        // 1..5: the maker's button on the filter bar; 0: none
    QString caption;     // the button's caption (the short name when left empty)
    QString picture;     // the button's picture in images/, or empty (the program draws one)
    QString placeholder; // relative to picture/; empty: the built-in name (no_pic_T.jpg ...)
    int sourceLine = 0;
};
struct ApplicationRow {
    int slot = 0;  // 1..5
    int group = 0; // names the description icon buttons/u<group>-txt.png
    QString caption;
    QString picture;         // in images/, or empty
    QVector<int> categories; // the categories the button shows; by default the group number alone
    int sourceLine = 0;
};
struct BrandRow {
    int code = 0;
    QString name;
    QString logo; // in images/
    int sourceLine = 0;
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

// The plausible ranges techdata.txt and loads.txt are held to (millimetres, km/h, hundredths of a bar, kg):
// wide enough for a garden tractor's tyre and a mining giant's, narrow enough to catch inches, centimetres or
// kPa written where millimetres or bar belong.
struct TechRange {
    int minimum, maximum;
};
inline constexpr TechRange kTechDiameter{200, 5000}, kTechSection{50, 2000}, kTechSlr{80, 2500},
    kTechRolling{600, 16000}, kTechSpeed{1, 200}, kTechPressure{20, 1200}, kTechLoad{10, 150000};

// The technical data of one size (techdata.txt): millimetres, each unknown when empty.
struct TechSizeRow {
    int size = 0;
    std::optional<int> diameter; // overall diameter
    std::optional<int> section;  // section width
    std::optional<int> slr;      // static loaded radius
    std::optional<int> rolling;  // rolling circumference
    QString rims;                // approved rims as written ("W15L, DW15L"); may be empty
    int sourceLine = 0;
    bool operator==(const TechSizeRow&) const = default;
};
// One load of a size (loads.txt): the load at a speed and an inflation pressure.
struct TechLoadRow {
    int size = 0;
    int speed = 0;              // km/h
    int pressureHundredths = 0; // bar × 100: exact, as the NUMERIC(5,2) column holds it
    int load = 0;               // kg
    QString mark;               // "CFO", "IF", "dual", ...; may be empty
    int sourceLine = 0;
    bool operator==(const TechLoadRow&) const = default;
};

// A problem that does not stop the build (a picture named but missing, a duplicate link, ...); `kind` groups
// them in the summary, `message` names the file and line where there is one.
struct BuildWarning {
    QString kind;
    QString message;
};

// Sizes made on demand with their technical data, for a made-up catalogue too large to hold in memory: every
// call of forEach makes them again, in the same order with the same values. The technical rows it passes
// belong to the size it passes with them (their own size field is not set).
using GeneratedSizeVisitor =
    std::function<void(const SizeRow&, const TechSizeRow* dimensions, const QVector<TechLoadRow>& loads)>;
struct GeneratedSizes {
    qint64 sizes = 0, techSizes = 0, techLoads = 0;
    std::function<void(const GeneratedSizeVisitor&)> forEach;
};

struct CatalogSource {
    QVector<BuildWarning> warnings;
    QVector<MakerRow> makers;
    QVector<SectionRow> sections;
    QVector<PatternRow> patterns;
    QVector<SizeRow> sizes;
    QVector<LinkRow> links;
    QVector<ApplicationRow> applications; // empty: the built-in application buttons
    QVector<BrandRow> brands;
    QMap<QString, QString> dealer;               // by key (DealerKeys()); empty: the built-in dealer
    QMap<QString, int> dealerLines;              // the line of dealer.ini each key stands on
    std::optional<SourceFiles::FileBytes> hints; // hints.ini as the catalogue gets it (Windows-1251)
    QVector<TechSizeRow> techSizes;              // at most one a size
    QVector<TechLoadRow> techLoads;              // in the order of the file
    // Set: the sizes and their technical data come from it, and sizes, techSizes and techLoads stay empty.
    std::shared_ptr<const GeneratedSizes> generatedSizes;
    // The file each table was read from ("patterns.txt" or "patterns.csv"), for messages.
    QString makersFile = QStringLiteral("makers.txt");
    QString sectionsFile = QStringLiteral("sections.txt");
    QString patternsFile = QStringLiteral("patterns.txt");
    QString sizesFile = QStringLiteral("sizes.txt");
    QString linksFile = QStringLiteral("links.txt");
    QString applicationsFile = QStringLiteral("applications.txt");
    QString techSizesFile = QStringLiteral("techdata.txt");
    QString techLoadsFile = QStringLiteral("loads.txt");

    // True when makers.txt gives any maker a slot: the filter bar's makers are then the source's.
    bool DeclaresMakerSlots() const;
    // The filter bars the catalogue will show: the source's, or the built-in ones (pictures not loaded).
    std::array<FilterSlot, 5> MakerSlots() const;
    std::array<FilterSlot, 5> ApplicationSlots() const;
};

// How the tables are read.
struct SourceOptions {
    // The encoding of CSV files: UTF-8 (with or without BOM) unless "windows-1251" is given.
    QByteArray csvEncoding = QByteArrayLiteral("utf-8");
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
CatalogSource ReadCatalogSource(const QString& dir, const BuildProgress& progress = {},
                                const SourceOptions& options = {});

// The records of a CSV file as a spreadsheet saves it, by the line each starts on: fields separated by ";"
// when the first record holds a ";" outside quotes, else by ","; a field in double quotes may hold the
// separator, line breaks and doubled quotes. text is the decoded file. separator receives the one used.
struct CsvRecord {
    int line = 0;
    QStringList fields;
};
QVector<CsvRecord> ReadCsvRecords(const QString& text, QChar* separator = nullptr);

// The dealer's texts from dealer.ini (UTF-8): sections [dealer] and [start], "key=value" lines (the value is
// everything after the first "=", blanks trimmed; "=!" starts a new line, as in hints.ini), ";" or "#"
// comments. Throws BuildError naming dealer.ini and the line for an unknown section or key, a key given
// twice, a missing name or e-mail, an e-mail the order form could not use, and texts too long or outside
// Windows-1251.
QMap<QString, QString> ReadDealerIni(const QByteArray& bytes, QMap<QString, int>* lines = nullptr);

// hints.ini as the dealer writes it (UTF-8, with or without BOM) turned into the Windows-1251 file the
// program reads; every line keeps its line end. Throws BuildError naming hints.ini and the line of a text
// Windows-1251 cannot hold or of a control character other than the tab (a NUL), in either encoding. A file
// that is no UTF-8 is taken as Windows-1251 already, as earlier catalogues wrote it, and kept as it is with a
// warning.
QByteArray HintsForCatalog(const QByteArray& bytes, QVector<BuildWarning>& warnings);

// The pictures the program loads from the catalogue folder that the source must bring (or --draw-artwork
// draw): each maker's placeholder, the group icons of the source's application buttons and the dealer's
// fallback side picture. A missing one is refused (BuildError with file:line), or only warned about where
// catalogues of the built-in bars went without it.
QVector<BuildWarning> CheckFolderPictures(const CatalogSource& source, const QString& dir, bool drawArtwork);

// Refuses (BuildError with a file-level message) a source whose catalogue would list nothing: a table the
// catalogue needs is missing or empty, or no pattern meets what the pattern list asks of it.
void CheckCatalogListsPatterns(const CatalogSource& source);

// Why a picture name from patterns.txt cannot be used (it must be a plain file name, so that it stays
// inside images/), or an empty string when it can.
QString PictureNameProblem(const QString& name);

// A large made-up catalogue for benchmarks: the demo's makers and sections, `patterns` patterns,
// `sizesPerPattern` sizes each, with the technical data GenerateTechnicalData makes for every size.
CatalogSource SyntheticCatalog(int patterns, int sizesPerPattern);
// The same catalogue with its sizes and technical data made while the builder stores them (generatedSizes):
// the memory of a build then does not grow with the number of sizes.
CatalogSource StreamedSyntheticCatalog(int patterns, int sizesPerPattern);

// nprotwidth from a tread width text as the builder binds it: the number of TreadWidthHundredths, the rule
// the catalogue's width filter looks for, as exact decimal text ("42.93", "405.000"); an empty string when
// the text is no decimal with at most three decimals and seven whole digits.
QString TreadWidthNumber(const QString& protWidth);
