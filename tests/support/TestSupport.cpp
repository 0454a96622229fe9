/*
 * Builds the fixture catalogues that tests run on and reads and writes the files around them. Rows
 * turns readable "|"-separated lines into the tab-separated lines the source files hold, and
 * SmallCatalogSource and TechnicalCatalogSource give ready sets of such files. BuildFixture writes
 * a set to disk and runs the catalogue builder on it. OpenCatalog then connects to the result, so
 * it takes the folder that BuildFixture returned.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TestSupport {

// A missing file, an unreadable file and an empty file all give an empty array, so callers cannot
// tell them apart.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // On failure these macros return only from this helper, not from the calling test function,
    // which goes on running with the failure recorded.
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray Rows(std::initializer_list<const char*> lines) {
    QByteArray out;
    for (const char* l : lines) {
        QByteArray line(l);
        // Every "|" becomes a tab, so a field can never hold a literal "|". Each line gets its own
        // newline: Rows({"1|x", "2||y"}) gives "1\tx\n2\t\ty\n", where the second line has an
        // empty middle field.
        line.replace('|', '\t');
        out += line + '\n';
    }
    return out;
}

void WriteFiles(const QString& dir, const QMap<QString, QByteArray>& files) {
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = QDir(dir).filePath(it.key());
        // Parent folders are made for each file, so names such as "images/a.jpg" land in their
        // subfolder.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // A short write counts as failure, and qFatal ends the whole process, not only the running
        // test.
        if (!f.open(QIODevice::WriteOnly) || f.write(it.value()) != it.value().size())
            qFatal("cannot write fixture file %s", qPrintable(path));
    }
    // The folder is made even when files is empty.
    QDir().mkpath(dir);
}

QString BuildFixture(const QString& dir, const QMap<QString, QByteArray>& files,
                     const BuildOptions& options) {
    const QString source = QDir(dir).filePath(QStringLiteral("source"));
    const QString catalog = QDir(dir).filePath(QStringLiteral("catalog"));
    // The sources go to dir/source and the catalogue to dir/catalog, two sibling folders under the
    // caller's dir.
    WriteFiles(source, files);
    try {
        BuildCatalog(ReadCatalogSource(source), source, catalog, options);
    } catch (const BuildError& e) {
        // The builder's message is logged before the rethrow, so it shows in the test output even
        // when the exception ends the test.
        qWarning("fixture build failed: %s", qPrintable(e.message()));
        throw;
    }
    // The trailing "/" matters because OpenCatalog joins the database file name to this folder by
    // plain concatenation.
    return catalog + QLatin1Char('/');
}

QMap<QString, QByteArray> SmallCatalogSource() {
    QMap<QString, QByteArray> f;
    f[QStringLiteral("makers.txt")] =
        Rows({"2|Trelleborg", "3|Goodyear", "4|Michelin", "5|Belshina", "6|Nokian"});
    f[QStringLiteral("sections.txt")] = Rows({"1|1", "2|11", "3|3", "4|12", "5|4", "6|6"});
    f[QStringLiteral("patterns.txt")] = Rows({
        "1|2|TM900 High Power||2|tm900.jpg|Радиальная шина", "2|3|Optitrac DT812||9|dt812.png|",
        "3|4|XM108|1|0||Снята с производства", "4|6|Nokian's TRI 2||0|tri2.gif|", "5|5|Бел-89||0||",
        "6|2|Orphan||0||", // no sizes: never listed
        "7|3|Lonely||0||", // sizes but no section link: never listed
        "8|4|Twin||0||",   // the same name under two makers
        "9|6|Twin||0||",
        "10|2|Unused||0||", // linked only to category 6, which no button selects
    });
    f[QStringLiteral("sizes.txt")] = Rows({
        "1|1|600/65R28|600/65-28|600|28|154D||TL||A1|1",
        "2|1|16.9R28|16.9-28|16.9|28||12PR|TT||A2|1",
        "3|2|405/70R24|405/70-24|405|24.5|152A8||TL||A3|1",
        "4|3|10.0/80-15.3|10.0/80-15.3|10.0|15.3||10PR|TT||A4|1",
        "5|4|315/80R22.5|315/80-22.5|315|22.5|156L|||M+S|A5|2",
        "6|5|29.5R25|29.5-25|29.5|25|||TL||A6|4",
        "7|7|12.4R24|12.4-24|12.4|24|||||A7|3",
        "8|8|11.5/80-15.3|11.5-15.3|11.5|15.3|||||A8|1",
        "9|9|11.50-15.3|11.50-15.3|11.50|15.3|||||A9|1",
        "10|10|100/50-10|100/50-10|100|10|||||A10|6",
    });
    f[QStringLiteral("links.txt")] = Rows({
        "1|1|Тяговая шина для тракторов",
        "1|3|Для лесных работ",
        "2|1|Сельскохозяйственная шина",
        "3|1|Старая шина",
        "4|2|Грузовая шина",
        "5|4|Карьерная шина",
        "8|1|",
        "9|1|",
        "10|6|Never shown",
    });
    return f;
}

QMap<QString, QByteArray> TechnicalCatalogSource() {
    // Starts from the small catalogue, so both share makers, patterns and sizes 1 to 10; this one
    // only adds sizes and two more files.
    QMap<QString, QByteArray> files = SmallCatalogSource();
    // The rows are appended after the ten existing sizes, so the new ids continue at 11.
    files[QStringLiteral("sizes.txt")] += Rows({
        "11|2|600/65R28|600/65-28|600|28|||||B11|1", // Optitrac DT812: 1560 x 610, in tolerance
        "12|4|620/60R28|620/60-28|620|28|||||B12|2", // Nokian's TRI 2: 1572 x 625, in tolerance
        "13|3|600/65R28|600/65-28|600|28|||||B13|1", // XM108, discontinued: 1545 x 598, nearest
        "14|5|650/65R28|650/65-28|650|28|||||B14|4", // Бел-89: 1590 x 650, both out
        "15|8|580/70R28|580/70-28|580|28|||||B15|1", // Michelin Twin: 1555 x 560, width out
        "16|9|600/65R30|600/65-30|600|30|||||B16|1", // Nokian Twin: 1552 x 600, other rim
    });
    // Each row starts with a size id; size 1 is the 1550 x 600 mm size that the other sizes are
    // measured against.
    files[QStringLiteral("techdata.txt")] = Rows({
        "1|1550|600|710|4700|DW20A",
        "2|1530|430|||",
        "11|1560|610|||",
        "12|1572|625|||",
        "13|1545|598|||",
        "14|1590|650|||",
        "15|1555|560|||",
        "16|1552|600|||",
    });
    // Also keyed by size id; size 1 has three rows, one of them with a fifth field.
    files[QStringLiteral("loads.txt")] = Rows({
        "1|40|1.6|3750|",
        "1|40|1.0|3000|",
        "1|10|1.6|5600|CFO",
        "11|40|1.6|3900|",
        "12|50|1.6|4200|",
        "5|80|8.5|4000|",
    });
    return files;
}

std::unique_ptr<TpDB> OpenCatalog(const QString& catalog) {
    // The caller owns the returned object; the database file name is appended to the
    // "/"-terminated catalogue folder.
    auto db = std::make_unique<TpDB>();
    db->Engine = QStringLiteral("firebird");
    db->Database = catalog + QStringLiteral("KALVERO.FDB");
    db->UserName = QStringLiteral("sysdba");
    db->Connect(true);
    return db;
}

} // namespace TestSupport
