/*
 * Builds the statements and small values the tyre pattern detail area needs: the pattern's sizes,
 * its descriptions merged per icon group, the control names of brand logos, and its stored
 * picture. PatternSizesSql and DescriptionsSql bind the pattern key as their only value and splice
 * the filter fragments in as text. On the firebird engine, ResolvePatternPicture first tries one
 * combined statement, checked by PictureOfStoredRow. When that answer can't be trusted, or on any
 * other engine, it repeats the lookup as three separate queries. DecodePatternPicture then turns
 * the bytes into an image in the format the name's extension gives. The side picture is drawn at
 * random from the maker's folder and fitted to the panel's height by FitMakerPicture.
 */
#include "PatternDetails.h"

#include "common/Brands.h"
#include "common/Errors.h"
#include "data/uPDB.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <cmath>

// A null protector gives the empty key, which is still bound as the statement's value.
QString PatternKey(const QVariant& cnmProtector) {
    return cnmProtector.isNull() ? QString() : cnmProtector.toString();
}

// Any non-null narchive, whatever its value, selects the rows with narchive=1.
QString ArchiveMatchSql(const QVariant& narchive) {
    return narchive.isNull() ? QStringLiteral(" and narchive is null") : QStringLiteral(" and narchive=1");
}

bool IsDiscontinuedName(const QString& displayName) {
    return displayName.startsWith(QLatin1Char('*'));
}

// The filter fragments are pasted in verbatim, so each must be empty or a whole condition
// beginning with " and". The constant check1 column gives every row an unticked order cell.
SqlStatement PatternSizesSql(const QString& patternKey, const QString& widthFilterSql,
                             const QString& diameterFilterSql, const QString& archiveMatchSql) {
    const QString four = QStringLiteral("    ");
    return {
        QStringLiteral(" select     nid_size, cnm_art     ,coalesce(cLI_SI,'')||' '||      "
                       "coalesce(CPR,'')||' '||      coalesce(CTL_TT,'')||' '||      coalesce(CADD,'')||' ' "
                       "prop    ,cnm_size, cnm_size_old, cNM_ProtWidth, ndisksize, nprotwidth, 0 check1    "
                       "from p_size, p_picture   where p_size.nid_picture=p_picture.nid_picture and ") +
            QStringLiteral("p_picture.cnm_protector = ? ") + four + widthFilterSql + four +
            diameterFilterSql + four + archiveMatchSql +
            // Sizes on one rim diameter come in size id order, the same on every engine and every run.
            QStringLiteral(" order by ndisksize , nid_size "),
        {patternKey}};
}

// The inner statement becomes a derived table whose two numeric columns are cast to double
// precision. Its bound values pass through unchanged.
SqlStatement FirebirdSizesSql(const SqlStatement& patternSizesSql) {
    // The order again outside: a derived table's own order need not survive.
    return {
        QStringLiteral("select nid_size, cnm_art, prop, cnm_size, cnm_size_old, cNM_ProtWidth, "
                       "cast(ndisksize as double precision) ndisksize, cast(nprotwidth as double precision) "
                       "nprotwidth, check1 from (") +
            patternSizesSql.text + QStringLiteral(") order by ndisksize, nid_size"),
        patternSizesSql.values};
}

// Rows come ordered by category and then text, so GroupDescriptions sees each category's texts
// together. Empty and null texts are excluded by the query itself.
SqlStatement DescriptionsSql(const QString& patternKey, const QString& archiveMatchSql) {
    return {
        QStringLiteral(" select p_pictinparts.cDescr cDescr, p_picture.cDescr cDescr_alt, nid_category    "
                       "from p_picture, p_pictinparts, p_partscat    where cnm_protector = ?") +
            QStringLiteral("    ") + archiveMatchSql +
            QStringLiteral("   and p_picture.nid_picture= p_pictinparts.nid_picture ") +
            QStringLiteral("   and p_pictinparts.nid_partscat= p_partscat.nID_PartsCat ") +
            QStringLiteral("   and p_pictinparts.cDescr <> '' and p_pictinparts.cDescr is not null ") +
            QStringLiteral(" order by nid_category, p_pictinparts.cDescr"),
        {patternKey}};
}

QString SizeOrderText(const QString& maker, const QString& protector, const QString& size,
                      const QString& prop) {
    const QChar blank = QLatin1Char(' ');
    return maker + blank + protector + blank + size + blank + prop;
}

