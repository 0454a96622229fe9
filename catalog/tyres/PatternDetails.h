#pragma once

#include <QByteArray>
#include <QImage>
#include <QLocale>
#include <QRandomGenerator>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

#include "common/CatalogProfile.h"
#include "data/SqlStatement.h"

class TpDB;

// ---- Keys and statements of the pattern details
// -------------------------------------------------------------

// The pattern key: cnm_protector as stored (null gives ""), bound as the pattern's statements' value.
QString PatternKey(const QVariant& cnmProtector);
// " and narchive is null" for a null narchive, otherwise " and narchive=1".
QString ArchiveMatchSql(const QVariant& narchive);
// The display name (cnm_protector0) marks a discontinued pattern with a leading "*"; "" is not discontinued.
bool IsDiscontinuedName(const QString& displayName);

// Sizes of the pattern (columns nid_size, cnm_art, prop, cnm_size, cnm_size_old, cNM_ProtWidth, ndisksize,
// nprotwidth, check1), limited by the width and diameter clauses of the pattern list's filter, by ascending
// rim diameter and then size id, the same on every engine and every run. The name is matched on the size's
// own picture row, so the engine reads one pattern's sizes through the name index instead of every size.
SqlStatement PatternSizesSql(const QString& patternKey, const QString& widthFilterSql,
                             const QString& diameterFilterSql, const QString& archiveMatchSql);
// The sizes statement for Firebird: the same rows and columns, the scaled ones (ndisksize, nprotwidth) as
// double precision, which is what the driver makes of them anyway. QIBASE runs a statement of its own for
// every scaled column it describes: two round trips each for a seat on a slow link.
SqlStatement FirebirdSizesSql(const SqlStatement& patternSizesSql);
// Descriptions of the pattern (columns cDescr, cDescr_alt, nid_category), by category id and text.
SqlStatement DescriptionsSql(const QString& patternKey, const QString& archiveMatchSql);

// Hidden order text of a sizes row: maker, pattern name as stored, size and prop untrimmed, one blank
// between.
QString SizeOrderText(const QString& maker, const QString& protector, const QString& size,
                      const QString& prop);
// Rim diameter cell: the number with one decimal and the locale's separator ("24,0"); "" for null.
QString DiameterDisplay(const QVariant& ndisksize, const QLocale& locale = QLocale());
// Heading of the picture panel: maker, a blank, pattern name, every "&" shown as it stands.
QString PatternHeading(const QString& maker, const QString& protector);

// ---- Description grouping
// ----------------------------------------------------------------------------------

// "u1-txt" .. "u5-txt" for the category's application group; "" for a category outside every group.
// The key also names the group icon "buttons/" + key + ".png". The groups are the built-in ones, or those
// of a catalogue's application buttons (CatalogProfile::GroupOfCategory).
QString DescrGroupKey(int category);
QString DescrGroupKey(int category, const QHash<int, int>& groupOfCategory);

struct DescriptionRow {
    int category = 0;
    QString text; // p_pictinparts.cDescr
};
struct DescriptionGroupRow {
    QString key;  // DescrGroupKey
    QString text; // the group's texts, trimmed, separated by "\r\n\r\n"
};
// Rows in result order. A row whose group differs from the previous row's starts a new grid row; within a
// group, a text equal to the one just before it is left out, any other text is appended after an empty line.
// The result is ordered by category, not by group, so one group can give several grid rows (1, 3, 5 -> u1,
// u4, u1). Rows of a category without a group are left out.
QVector<DescriptionGroupRow> GroupDescriptions(const QVector<DescriptionRow>& rows);
QVector<DescriptionGroupRow> GroupDescriptions(const QVector<DescriptionRow>& rows,
                                               const QHash<int, int>& groupOfCategory);

// ---- Brand logo
// ---------------------------------------------------------------------------------------------

// objectName of the logo shown for nid_brand ("imgFulda", "imgSAVA", "imgMasterSolid", "imgRota", "imgElite",
// "imgOrca", "imgDunlop", "imgMaximo"), or "" for no logo (null counts as 0). A brand the catalogue brings
// a logo for shows it in the built-in control of its code, or in "imgBrand<code>" for a code of its own.
QString BrandLogoName(const QVariant& nidBrand);
QString BrandLogoName(const QVariant& nidBrand, const QMap<int, CatalogBrand>& catalogBrands);
// The control of a brand code the built-in table lacks.
QString CatalogBrandLogoName(int code);
// All eight, for hiding them before one is shown.
QStringList BrandLogoNames();

