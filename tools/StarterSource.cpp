/*
 * Writes a starter source folder: a sample dealer with three makers, their patterns, sizes,
 * sections, buttons and hints as UTF-8 text files, plus pictures drawn by Artwork, laid out the
 * way the builder reads a source. WriteStarterSource refuses a path that holds anything, then
 * writes every text through writeText and every picture through writePicture, both ending in
 * write, which creates the missing parent folders. The text tables and the picture lists below
 * must name the same files: the button and placeholder names in kMakers, the pictures in kPatterns
 * and the logo in kBrands are exactly the files that the later writePicture calls produce.
 */
#include "StarterSource.h"

#include "Artwork.h"
#include "CatalogSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// mkpath on the file's own folder creates nested folders such as picture/<folder>/ on first use.
// WriteOnly truncates an existing file, and a short write counts as a failure.
void write(const QString& dir, const QString& name, const QByteArray& bytes) {
    const QString path = QDir(dir).filePath(name);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw BuildError(QStringLiteral("cannot create the folder of \"%1\"").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw BuildError(QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString()));
}

void writeText(const QString& dir, const QString& name, const QString& text) {
    write(dir, name, text.toUtf8());
}

// The name, with its .jpg or .png ending, goes to Artwork::Encode together with the image.
void writePicture(const QString& dir, const QString& name, const QImage& image) {
    write(dir, name, Artwork::Encode(image, name));
}

// Two INI sections: [dealer] with the required name and order address plus the banner texts, and
// [start] with the order instruction and one blurb and link per maker slot. "=!" marks a line
// break inside a value.
const char* const kDealer =
    R"(; The dealer behind the catalogue: UTF-8 text, "key=value" lines in two sections.
; Lines starting with ";" are comments. "=!" inside a text starts a new line.
; Every text must fit Windows-1251 (Russian, English and the usual punctuation do).
; docs/dealer-guide.md lists every key.

[dealer]
; Required: the dealer's name (window title, banner, start page) and the address orders go to.
name=Полевик-Сервис
email=zakaz@polevik-servis.ru
address=Россия, 350000, г. Краснодар, ул. Тракторная, д. 5
phones=тел.: (861) 200-10-20
web=www.polevik-servis.ru
; The line under the sizes table.
consultation=Консультации по подбору шин: (861) 200-10-20
; The edition shown in the banner and at the foot of printed sheets. title= and banner= may be given
; too; left out, they are "<name> - <edition>" and "\"<NAME>\" <edition>".
edition=Каталог шин 2025
; The side picture of a maker that has no folder of its own under picture/.
fallback_picture=common/field.jpg

[start]
; The start page: how to order, then one cell per maker slot (blurb and the host of its page).
instruction=Выберите производителя и область применения.=!Отметьте нужные размеры галочкой.=!Нажмите "Заказ", чтобы отправить заказ в «Полевик-Сервис».
blurb1=«Полевик-Сервис» — официальный дилер шин Polevik для тракторов и комбайнов.
link1=polevik.polevik-servis.ru
blurb2=Погрузчики и телескопические машины: шины Rusich со склада в Краснодаре.
link2=rusich.polevik-servis.ru
blurb3=Шины Taiga для лесной и коммунальной техники под заказ.
link3=taiga.polevik-servis.ru
)";

// The short name column doubles as the folder of the side pictures, which the makers array below
// fills; slot 1 to 5 picks the maker's button.
const char* const kMakers = R"(# The makers. Tab-separated columns:
#   id  short name  slot (1-5: the maker's button)  caption  button picture (in images/)  placeholder (in picture/)
# The short name is also the folder of the maker's side pictures: picture/<short name>/*.jpg.
# The placeholder is shown for a pattern without a picture of its own.
1	Polevik	1	Polevik	maker-polevik.png	no_pic_polevik.jpg
2	Rusich	2	Rusich	maker-rusich.png	no_pic_rusich.jpg
3	Taiga	3	Taiga	maker-taiga.png	no_pic_taiga.jpg
)";