// The value always has one decimal and never a group separator. For example, 15 gives "15.0" in a
// point locale and "15,0" in a comma locale; null gives "".
QString DiameterDisplay(const QVariant& ndisksize, const QLocale& locale) {
    if (ndisksize.isNull())
        return QString();
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(ndisksize.toDouble(), 'f', 1);
}

QString PatternHeading(const QString& maker, const QString& protector) {
    // A label without a buddy shows "&" as it is, so nothing needs escaping.
    return maker + QLatin1Char(' ') + protector;
}

// The built-in map is read once, on the first call, and kept for the program's life. Use the
// two-argument overload for a catalogue's own map.
QString DescrGroupKey(int category) {
    static const QHash<int, int> builtin = CatalogProfile::Builtin().GroupOfCategory();
    return DescrGroupKey(category, builtin);
}

QString DescrGroupKey(int category, const QHash<int, int>& groupOfCategory) {
    // A category missing from the map counts as group 0 and gets no key. Group 3 gives "u3-txt".
    const int group = groupOfCategory.value(category, 0);
    return group > 0 ? QStringLiteral("u%1-txt").arg(group) : QString();
}

QVector<DescriptionGroupRow> GroupDescriptions(const QVector<DescriptionRow>& rows) {
    // The built-in map is read once here too, just as in DescrGroupKey.
    static const QHash<int, int> builtin = CatalogProfile::Builtin().GroupOfCategory();
    return GroupDescriptions(rows, builtin);
}

// Merging follows the group key, not the category, and only with the row just before. Say
// categories 1 and 2 both map to group 3 and the rows are (1,"A"), (1,"B"), (2,"C"). The result is
// one "u3-txt" row with text "A\r\n\r\nB\r\n\r\nC". If group 3 comes back after a different group,
// it starts a new row.
QVector<DescriptionGroupRow> GroupDescriptions(const QVector<DescriptionRow>& rows,
                                               const QHash<int, int>& groupOfCategory) {
    QVector<DescriptionGroupRow> out;
    QString previousKey;
    QString previousText;
    for (const DescriptionRow& row : rows) {
        const QString key = DescrGroupKey(row.category, groupOfCategory);
        if (key.isEmpty())
            continue; // no group, no icon: nothing sensible to show
        const QString text = row.text.trimmed();
        if (key != previousKey) {
            previousKey = key;
            previousText = text;
            out.append({key, text});
        } else if (text != previousText) {
            // Compared with the text just before only: A, B, A in one group shows A twice.
            previousText = text;
            out.last().text += QStringLiteral("\r\n\r\n") + text;
        }
    }
    return out;
}

QString BrandLogoName(const QVariant& nidBrand) {
    // With no catalogue brands, only the built-in brand table can name a logo.
    return BrandLogoName(nidBrand, {});
}

QString BrandLogoName(const QVariant& nidBrand, const QMap<int, CatalogBrand>& catalogBrands) {
    // A null brand becomes code 0, which never matches a catalogue brand.
    const int code = nidBrand.isNull() ? 0 : nidBrand.toInt();
    const Brand* brand = FindBrand(code);
    if (brand)
        return QLatin1String(brand->logoControl);
    // The built-in table wins. Otherwise, say code 57 is in catalogBrands: the result is
    // "imgBrand57". An unknown code gives "".
    return code != 0 && catalogBrands.contains(code) ? CatalogBrandLogoName(code) : QString();
}

QString CatalogBrandLogoName(int code) {
    return QStringLiteral("imgBrand%1").arg(code);
}

// The names follow kBrands order, one per entry.
QStringList BrandLogoNames() {
    QStringList names;
    for (const Brand& brand : kBrands)
        names << QLatin1String(brand.logoControl);
    return names;
}

SqlStatement PictureFileNameSql(const QString& patternKey) {
    return {QStringLiteral("select cnm_imgfile from p_picture  where cnm_protector = ?"), {patternKey}};
}

SqlStatement PictureCountSql(const QString& pictureName) {
    return {QStringLiteral("select count(*) from p_images where cnm_imgfile = ?"), {pictureName}};
}

SqlStatement PictureBytesSql(const QString& pictureName) {
    return {QStringLiteral("select image from p_images where cnm_imgfile = ?"), {pictureName}};
}