// ---- Pattern picture
// ----------------------------------------------------------------------------------------

// The picture's name of the pattern (TpDB::QueryString; "n/a" without a row).
SqlStatement PictureFileNameSql(const QString& patternKey);
// Row count of p_images for the picture name.
SqlStatement PictureCountSql(const QString& pictureName);
// The picture's bytes (column "image").
SqlStatement PictureBytesSql(const QString& pictureName);

// Formats by the exact, lower-case extension of the picture name; anything else keeps the previous picture.
enum class PictureFormat { KeepPrevious, Bmp, Gif, Png, Jpg };
PictureFormat PictureFormatOf(const QString& pictureName);

// Placeholder letter by maker id: 2 T, 3 G, 4 M, 5 B (Belshina), 6 N (Nokian), any other T.
QChar PlaceholderLetter(int makerId);
// "picture/no_pic_" + letter + ".jpg", relative to the program folder; with a profile, the maker's own
// placeholder where its slot names one.
QString PlaceholderFile(int makerId);
QString PlaceholderFile(int makerId, const CatalogProfile& profile);

// What the pattern picture control shows.
struct PatternPicture {
    enum class Kind { Placeholder, Stored, KeepPrevious } kind = Kind::Placeholder;
    QString placeholderFile; // Placeholder: relative to the program folder
    QString name;            // Stored / KeepPrevious: the picture name
    PictureFormat format = PictureFormat::KeepPrevious;
    QByteArray bytes; // Stored: the picture file's bytes (empty for a null value)
};
// Resolves the picture of a pattern: no name, "n/a", or no p_images row -> the maker's placeholder; a stored
// picture with an unhandled extension -> KeepPrevious. Database errors are thrown.
PatternPicture ResolvePatternPicture(TpDB& db, const QString& patternKey, int makerId);
// The same with the placeholder file given (relative to the program folder).
PatternPicture ResolvePatternPicture(TpDB& db, const QString& patternKey, const QString& placeholderFile);
// Firebird: the picture's name (cnm_imgfile), how many p_images rows hold it (nimages) and their first one's
// bytes (image), for the first p_picture row of the pattern, in one statement.
SqlStatement StoredPictureSql(const QString& patternKey);
// The picture from that statement's row (found: the pattern has a p_picture row); nothing when the name has
// white space other than blanks at an end, which the engine's trim() leaves and the three statements would
// not: ResolvePatternPicture's long way then answers.
std::optional<PatternPicture> PictureOfStoredRow(bool found, const QVariant& cnmImgfile, int nimages,
                                                 const QByteArray& image, const QString& placeholderFile);
// Decodes stored bytes in the given format. Empty bytes give a null (empty) image; bytes that do not decode
// throw ECatalogError naming the picture.
QImage DecodePatternPicture(const QByteArray& bytes, PictureFormat format, const QString& name);

// ---- Side picture
// -------------------------------------------------------------------------------------------

// Used when a maker has no side picture.
QString FallbackSidePicture(); // "picture/Goodyear/DT812_02.jpg"
// File names in folder matching "*.jpg" as Windows matches it: without regard to letter case, so "A.JPG"
// counts too; "Thumbs.db" is never offered. Files only, hidden and system ones included, in directory order.
QStringList SidePictureCandidates(const QString& folder);
// Absolute path of a side picture for the maker: one of programDir + "picture/" + maker + "/" candidates,
// chosen uniformly at random, or programDir + fallback when there is none.
QString ChooseSidePicture(const QString& programDir, const QString& maker,
                          QRandomGenerator* random = QRandomGenerator::global(),
                          const QString& fallback = FallbackSidePicture());

// Geometry of the side picture in its panel: full panel height, proportions kept, centred across (left may be
// negative); both values rounded half to even. An invalid rect when the picture has no height.
QRect FitMakerPicture(const QSize& picture, const QSize& panel);