// Groups 1 and 2 match buttons/u1-txt.png and buttons/u2-txt.png written at the end; button 2
// lists categories 2 and 3 of sections.txt.
const char* const kApplications = R"(# The application buttons. Tab-separated columns:
#   slot (1-5)  group  caption  button picture (in images/)  categories (comma separated)
# The group names the icon beside the descriptions: buttons/u<group>-txt.png.
# Categories are those of sections.txt; left empty, the button shows the category equal to its group.
1	1	Сельхоз	app-agro.png	1
2	2	Погрузчики	app-loader.png	2,3
)";

// Code 11 is the brand that pattern 1 of kPatterns carries; its logo file is drawn by BrandLogo
// below.
const char* const kBrands = R"(# Brands with a logo over the pattern picture. Tab-separated columns:
#   code (as in patterns.txt)  name  logo picture (in images/)
# Codes 2-5 and 7-10 have built-in logos; list them here only to replace the picture.
11	Polevik Pro	logo-polevik-pro.png
)";

// Each section's category equals its id, so application button 1 shows section 1 and button 2
// shows sections 2 and 3.
const char* const kSections = R"(# Sections of the catalogue. Tab-separated columns:
#   id  category (an application button shows it)
1	1
2	2
3	3
)";

// An empty archive column keeps a pattern current; pattern 4 has 1 there and counts as
// discontinued. Brand 0 means no logo.
const char* const kPatterns = R"(# Tread patterns. Tab-separated columns:
#   id  maker id  name  archive (empty, or 1 when discontinued)  brand (0: none)  picture (in images/)  description
1	1	PL-210		11	pl210.jpg	Ведущая шина для тракторов: глубокий грунтозацеп, самоочистка.
2	1	PL-105		0	pl105.jpg	Шина для прицепов и сельхозмашин.
3	2	RS Loader		0	rsloader.png	Шина для фронтальных и телескопических погрузчиков.
4	3	Taiga Forest	1	0	taiga-forest.jpg	Лесная шина прежних лет.
)";

// Tread width 420 is read as millimetres because it is 100 or more, while 11.5 and 17.5 are
// inches. The last column places each size in sections 1 to 3.
const char* const kSizes = R"(# Sizes. Tab-separated columns:
#   id  pattern id  size  old size  tread width  rim diameter  load/speed index  ply rating  TL/TT  marking
#   article  sections (comma separated)
# Tread width: millimetres from 100 up, inches below ("16.9"); rim diameter in inches ("28", "22.5").
1	1	420/85R28	16.9R28	420	28	139A8		TL		PL210-28	1
2	1	460/85R38	18.4R38	460	38	149A8		TL		PL210-38	1
3	2	11.5/80-15.3	11.5/80-15.3	11.5	15.3		12PR	TT		PL105-15	1
4	3	405/70R24	405/70-24	405	24	152A8		TL		RSL-24	2
5	3	17.5R25	17.5-25	17.5	25			TL		RSL-25	3
6	4	700/50-26.5	700/50-26.5	700	26.5		16PR	TL		TF-26	3
)";

// Each pattern sits in one section; the discontinued pattern 4 is kept in section 3 with its own
// description there.
const char* const kLinks =
    R"(# Which pattern belongs to which section, with the pattern's description there. Tab-separated columns:
#   pattern id  section id  description
1	1	Высокая тяга на влажной почве, бережное отношение к полю.
2	1	Прочный каркас для тяжёлых прицепов.
3	2	Устойчивость при подъёме груза, стойкость к порезам.
4	3	Сохраняется в каталоге для подбора замены.
)";

// Keys are the window's control names. The file is kept in UTF-8 here, and the builder converts it
// to Windows-1251.
const char* const kHints =
    R"(; Hint texts of the catalogue window, UTF-8. A key is a control's name; "=!" starts a new line;
; "*" means no hint. The builder writes them in Windows-1251, the encoding the program reads.
[main]
ToolButton10=Шины Polevik=!Нажмите, чтобы скрыть или показать
ToolButton12=Шины Rusich=!Нажмите, чтобы скрыть или показать
ToolButton13=Шины Taiga=!Нажмите, чтобы скрыть или показать
ToolButton16=Шины для сельскохозяйственной техники
ToolButton17=Шины для погрузчиков
ToolButton21=Оформить=!заказ
)";

} // namespace