// The extension counts only if its dot comes after the last '/', '\\' or ':'. So "dir.v/file" and
// a name with no dot both give KeepPrevious. The match is case-sensitive: "x.JPG" gives
// KeepPrevious too.
PictureFormat PictureFormatOf(const QString& pictureName) {
    const qsizetype dot = pictureName.lastIndexOf(QLatin1Char('.'));
    const qsizetype separator =
        std::max({pictureName.lastIndexOf(QLatin1Char('/')), pictureName.lastIndexOf(QLatin1Char('\\')),
                  pictureName.lastIndexOf(QLatin1Char(':'))});
    if (dot < 0 || dot < separator)
        return PictureFormat::KeepPrevious;
    const QString ext = pictureName.mid(dot);
    if (ext == QLatin1String(".bmp"))
        return PictureFormat::Bmp;
    if (ext == QLatin1String(".gif"))
        return PictureFormat::Gif;
    if (ext == QLatin1String(".png"))
        return PictureFormat::Png;
    if (ext == QLatin1String(".jpg"))
        return PictureFormat::Jpg;
    return PictureFormat::KeepPrevious;
}

QChar PlaceholderLetter(int makerId) {
    return BuiltinPlaceholderLetter(makerId);
}

// The path is relative; callers put the program folder in front.
QString PlaceholderFile(int makerId) {
    return QStringLiteral("picture/") + BuiltinPlaceholderName(makerId);
}

QString PlaceholderFile(int makerId, const CatalogProfile& profile) {
    return profile.PlaceholderFile(makerId);
}

PatternPicture ResolvePatternPicture(TpDB& db, const QString& patternKey, int makerId) {
    // Uses the built-in placeholder rather than a catalogue profile's.
    return ResolvePatternPicture(db, patternKey, PlaceholderFile(makerId));
}

namespace {

PatternPicture PlaceholderPicture(const QString& placeholderFile) {
    PatternPicture picture;
    picture.kind = PatternPicture::Kind::Placeholder;
    picture.placeholderFile = placeholderFile;
    return picture;
}

// The stored picture of that name; its bytes only when the format is one the control shows.
PatternPicture NamedPicture(const QString& name, const QByteArray& bytes) {
    // A name whose format the control can't show keeps no bytes. Its kind, KeepPrevious, leaves
    // the previous picture in place.
    PatternPicture picture;
    picture.name = name;
    picture.format = PictureFormatOf(name);
    picture.kind = picture.format == PictureFormat::KeepPrevious ? PatternPicture::Kind::KeepPrevious
                                                                 : PatternPicture::Kind::Stored;
    if (picture.kind == PatternPicture::Kind::Stored)
        picture.bytes = bytes;
    return picture;
}

// What the engine's trim() leaves: blanks off both ends, nothing else.
QString BlanksTrimmed(const QString& text) {
    // Only ' ' is removed, whereas QString::trimmed also strips tabs, newlines and other
    // whitespace.
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

bool Named(const QString& name) {
    // "n/a" in the name column counts as no picture at all.
    return !name.isEmpty() && name != QLatin1String("n/a");
}

} // namespace

// The picture's name, whether p_images holds it and its bytes, in one statement: a seat on a slow link pays
// its round trips once instead of three times. The name's first row decides, as PictureFileNameSql's does.
SqlStatement StoredPictureSql(const QString& patternKey) {
    return {QStringLiteral(
                "select first 1 p.cnm_imgfile, (select count(*) from p_images i where i.cnm_imgfile = "
                "trim(p.cnm_imgfile)) nimages, (select first 1 i.image from p_images i where "
                "i.cnm_imgfile = trim(p.cnm_imgfile)) image from p_picture p where p.cnm_protector = ?"),
            {patternKey}};
}

// Returns nullopt when the stored name has whitespace other than blanks at its ends. For example,
// with "x.jpg\t" the engine looked up "x.jpg\t" while the client would use "x.jpg". The caller
// then redoes the lookup with separate queries. No row, no usable name or zero images give the
// placeholder.
std::optional<PatternPicture> PictureOfStoredRow(bool found, const QVariant& cnmImgfile, int nimages,
                                                 const QByteArray& image, const QString& placeholderFile) {
    if (!found)
        return PlaceholderPicture(placeholderFile);
    const QString stored = cnmImgfile.toString();
    const QString name = stored.trimmed();
    // The engine trims blanks only.
    if (BlanksTrimmed(stored) != name)
        return std::nullopt;
    if (!Named(name) || nimages <= 0)
        return PlaceholderPicture(placeholderFile);
    return NamedPicture(name, image);
}

// The combined statement runs only on firebird. A nullopt from PictureOfStoredRow falls through to
// the three-query path below, which is also the path for every other engine.
PatternPicture ResolvePatternPicture(TpDB& db, const QString& patternKey, const QString& placeholderFile) {
    if (db.Engine == QLatin1String("firebird")) {
        auto ds = db.OpenQuery(StoredPictureSql(patternKey));
        const bool found = ds && !ds->eof();
        if (const std::optional<PatternPicture> picture = PictureOfStoredRow(
                found, found ? ds->fieldByName(QStringLiteral("cnm_imgfile")) : QVariant(),
                found ? ds->fieldByName(QStringLiteral("nimages")).toInt() : 0,
                found ? ds->fieldByName(QStringLiteral("image")).toByteArray() : QByteArray(),
                placeholderFile))
            return *picture;
    }
    QString name;
    db.QueryString(PictureFileNameSql(patternKey), name);
    name = name.trimmed();
    if (!Named(name) || db.QueryInt(PictureCountSql(name)) <= 0)
        return PlaceholderPicture(placeholderFile);
    // The bytes are fetched only when the extension names a format the control can show.
    if (PictureFormatOf(name) == PictureFormat::KeepPrevious)
        return NamedPicture(name, {});
    QByteArray bytes;
    auto ds = db.OpenQuery(PictureBytesSql(name));
    if (ds && !ds->eof())
        bytes = ds->fieldByName(QStringLiteral("image")).toByteArray();
    return NamedPicture(name, bytes);
}

// Empty bytes or an unknown format give a null image without throwing.
QImage DecodePatternPicture(const QByteArray& bytes, PictureFormat format, const QString& name) {
    if (bytes.isEmpty() || format == PictureFormat::KeepPrevious)
        return QImage();
    const char* qtFormat = format == PictureFormat::Bmp   ? "BMP"
                           : format == PictureFormat::Gif ? "GIF"
                           : format == PictureFormat::Png ? "PNG"
                                                          : "JPG";
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, qtFormat);
    // Content sniffing is off, so PNG data stored under a ".jpg" name fails to read and throws
    // ECatalogError.
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull())
        throw ECatalogError(
            QStringLiteral("Cannot decode the picture %1: %2").arg(name, reader.errorString()));
    return image;
}