void WriteStarterSource(const QString& dir) {
    // Refuses a file, and a folder with any entry, hidden ones included; a missing path or an
    // empty folder is accepted, and write creates the folder.
    const QFileInfo info(dir);
    if (info.exists() &&
        (!info.isDir() ||
         !QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty()))
        throw BuildError(QStringLiteral("\"%1\" exists and is not an empty folder: name a new folder for the "
                                        "starter source")
                             .arg(QDir::toNativeSeparators(dir)));
    // Texts come first, then pictures; a failure partway leaves the files already written in
    // place.
    writeText(dir, QStringLiteral("dealer.ini"), QString::fromUtf8(kDealer));
    writeText(dir, QStringLiteral("makers.txt"), QString::fromUtf8(kMakers));
    writeText(dir, QStringLiteral("applications.txt"), QString::fromUtf8(kApplications));
    writeText(dir, QStringLiteral("brands.txt"), QString::fromUtf8(kBrands));
    writeText(dir, QStringLiteral("sections.txt"), QString::fromUtf8(kSections));
    writeText(dir, QStringLiteral("patterns.txt"), QString::fromUtf8(kPatterns));
    writeText(dir, QStringLiteral("sizes.txt"), QString::fromUtf8(kSizes));
    writeText(dir, QStringLiteral("links.txt"), QString::fromUtf8(kLinks));
    writeText(dir, QStringLiteral("hints.ini"), QString::fromUtf8(kHints));

    // Mirrors the rows of kMakers; name and folder hold the same text here but fill separate
    // columns there.
    const struct {
        const char* name;
        const char* folder;
        const char* placeholder;
        const char* button;
    } makers[] = {{"Polevik", "Polevik", "no_pic_polevik.jpg", "maker-polevik.png"},
                  {"Rusich", "Rusich", "no_pic_rusich.jpg", "maker-rusich.png"},
                  {"Taiga", "Taiga", "no_pic_taiga.jpg", "maker-taiga.png"}};
    for (const auto& m : makers) {
        const QString name = QLatin1String(m.name);
        writePicture(dir, QStringLiteral("images/") + QLatin1String(m.button), Artwork::MakerButton(name));
        writePicture(dir, QStringLiteral("picture/") + QLatin1String(m.placeholder),
                     Artwork::Placeholder(name.at(0), name));
        // Two side pictures per maker, picture/<folder>/<folder>_1.jpg and _2.jpg, drawn with
        // indices 0 and 1.
        for (int i = 0; i < 2; ++i)
            writePicture(dir, QStringLiteral("picture/%1/%1_%2.jpg").arg(QLatin1String(m.folder)).arg(i + 1),
                         Artwork::MakerPicture(name, i));
    }
    // The file named by fallback_picture in dealer.ini, drawn with index 3.
    writePicture(dir, QStringLiteral("picture/common/field.jpg"),
                 Artwork::MakerPicture(QStringLiteral("Polevik"), 3));
    const struct {
        const char* file;
        const char* pattern;
        const char* maker;
    } patterns[] = {{"pl210.jpg", "PL-210", "Polevik"},
                    {"pl105.jpg", "PL-105", "Polevik"},
                    {"rsloader.png", "RS Loader", "Rusich"},
                    {"taiga-forest.jpg", "Taiga Forest", "Taiga"}};
    // Written into images/ under the names given in the picture column of kPatterns.
    for (const auto& p : patterns)
        writePicture(dir, QStringLiteral("images/") + QLatin1String(p.file),
                     Artwork::TreadPicture(QLatin1String(p.pattern), QLatin1String(p.maker)));
    // The application buttons get the group icons scaled to 60×60, while buttons/u<group>-txt.png
    // below keep the icon at the size GroupIcon returns.
    writePicture(dir, QStringLiteral("images/app-agro.png"), Artwork::GroupIcon(1).scaled(60, 60));
    writePicture(dir, QStringLiteral("images/app-loader.png"), Artwork::GroupIcon(2).scaled(60, 60));
    writePicture(dir, QStringLiteral("images/logo-polevik-pro.png"),
                 Artwork::BrandLogo(QStringLiteral("Polevik Pro")));
    writePicture(dir, QStringLiteral("buttons/u1-txt.png"), Artwork::GroupIcon(1));
    writePicture(dir, QStringLiteral("buttons/u2-txt.png"), Artwork::GroupIcon(2));
}