QString FallbackSidePicture() {
    return QStringLiteral("picture/Goodyear/DT812_02.jpg");
}

QStringList SidePictureCandidates(const QString& folder) {
    // QDir matches name filters without regard to case unless told otherwise, as the Windows search does.
    QDir dir(folder, QStringLiteral("*.jpg"), QDir::Unsorted, QDir::Files | QDir::Hidden | QDir::System);
    QStringList names = dir.entryList();
    names.removeAll(QStringLiteral("Thumbs.db"));
    return names;
}

// programDir is prefixed directly, so it must end with a separator. random must not be null. An
// empty or missing maker folder gives programDir + fallback.
QString ChooseSidePicture(const QString& programDir, const QString& maker, QRandomGenerator* random,
                          const QString& fallback) {
    const QString folder = QStringLiteral("picture/") + maker + QLatin1Char('/');
    const QStringList names = SidePictureCandidates(programDir + folder);
    if (names.isEmpty())
        return programDir + fallback;
    return programDir + folder + names.at(random->bounded(int(names.size())));
}

// The picture is scaled to the panel's height, keeping its aspect, and centred across the width.
// For example, a 400×300 picture in a 500×150 panel gets width 400·150/300 = 200 and left
// (500−200)/2 = 150, so QRect(150,0,200,150). A picture wider than the panel gets a negative left.
// A height of 0 or less gives an empty rect.
QRect FitMakerPicture(const QSize& picture, const QSize& panel) {
    if (picture.height() <= 0)
        return QRect();
    const int height = panel.height();
    // std::nearbyint rounds halves to the even neighbour in the default rounding mode.
    const int width = int(std::nearbyint(double(picture.width()) * height / picture.height()));
    // Halves round to even. For example, a 201-wide picture in a 500-wide panel gives (500−201)/2
    // = 149.5, so left is 150.
    const int left = int(std::nearbyint((panel.width() - width) / 2.0));
    return QRect(left, 0, width, height);
}
