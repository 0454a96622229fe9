/*
 * Runs the KalveroCatalogBuilder program as a child process and judges it only from outside: its
 * exit code, its stdout and stderr, and the files it leaves on disk. Helpers write source folders
 * (a good one, a changed one, and copies with one field of sizes.txt or patterns.txt replaced),
 * run the builder with an optional working folder and environment, and record a folder as a map
 * from relative name to bytes, so that a folder before and after a run can be compared exactly.
 * initTestCase builds two reference catalogues once, m_previous from the good source and m_next
 * from the changed one. Most cases copy m_previous into a fresh temporary folder, run a build over
 * it, and then compare snapshots, layouts or database queries. Failures and pauses are placed
 * through the KALVERO_BUILDER_FAIL_AT and KALVERO_BUILDER_PAUSE_AT variables, and the strace and
 * script tools, where installed, kill the build at renames or give it a terminal.
 */
#include "Artwork.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace TestSupport;

namespace {

using Files = QMap<QString, QByteArray>;

// KALVERO_BIN_DIR is a string literal fixed at compile time and pasted in front of the program
// name; initTestCase fails at once if nothing lies at that path.
QString builderPath() {
    return QStringLiteral(KALVERO_BIN_DIR "/KalveroCatalogBuilder");
}

// exitCode stays -1 when the builder timed out or died of a signal, so a check against 0 or 1
// fails instead of passing by accident.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// The builder refuses root unless told; tests that run as root (a container) say so.
QStringList asThisUser(const QStringList& args) {
    // For a normal user the list passes unchanged; for root the flag goes in front of the folders,
    // so every helper that builds gets past the refusal that rootIsRefusedUnlessAllowed checks.
    return ::geteuid() == 0 ? QStringList{QStringLiteral("--allow-root")} + args : args;
}

// Waits at most 300000 ms (five minutes) and decodes both streams as UTF-8. allowRoot=false passes
// the arguments exactly as given, which is the only way a root run can see the builder's refusal.
Run runBuilder(const QStringList& args, const QString& workingDir = QString(),
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
               bool allowRoot = true) {
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    p.start(builderPath(), allowRoot ? asThisUser(args) : args);
    Run r;
    // On timeout the child is killed and reaped, so no builder outlives the case; the returned Run
    // then keeps exitCode -1 and empty output.
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash or a death by signal has no meaningful exit code, so it is mapped to -1 like the
    // timeout.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A file's bytes as a snapshot keeps them: big ones by their hash.
QByteArray contentOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    // Files up to 1 MiB (1 << 20 = 1048576 bytes) are kept whole. Larger ones, such as the 32 MiB
    // sparse pictures, shrink to a 64-digit hex SHA-256 in the map and still compare exactly.
    if (f.size() <= (1 << 20))
        return f.readAll();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the open device from its position to the end; the file was just opened, so the
    // hash covers all of it.
    hash.addData(&f);
    return "<sha256 " + hash.result().toHex() + '>';
}

// Every entry below dir (hidden ones too) as it lies there: a file with its bytes, a folder, a link with its
// target, anything else by its kind (never opened: a pipe would block). What "untouched" compares.
Files snapshot(const QString& dir) {
    // Names are relative to dir, so two snapshots of the same folder compare as equal maps.
    // Folders end in '/' with an empty value, so an empty folder still counts and cannot share a
    // key with a file of the same name.
    Files files;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(dir).relativeFilePath(path);
        const QFileInfo& info = it.fileInfo();
        // The link test comes first because QFileInfo's isDir follows links; a link to a folder is
        // thus recorded by its target text and not walked into. lstat is used below so that only a
        // true regular file is ever opened.
        if (info.isSymLink())
            files.insert(name, "-> " + QFile::encodeName(info.symLinkTarget()));
        else if (info.isDir())
            files.insert(name + QLatin1Char('/'), QByteArray());
        else if (struct stat st{};
                 ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode))
            files.insert(name, contentOf(path));
        else
            files.insert(name, "<not a file>");
    }
    return files;
}

// The catalogue as the program sees it: the entries of the folder that are not hidden, links followed.
Files view(const QString& dir) {
    // Unlike snapshot, hidden entries are left out and top-level links are followed. A catalogue
    // whose KALVERO.FDB is a link into .kalvero-current and one holding the file itself therefore
    // give the same map.
    Files files;
    for (const QFileInfo& top : QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        // Any top-level entry that is not a folder, a link to a file included, is recorded by the
        // content it leads to.
        if (!top.isDir()) {
            files.insert(top.fileName(), contentOf(top.filePath()));
            continue;
        }
        files.insert(top.fileName() + QLatin1Char('/'), QByteArray());
        // Iterating from a path that is a link lists the folder it points to. Hidden entries
        // inside are skipped because QDir::Hidden is not among the filters.
        QDirIterator it(top.filePath(), QDir::AllEntries | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Keys are built from the top entry's own name, so "picture/Nokian/a.jpg" reads the
            // same whichever version folder the picture link points into.
            const QString name =
                top.fileName() + QLatin1Char('/') + QDir(top.filePath()).relativeFilePath(path);
            // Folders again get a trailing '/' and no content, matching the keys that snapshot
            // makes.
            files.insert(it.fileInfo().isDir() ? name + QLatin1Char('/') : name,
                         it.fileInfo().isDir() ? QByteArray() : contentOf(path));
        }
    }
    return files;
}

// Returns the raw text of a symbolic link without resolving it. An empty result means the path is
// no link or could not be read, which layoutOf uses to tell links from plain entries; readlink
// adds no terminating NUL, so n bounds the bytes.
QString linkText(const QString& path) {
    char buffer[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(buffer, n));
}

// The entries of a catalogue folder, links with their text, the version in use as "<version>".
QStringList layoutOf(const QString& out) {
    // The text of .kalvero-current names the folder of the version in use. Replacing it in every
    // line keeps the expected layout independent of how a build names its version.
    const QString version = linkText(QDir(out).filePath(QStringLiteral(".kalvero-current")));
    QStringList names;
    // Hidden and system entries are listed too, so a leftover build folder, a stale ".new" link or
    // a remaining lock file makes the layout differ.
    for (const QString& name :
         QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString text = linkText(QDir(out).filePath(name));
        QString line = text.isEmpty() ? name : name + QStringLiteral(" -> ") + text;
        // Without a current link no replacement is made and each line keeps its names as they
        // stand.
        if (!version.isEmpty())
            line.replace(version, QStringLiteral("<version>"));
        names << line;
    }
    // Sorted so that directory order does not matter; catalogueLayout sorts its list the same way
    // before the two are compared.
    names.sort();
    return names;
}

// A catalogue folder as the builder leaves it, with the other entries given.
QStringList catalogueLayout(const QStringList& others = {}) {
    // Expected entries: the current link, the version folder, and five top-level links, each going
    // through the current link, for example "hints.ini -> .kalvero-current/hints.ini". others adds
    // entries the builder must leave alone, such as the program file in
    // goodBuildReplacesThePreviousCatalogue.
    QStringList names = others;
    names << QStringLiteral(".kalvero-current -> <version>") << QStringLiteral("<version>");
    for (const char* item : {"KALVERO.FDB", "picture", "buttons", "hints.ini", "edition.ini"})
        names << QStringLiteral("%1 -> .kalvero-current/%1").arg(QLatin1String(item));
    names.sort();
    return names;
}

// Replaces an entry of a source folder: "link PATH TARGET" (TARGET "@outside..." lies outside the source),
// "fifo PATH", "device PATH" (a node reading as /dev/zero) or "sparse PATH BYTES".
void makeEntry(const QString& source, const QString& made, const QString& outside) {
    // The spec is split on single spaces, so its path and target may hold none. For "sparse
    // images/tm900.jpg 33554433" the parts are the kind, the path relative to source, and the
    // size.
    const QStringList parts = made.split(QLatin1Char(' '));
    const QString path = QDir(source).filePath(parts.at(1));
    // A real folder goes with its content; anything else, a link to a folder included, is removed
    // as a single entry. "link picture @outside" thus replaces the whole picture folder without
    // touching what a link pointed to.
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        QVERIFY(QDir(path).removeRecursively());
    else
        QFile::remove(path);
    // Parent folders are made for specs that name a path under a folder the source may lack.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    if (parts.at(0) == QLatin1String("link")) {
        QString target = parts.at(2);
        // "@outside" becomes the absolute path of the folder the test writes beside the source, so
        // "@outside/secret.jpg" points at a real file outside the source.
        target.replace(QStringLiteral("@outside"), outside);
        QVERIFY(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0);
    } else if (parts.at(0) == QLatin1String("fifo")) {
        // Nothing ever opens the pipe here; the builder has to recognise it without reading, and
        // snapshot records it without opening it.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
    } else if (parts.at(0) == QLatin1String("device")) {
        if (::geteuid() != 0)
            QSKIP("making a device node needs root");
        // Only root may create a character device node, hence the skip above for other users.
        QVERIFY(::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0644, makedev(1, 5)) == 0);
    } else {
        QFile f(path);
        // Resizing the new empty file leaves a hole. It reports the given size, for example
        // 33554433 bytes (32 MiB plus one), without that much data being written, so the size
        // limits are reached cheaply.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(parts.at(2).toLongLong()));
    }
}

// A copy of a catalogue folder as it lies there, links and all.
void copyFolder(const QString& from, const QString& to) {
    // cp -a keeps links as links, along with modes and times, so a copy of m_previous keeps its
    // .kalvero-current structure. The target must not exist yet, or cp would place the folder
    // inside it.
    QProcess cp;
    cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), from, to});
    // A failed or slow copy (over 60 s) fails the current case.
    QVERIFY(cp.waitForFinished(60000) && cp.exitCode() == 0);
}

// The catalogue as earlier builders laid it out: the items themselves beside the program.
void writeEarlierLayout(const QString& catalogue, const QString& to) {
    // -L copies what each top-level link points to, so every catalogue item lands in the target as
    // a real file or folder. Entries starting with a dot are not listed, so the current link and
    // the version folder are left out.
    QVERIFY(QDir().mkpath(to));
    QStringList args{QStringLiteral("-rL")};
    for (const QFileInfo& item : QDir(catalogue).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        args << item.filePath();
    QProcess cp;
    // The target is appended last, as cp expects after its sources.
    cp.start(QStringLiteral("cp"), args << to);
    QVERIFY(cp.waitForFinished(60000) && cp.exitCode() == 0);
}

// A 24 by 16 picture of one colour. The same name with another colour gives different bytes, which
// is how changedSource alters a picture while keeping its name.
QByteArray picture(const QString& fileName, Qt::GlobalColor color) {
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(color);
    return Artwork::Encode(image, fileName);
}

// A complete, valid source: texts, real pictures, folders to copy and a hints file.
Files goodSource() {
    // SmallCatalogSource supplies the text tables; the pictures, the side-picture folders, the
    // button and hints.ini are added on top.
    Files f = SmallCatalogSource();
    f[QStringLiteral("images/tm900.jpg")] = picture(QStringLiteral("tm900.jpg"), Qt::darkGreen);
    f[QStringLiteral("images/dt812.png")] = picture(QStringLiteral("dt812.png"), Qt::darkBlue);
    f[QStringLiteral("images/tri2.gif")] = picture(QStringLiteral("tri2.gif"), Qt::darkRed);
    f[QStringLiteral("picture/Nokian/a.jpg")] = picture(QStringLiteral("a.jpg"), Qt::gray);
    f[QStringLiteral("picture/no_pic_N.jpg")] = picture(QStringLiteral("no_pic_N.jpg"), Qt::white);
    f[QStringLiteral("buttons/u1-txt.png")] = picture(QStringLiteral("u1-txt.png"), Qt::yellow);
    f[QStringLiteral("hints.ini")] = QByteArray("[main]\r\nToolButton21=Order\r\n");
    return f;
}

// The good source changed so that a successful build would change every part of the previous catalogue.
Files changedSource() {
    // Each change reaches a part that goodBuildReplacesThePreviousCatalogue checks: a pattern
    // picture, a side picture, a new side picture b.jpg, a button, hints.ini, and the database
    // through the new pattern name that killAtEveryRenameLeavesAWholeCatalogue reads back.
    Files f = goodSource();
    f[QStringLiteral("images/tm900.jpg")] = picture(QStringLiteral("tm900.jpg"), Qt::cyan);
    f[QStringLiteral("picture/Nokian/a.jpg")] = picture(QStringLiteral("a.jpg"), Qt::magenta);
    f[QStringLiteral("picture/Nokian/b.jpg")] = picture(QStringLiteral("b.jpg"), Qt::magenta);
    f[QStringLiteral("buttons/u1-txt.png")] = picture(QStringLiteral("u1-txt.png"), Qt::green);
    f[QStringLiteral("hints.ini")] = QByteArray("[main]\r\nToolButton21=Changed\r\n");
    // If the old name were absent, patterns.txt would stay as in the good source and the database
    // check for "TM900 Changed" would not see a new catalogue.
    f[QStringLiteral("patterns.txt")].replace("TM900 High Power", "TM900 Changed");
    return f;
}

// The small source's sizes.txt with one field of line 2 (size 2, pattern 1) replaced.
QByteArray sizesWith(int field, const char* value) {
    // lines[1] is the second line, which the builder reports as "sizes.txt:2". Fields are tab
    // separated and zero-based: the rows below use 0 as the size id, 1 as the pattern id, 4 as the
    // tread width and 5 as the rim. Splitting on '\n' and joining again keeps the final newline.
    QList<QByteArray> lines = SmallCatalogSource().value(QStringLiteral("sizes.txt")).split('\n');
    QList<QByteArray> fields = lines[1].split('\t');
    fields[field] = value;
    lines[1] = fields.join('\t');
    return lines.join('\n');
}

// Works like sizesWith on the first line of patterns.txt, reported as "patterns.txt:1". The rows
// use field 2 as the pattern name, 4 as the brand and 5 as the picture file name.
QByteArray patternsWith(int field, const QByteArray& value) {
    QList<QByteArray> lines = SmallCatalogSource().value(QStringLiteral("patterns.txt")).split('\n');
    QList<QByteArray> fields = lines[0].split('\t');
    fields[field] = value;
    lines[0] = fields.join('\t');
    return lines.join('\n');
}

} // namespace

// Registering Files as a meta-type lets QTest::addColumn<Files> and QFETCH carry whole source
// changes.
Q_DECLARE_METATYPE(Files)

class TestBuilderProgram final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_previous; // a good catalogue built from goodSource(), copied before each case
    QString m_next;     // the catalogue changedSource() gives

private slots:
    // Both catalogues are built once here, so each case starts from a cheap copy. The two file
    // checks make sure m_previous holds a database and a side picture, which the later comparisons
    // rely on.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFileInfo::exists(builderPath()), qPrintable(builderPath()));
        const QString source = m_dir.filePath(QStringLiteral("good"));
        WriteFiles(source, goodSource());
        m_previous = m_dir.filePath(QStringLiteral("previous"));
        const Run r = runBuilder({source, m_previous});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(QFileInfo::exists(m_previous + QStringLiteral("/KALVERO.FDB")));
        QVERIFY(QFileInfo::exists(m_previous + QStringLiteral("/picture/Nokian/a.jpg")));
        WriteFiles(m_dir.filePath(QStringLiteral("changed")), changedSource());
        m_next = m_dir.filePath(QStringLiteral("next"));
        // m_next is read only by killAtEveryRenameLeavesAWholeCatalogue, as the picture of a
        // complete new catalogue.
        const Run next = runBuilder({m_dir.filePath(QStringLiteral("changed")), m_next});
        QVERIFY2(next.exitCode == 0, qPrintable(next.err));
    }

    // Each broken input is refused with a message that says what and where, and the catalogue that was
    // there stays byte for byte as it was.
    void brokenInputLeavesThePreviousCatalogue_data() {
        QTest::addColumn<Files>("change");      // files of the changed source replaced (empty value: removed)
        QTest::addColumn<QStringList>("extra"); // further arguments
        QTest::addColumn<QString>("failAt");    // a build step made to fail
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("entries"); // entries made after the files: see makeEntry()

        // Values are pushed in the order the columns were added: change, extra, failAt, message,
        // entries. A row that only alters files leaves the entries empty.
        auto row = [](const char* name, Files change, const QString& message, QStringList extra = {},
                      QString failAt = {}) {
            QTest::newRow(name) << change << extra << failAt << message << QStringList();
        };
        // A source entry that is no plain file of the source: a link, a pipe, a huge (sparse) file.
        auto entry = [](const char* name, const QString& made, const QString& message) {
            // An entry row changes no file content; its single spec is applied with makeEntry
            // after the files are written.
            QTest::newRow(name) << Files() << QStringList() << QString() << message << QStringList{made};
        };
        const QString sizes = QStringLiteral("sizes.txt");
        const QString patterns = QStringLiteral("patterns.txt");
        // Field 4 of the second sizes line is the tread width and field 5 the rim diameter, so
        // each row changes one value and keeps everything else valid.
        auto width = [&](const char* value) { return Files{{sizes, sizesWith(4, value)}}; };
        auto rim = [&](const char* value) { return Files{{sizes, sizesWith(5, value)}}; };
        const QString notDecimal =
            QStringLiteral("sizes.txt:2: %1 is not a decimal number with \".\" as point: "
                           "\"%2\"");
        row("width with comma", width("16,9"), notDecimal.arg("tread width", "16,9"));
        row("negative width", width("-5"), notDecimal.arg("tread width", "-5"));
        row("width inf", width("inf"), notDecimal.arg("tread width", "inf"));
        row("width nan", width("nan"), notDecimal.arg("tread width", "nan"));
        row("zero width", width("0.0"), "sizes.txt:2: tread width must be greater than 0: \"0.0\"");
        row("width with four decimals", width("16.9001"),
            "sizes.txt:2: tread width has more than 3 decimals: \"16.9001\"");
        // NUMERIC(10,3) leaves 10 - 3 = 7 digits before the point; "12345678" has 8, so it is
        // refused.
        row("width beyond NUMERIC(10,3)", width("12345678"),
            "sizes.txt:2: tread width is too large (at most 7 whole digits): \"12345678\"");
        row("rim with comma", rim("24,5"), notDecimal.arg("rim diameter", "24,5"));
        row("negative rim", rim("-28"), notDecimal.arg("rim diameter", "-28"));
        row("zero rim", rim("0"), "sizes.txt:2: rim diameter must be greater than 0: \"0\"");
        row("rim with two decimals", rim("24.55"),
            "sizes.txt:2: rim diameter has more than 1 decimals: \"24.55\"");
        // NUMERIC(6,1) leaves 5 whole digits; "123456" has 6.
        row("rim beyond NUMERIC(6,1)", rim("123456"),
            "sizes.txt:2: rim diameter is too large (at most 5 whole digits): \"123456\"");
        row("size id not a number", Files{{sizes, sizesWith(0, "2a")}},
            "sizes.txt:2: size id is not a whole number: \"2a\"");
        // "99999999999" is all digits, with 11 of them, yet it draws the same message as "2a".
        row("size id too big", Files{{sizes, sizesWith(0, "99999999999")}},
            "sizes.txt:2: size id is not a whole number: \"99999999999\"");
        row("negative pattern id", Files{{sizes, sizesWith(1, "-1")}},
            "sizes.txt:2: pattern id must be 1 or more: \"-1\"");
        row("negative brand", Files{{patterns, patternsWith(4, "-2")}},
            "patterns.txt:1: brand must be 0 or more: \"-2\"");
        // The name climbs out of images/ through "..". The next row hides the same trick behind a
        // backslash, and the one after names ".." alone.
        row("picture name leaves images/",
            Files{{patterns, patternsWith(5, "../../../../../etc/os-release")}},
            "patterns.txt:1: picture file name \"../../../../../etc/os-release\" must be a plain file name");
        row("picture name with backslash", Files{{patterns, patternsWith(5, "..\\secret.jpg")}},
            "patterns.txt:1: picture file name \"..\\secret.jpg\" must be a plain file name");
        row("picture name dot dot", Files{{patterns, patternsWith(5, "..")}},
            "patterns.txt:1: picture file name \"..\" is not a file name");
        // 137 characters against a limit of 100.
        row("pattern name too long", Files{{patterns, patternsWith(2, QByteArray(137, 'W'))}},
            "patterns.txt:1: pattern name (column 3) is 137 characters long; the limit is 100");
        // These bytes are the UTF-8 form of U+2603, which has no place in Windows-1251 even though
        // the file itself is valid UTF-8.
        row("text Windows-1251 lacks", Files{{patterns, patternsWith(2, "Snow \xE2\x98\x83")}},
            "patterns.txt:1: pattern name (column 3) holds characters that Windows-1251 cannot store");
        {
            QByteArray links = SmallCatalogSource().value(QStringLiteral("links.txt"));
            QStringEncoder cp1251("windows-1251");
            links += QByteArray("2|3|") + QByteArray(cp1251.encode(QStringLiteral("Лесная шина"))) + '\n';
            links.replace('|', '\t');
            row("Windows-1251 file", Files{{QStringLiteral("links.txt"), links}},
                "links.txt:10: the file is not UTF-8 text (saved as Windows-1251?)");
        }
        // The file exists but holds only a comment line.
        row("no patterns", Files{{patterns, "# nothing yet\n"}}, "holds no patterns");
        Files empty;
        // Every file of goodSource gets an empty value, which the test body treats as removal, so
        // the source keeps notes.txt and changedSource's picture/Nokian/b.jpg but no makers.txt.
        for (const QString& name : goodSource().keys())
            empty.insert(name, QByteArray());
        empty.insert(QStringLiteral("notes.txt"), "a wrong folder");
        row("wrong source folder", empty, "has no makers.txt: is it a catalogue source?");
        // Option errors: the files stay as in the changed source, and only the extra arguments are
        // wrong.
        row("synthetic count not a number", {}, "--synthetic takes a positive whole number, not \"abc\"",
            {"--synthetic", "abc"});
        row("synthetic count zero", {}, "--synthetic takes a positive whole number, not \"0\"",
            {"--synthetic", "0"});
        row("sizes per pattern negative", {}, "--sizes-per-pattern takes a positive whole number, not \"-2\"",
            {"--synthetic", "3", "--sizes-per-pattern", "-2"});

        // The empty value removes the picture. Under --strict this is an error; without it, the
        // same problem is only a warning (see warningsAreListedAndCounted).
        Files missing{{QStringLiteral("images/dt812.png"), QByteArray()}};
        row("strict: missing picture", missing,
            "error: patterns.txt:2: picture file images/dt812.png does not exist", {"--strict"});
        // The explicit length 20 keeps the whole byte string and matches the size the message
        // reports.
        row("strict: garbage picture",
            Files{{QStringLiteral("images/tm900.jpg"), QByteArray("\xff\xd8 not really a jpeg", 20)}},
            "error: patterns.txt:1: images/tm900.jpg is not a JPG picture (20 bytes)", {"--strict"});
        {
            QByteArray links = SmallCatalogSource().value(QStringLiteral("links.txt"));
            links += "2\t1\tСельскохозяйственная шина\n";
            row("strict: duplicate link", Files{{QStringLiteral("links.txt"), links}},
                "error: links.txt:10: pattern 2 is linked to section 1 again (first on line 3)",
                {"--strict"});
        }
        // The empty value removes the file hints.ini and the second entry writes hints.ini/x,
        // which turns hints.ini into a folder.
        row("hints.ini is a folder",
            Files{{QStringLiteral("hints.ini"), QByteArray()}, {QStringLiteral("hints.ini/x"), "y"}},
            "hints.ini is a folder, not a file");

        // Tables the catalogue needs, and a catalogue that would list nothing.
        const QString links = QStringLiteral("links.txt");
        // An empty value removes the file; the next row keeps it with only a comment in it, and
        // both give the same message.
        row("sizes.txt missing", Files{{sizes, QByteArray()}}, "sizes.txt is missing or holds no rows");
        row("sizes.txt only a comment", Files{{sizes, "# sizes follow\n"}},
            "sizes.txt is missing or holds no rows");
        row("links.txt missing", Files{{links, QByteArray()}}, "links.txt is missing or holds no rows");
        row("links.txt blank", Files{{links, "\r\n\r\n"}}, "links.txt is missing or holds no rows");
        // The only link left points at section 6, whose category has no button, so no pattern
        // would appear anywhere.
        row("no pattern in a shown section", Files{{links, "1\t6\tOnly in a category no button shows\n"}},
            "no pattern would be listed");
        // Control characters, and names that would leave picture/.
        row("NUL in a maker name",
            Files{{QStringLiteral("makers.txt"), QByteArray("2\tTrelleborg\n6\tTr\0elleborg\n", 27)}},
            "makers.txt:2: column 2 holds the control character U+0000");
        // An ESC byte that starts a terminal control sequence. Like the NUL in the maker row
        // above, whose explicit length 27 keeps that byte, it is reported by its code point.
        row("escape in a description",
            Files{{links, SmallCatalogSource().value(links).replace("Старая", "\x1b[2JСтарая")}},
            "links.txt:4: column 3 holds the control character U+001b");
        row("maker name with a slash", Files{{QStringLiteral("makers.txt"), "2\tTrelleborg/../x\n"}},
            "makers.txt:1: maker name \"Trelleborg/../x\" cannot be a folder name under picture/");
        row("maker name dot dot", Files{{QStringLiteral("makers.txt"), "2\t..\n"}},
            "makers.txt:1: maker name \"..\" cannot be a folder name under picture/");
        // A half-inch suffix after letters, and in the next row after a valid decimal, is still
        // not a decimal number.
        row("width with a half inch after letters", width("abc\"1/2"),
            notDecimal.arg("tread width", "abc\"1/2"));
        row("width with a half inch after a decimal", width("16.9\"1/2"),
            notDecimal.arg("tread width", "16.9\"1/2"));
        // Entries that are no regular file inside the source.
        const QString isLink = QStringLiteral("%1 is a symbolic link");
        entry("picture/ links to a folder outside", "link picture @outside", isLink.arg("picture/"));
        entry("picture/ links to /etc", "link picture /etc", isLink.arg("picture/"));
        entry("buttons/ links to a folder outside", "link buttons @outside", isLink.arg("buttons/"));
        entry("images/ links to a folder outside", "link images @outside", isLink.arg("images/"));
        entry("side picture links to a file outside", "link picture/Nokian/a.jpg @outside/secret.jpg",
              isLink.arg("picture/Nokian/a.jpg"));
        // Even a link whose target lies inside the source is refused: only plain files are read.
        entry("side picture links inside the source", "link picture/Nokian/a.jpg ../../images/tm900.jpg",
              isLink.arg("picture/Nokian/a.jpg"));
        entry("maker folder links outside", "link picture/Nokian @outside", isLink.arg("picture/Nokian"));
        // Pictures named in a table carry the table's line in front; side pictures and buttons are
        // reported by path alone.
        entry("pattern picture links to a file outside", "link images/tm900.jpg @outside/secret.jpg",
              "patterns.txt:1: " + isLink.arg("images/tm900.jpg"));
        entry("pattern picture links to /dev/zero", "link images/tm900.jpg /dev/zero",
              "patterns.txt:1: " + isLink.arg("images/tm900.jpg"));
        entry("sizes.txt links to a file outside", "link sizes.txt @outside/secret.jpg",
              isLink.arg("sizes.txt"));
        entry("hints.ini links to a file outside", "link hints.ini @outside/secret.jpg",
              isLink.arg("hints.ini"));
        const QString isPipe = QStringLiteral("%1 is a named pipe (FIFO)");
        entry("sizes.txt is a pipe", "fifo sizes.txt", isPipe.arg("sizes.txt"));
        entry("pattern picture is a pipe", "fifo images/dt812.png",
              "patterns.txt:2: " + isPipe.arg("images/dt812.png"));
        entry("side picture is a pipe", "fifo picture/Nokian/b.jpg", isPipe.arg("picture/Nokian/b.jpg"));
        entry("hints.ini is a pipe", "fifo hints.ini", isPipe.arg("hints.ini"));
        // The device rows are skipped unless the tests run as root, since makeEntry cannot make
        // the node otherwise.
        entry("pattern picture is a device", "device images/tm900.jpg",
              "patterns.txt:1: images/tm900.jpg is a device, not a file");
        entry("button is a device", "device buttons/u1-txt.png",
              "buttons/u1-txt.png is a device, not a file");
        // Entries no table names are refused all the same: the source holds only plain files.
        entry("unnamed picture links to a table", "link images/evil.jpg ../makers.txt",
              isLink.arg("images/evil.jpg"));
        entry("unnamed picture links to /etc/shadow", "link images/shadow.jpg /etc/shadow",
              isLink.arg("images/shadow.jpg"));
        entry("unnamed picture is a pipe", "fifo images/x.jpg", isPipe.arg("images/x.jpg"));
        // 33554433 = 32 × 1048576 + 1: one byte over the picture limit, made sparse by makeEntry.
        entry("pattern picture of 32 MiB and a byte", "sparse images/tm900.jpg 33554433",
              "patterns.txt:1: images/tm900.jpg is larger than 32 MiB");
        entry("side picture of 32 MiB and a byte", "sparse picture/Nokian/a.jpg 33554433",
              "picture/Nokian/a.jpg is larger than 32 MiB");
        // 268435457 = 256 × 1048576 + 1: one byte over the table limit.
        entry("sizes.txt of 256 MiB and a byte", "sparse sizes.txt 268435457",
              "sizes.txt is larger than 256 MiB");
        // The dealer's own makers, groups and brands: nothing written may vanish without a word.
        const QString makersTxt = QStringLiteral("makers.txt");
        const QString applicationsTxt = QStringLiteral("applications.txt");
        const QByteArray smallPatterns = SmallCatalogSource().value(patterns);
        const QByteArray smallLinks = SmallCatalogSource().value(links);
        // The small source's link to section 6 ("Never shown") is dropped, so that rows using
        // ownGroups fail on the next problem instead of on that link.
        const QByteArray linksShown = QByteArray(smallLinks).replace("10\t6\tNever shown\n", "");
        // Every maker gets a slot from 1 to 5 but no placeholder column, so the first maker's
        // placeholder picture/no_pic_T.jpg is looked for and is not there.
        const QByteArray allSlots =
            Rows({"2|Trelleborg|1", "3|Goodyear|2", "4|Michelin|3", "5|Belshina|5", "6|Nokian|4"});
        const QByteArray ownGroups = Rows({"1|1|Сельхоз||1,2,5,9,13,16,20", "2|2|Пром||4,10,14,17,21",
                                           "3|3|Грузовые||11", "4|4|Лесные||3,19", "5|5|КГШ||12,15,18"});
        // Maker 1 is added with a pattern; the built-in filter bar shows makers 2, 3, 4, 6 and 5
        // only, so the new pattern has no button.
        row("maker without a button of the built-in bar",
            Files{{makersTxt, SmallCatalogSource().value(makersTxt) + "1\tFarmer\n"},
                  {patterns, smallPatterns + "11\t1\tFarmer One\t\t0\t\t\n"}},
            "patterns.txt:11: maker 1 has no button on the filter bar, which shows the makers 2, 3, 4, 6, 5");
        // Goodyear (maker 3) has no slot column while the others do, which makes the bar the
        // dealer's own and leaves maker 3 without a button.
        row("maker without a slot of the dealer's bar",
            Files{{makersTxt,
                   Rows({"2|Trelleborg|1", "3|Goodyear", "4|Michelin|2", "5|Belshina|3", "6|Nokian|4"})}},
            "patterns.txt:2: maker 3 has no button on the filter bar: give it a slot (1 to 5) in column 3 of "
            "makers.txt");
        row("slot beyond five", Files{{makersTxt, Rows({"2|Trelleborg|6"})}},
            "makers.txt:1: slot must be 1 to 5 (the five maker buttons), found 6");
        row("two makers in one slot", Files{{makersTxt, Rows({"2|Trelleborg|1", "3|Goodyear|1"})}},
            "makers.txt:2: slot 1 is taken already (line 1)");
        // Maker 7 takes slot 2 but has no placeholder in column 6.
        row("new maker without a placeholder named",
            Files{{makersTxt, Rows({"2|Trelleborg|1", "7|Fermer|2"})}},
            "makers.txt:2: maker 7 has a slot but no placeholder picture (column 6)");
        row("placeholder picture missing", Files{{makersTxt, allSlots}},
            "makers.txt:1: picture/no_pic_T.jpg, the placeholder picture of maker 2, does not exist");
        // Column 5 names btn.png, which is not in images/.
        row("button picture missing",
            Files{{makersTxt, Rows({"2|Trelleborg|1|Trelleborg|btn.png|no_pic_N.jpg"})}},
            "makers.txt:1: button picture images/btn.png does not exist");
        // The extension check is case sensitive, so ".JPG" is refused even though tm900.jpg
        // exists.
        row("button picture in capitals",
            Files{{makersTxt, Rows({"2|Trelleborg|1|Trelleborg|TM900.JPG|no_pic_N.jpg"})}},
            "makers.txt:1: button picture \"TM900.JPG\" must end in .jpg, .gif, .png or .bmp (in lower "
            "case)");
        // Adds section 7 of category 99 and a link to it; no application button shows category 99.
        row("link to a category no button shows",
            Files{{links, smallLinks + "1\t7\tНовая категория\n"},
                  {QStringLiteral("sections.txt"), SmallCatalogSource().value("sections.txt") + "7\t99\n"}},
            "links.txt:10: section 7 is of category 99, which no application button shows");
        row("link to a category the dealer's buttons leave out", Files{{applicationsTxt, ownGroups}},
            "links.txt:9: section 6 is of category 6, which no application button shows (see "
            "applications.txt)");
        // With that link gone, the next fault is group 2's icon: the good source holds
        // buttons/u1-txt.png only.
        row("group icon missing", Files{{applicationsTxt, ownGroups}, {links, linksShown}},
            "applications.txt:2: buttons/u2-txt.png, the icon of group 2 beside its descriptions, does not "
            "exist");
        // Both groups list category 11, and the second one is refused.
        row("a category on two buttons",
            Files{{applicationsTxt, Rows({"1|1|Поле||1,11", "2|3|Грузовые||11"})}},
            "applications.txt:2: category 11 is shown by another button already (line 1)");
        // Brand 11 is set on pattern 1 without a line for it in brands.txt.
        row("brand without a logo", Files{{patterns, patternsWith(4, "11")}},
            "patterns.txt:1: brand 11 has no logo: list it in brands.txt with its logo picture in images/");
        row("brand logo missing", Files{{QStringLiteral("brands.txt"), Rows({"11|Новый|new.png"})}},
            "brands.txt:1: logo images/new.png does not exist");
        // These strict rows turn the good source's own warnings into errors; without --strict the
        // same source builds.
        row("strict: brand code without a built-in logo", Files{{patterns, patternsWith(4, "6")}},
            "error: patterns.txt:1: brand 6 has no logo", {"--strict"});
        row("strict: link to category 6 of the built-in buttons", {},
            "error: links.txt:9: section 6 is of category 6, which no application button shows",
            {"--strict"});
        row("strict: placeholder missing for the built-in bar", {},
            "error: makers.txt:1: picture/no_pic_T.jpg, the placeholder picture of maker 2, does not exist",
            {"--strict"});
        // "(at)" in place of "@" makes the address unusable for the order form.
        row("dealer.ini: e-mail the order form cannot use",
            Files{{QStringLiteral("dealer.ini"), "[dealer]\nname=Двор\nemail=zakaz(at)dvor.ru\n"}},
            "dealer.ini:3: \"zakaz(at)dvor.ru\" is no e-mail address the order form can send to");
        row("dealer.ini: fallback picture missing",
            Files{{QStringLiteral("dealer.ini"),
                   "[dealer]\nname=Двор\nemail=zakaz@dvor.ru\nfallback_picture=common/x.jpg\n"}},
            "dealer.ini:4: fallback_picture picture/common/x.jpg does not exist");
        // The explicit length 29 keeps the NUL in the array; a plain literal would end there.
        row("hints.ini: a NUL byte",
            Files{{QStringLiteral("hints.ini"), QByteArray("[main]\r\nToolButton21=Or\0der\r\n", 29)}},
            "hints.ini:2: the text holds the control character U+0000");
        row("hints.ini in Windows-1251 with a NUL byte",
            Files{{QStringLiteral("hints.ini"), QByteArray("[main]\r\nToolButton21=\xc7\xe0\0\r\n", 26)}},
            "hints.ini:2: the text holds the control character U+0000");
        row("hints.ini: a text Windows-1251 cannot hold",
            Files{{QStringLiteral("hints.ini"), "[main]\r\nToolButton21=Snow \xE2\x98\x83\r\n"}},
            "hints.ini:2: the text holds characters that Windows-1251 cannot store (\"\u2603\")");
        {
            // sizes.txt saved by a spreadsheet: semicolons and a heading row.
            QByteArray csv = "id;pattern;size;old;width;rim;li;pr;tt;add;article;sections\r\n";
            // The CSV is made from the sizes with the rim "24,5", with tabs turned into
            // semicolons. The heading row pushes each data line one down, so "sizes.txt:2" becomes
            // "sizes.csv:3"; the empty piece after the last newline is skipped.
            for (const QByteArray& line : sizesWith(5, "24,5").split('\n'))
                if (!line.isEmpty())
                    csv += QByteArray(line).replace('\t', ';') + "\r\n";
            // sizes.txt is removed (empty value), so the CSV is the only sizes table and gives the
            // same message with its own line.
            row("CSV: the same message, with the CSV's line",
                Files{{sizes, QByteArray()}, {"sizes.csv", csv}},
                notDecimal.arg("rim diameter", "24,5").replace("sizes.txt:2", "sizes.csv:3"));
            // Here sizes.txt stays beside the CSV, and the two together are refused.
            row("CSV beside the text table", Files{{"sizes.csv", csv}},
                "the source folder holds both sizes.txt and sizes.csv: keep one of them");
            QStringEncoder cp1251("windows-1251");
            // The links table with semicolons, encoded in Windows-1251; without --csv-encoding it
            // fails on its first line, which holds Cyrillic text.
            const QByteArray linksCsv = cp1251.encode(QString::fromUtf8(smallLinks).replace('\t', ';'));
            row("CSV in Windows-1251 without the option",
                Files{{links, QByteArray()}, {"links.csv", linksCsv}},
                "links.csv:1: the file is not UTF-8 text (saved as Windows-1251?); save it as UTF-8, or give "
                "--csv-encoding windows-1251");
            // Header and rows have 12 fields. Replacing "A2;1" with "A2;1;;extra" adds two
            // separators to that row: 12 + 2 = 14 fields, beyond the allowed 3 to 12.
            QByteArray wide = csv;
            wide.replace("A2;1", "A2;1;;extra");
            row("CSV row with too many cells", Files{{sizes, QByteArray()}, {"sizes.csv", wide}},
                "sizes.csv:3: expected 3 to 12 fields separated by \";\", found 14");
        }
        // One row per step that BuildSteps lists: the step name goes into KALVERO_BUILDER_FAIL_AT,
        // and the message must name that step.
        for (const QString& step : BuildSteps())
            row(qPrintable(QStringLiteral("step %1 fails").arg(step)), {},
                QStringLiteral("step \"%1\" failed").arg(step), {}, step);
    }
    void brokenInputLeavesThePreviousCatalogue() {
        QFETCH(Files, change);
        QFETCH(QStringList, extra);
        QFETCH(QString, failAt);
        QFETCH(QString, message);
        QFETCH(QStringList, entries);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source"));
        const QString out = dir.filePath(QStringLiteral("catalog"));
        // The changed source is used, so a build that went through would have changed every part
        // of the copied catalogue; an empty value in change removes a file.
        Files files = changedSource();
        for (auto it = change.cbegin(); it != change.cend(); ++it)
            if (it.value().isEmpty())
                files.remove(it.key());
            else
                files.insert(it.key(), it.value());
        WriteFiles(source, files);
        // The outside folder and its secret.jpg are what "@outside" links point to.
        WriteFiles(dir.filePath(QStringLiteral("outside")),
                   {{QStringLiteral("secret.jpg"), "not for the catalogue"}});
        for (const QString& made : entries)
            makeEntry(source, made, dir.filePath(QStringLiteral("outside")));
        // The copy and both snapshots come after the entries are made, so the comparison covers
        // exactly the builder's run. The source snapshot uses lstat, so a pipe in it is never
        // opened.
        copyFolder(m_previous, out);
        const Files before = snapshot(out);
        const Files sourceBefore = snapshot(source);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!failAt.isEmpty())
            env.insert(QStringLiteral("KALVERO_BUILDER_FAIL_AT"), failAt);
        const Run r = runBuilder(extra + QStringList{source, out}, QString(), env);
        // Refused input exits with 1; option errors in the rows above do too, while a wrong number
        // of folders gives 2 (see helpAndVersion).
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // The success line must be absent even if an error came late.
        QVERIFY2(!r.out.contains(QStringLiteral("catalogue written")), qPrintable(r.out));
        // The catalogue and the source must both match their snapshots byte for byte, links and
        // hidden entries included.
        QVERIFY(snapshot(out) == before);
        QVERIFY(snapshot(source) == sourceBefore);
    }

    // The same changed source builds, and replaces every part of the previous catalogue.
    // Over a catalogue in links and over one an earlier builder wrote (the items themselves in the folder).
    void goodBuildReplacesThePreviousCatalogue_data() {
        QTest::addColumn<bool>("earlierLayout");
        QTest::newRow("catalogue in links") << false;
        QTest::newRow("catalogue of an earlier builder") << true;
    }
    // The file KalveroCatalog stands for the program kept beside its catalogue and must survive
    // untouched. view follows links, so the catalogue in links and the earlier plain layout are
    // compared the same way.
    void goodBuildReplacesThePreviousCatalogue() {
        QFETCH(bool, earlierLayout);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source"));
        const QString out = dir.filePath(QStringLiteral("catalog"));
        WriteFiles(source, changedSource());
        if (earlierLayout)
            writeEarlierLayout(m_previous, out);
        else
            copyFolder(m_previous, out);
        WriteFiles(out, {{QStringLiteral("KalveroCatalog"), "the program beside its catalogue"}});
        const Files before = view(out);
        const Run r = runBuilder({source, out});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const Files after = view(out);
        // Each of the four items must differ from the copy, which shows the whole catalogue was
        // replaced and not just part of it.
        for (const char* changed : {"KALVERO.FDB", "picture/Nokian/a.jpg", "buttons/u1-txt.png", "hints.ini"})
            QVERIFY2(after.value(changed) != before.value(changed), changed);
        QCOMPARE(after.value("hints.ini"), changedSource().value("hints.ini"));
        QVERIFY(after.contains("picture/Nokian/b.jpg"));
        QCOMPARE(after.value("KalveroCatalog"), QByteArray("the program beside its catalogue"));
        // Even over an earlier layout, the result is the link layout, with the foreign file left
        // beside it.
        QCOMPARE(layoutOf(out), catalogueLayout({QStringLiteral("KalveroCatalog")}));
    }

    // Paths as a dealer types them, relative to the current folder, give the same layout as absolute ones.
    void relativePathsAreMadeAbsolute() {
        QTemporaryDir dir;
        WriteFiles(dir.filePath(QStringLiteral("relsrc")), goodSource());
        // Both paths are relative to dir. The output's parent relout does not exist yet, and
        // stdout must name the absolute output path.
        const Run r = runBuilder({QStringLiteral("relsrc"), QStringLiteral("relout/cat")}, dir.path());
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(dir.filePath(QStringLiteral("relout/cat"))), qPrintable(r.out));
        const Files built = view(dir.filePath(QStringLiteral("relout/cat")));
        const Files expected = view(m_previous);
        // m_previous was built from the same goodSource, so names and picture bytes must match.
        QCOMPARE(QStringList(built.keys()), QStringList(expected.keys()));
        QCOMPARE(built.value("picture/Nokian/a.jpg"), expected.value("picture/Nokian/a.jpg"));
    }

    // Firebird cannot create a database under a path that holds ":"; the builder still writes there.
    void outputPathWithColon() {
        QTemporaryDir dir;
        WriteFiles(dir.filePath(QStringLiteral("src")), goodSource());
        // The output path also holds a space; the resulting entries must be those of a normal
        // build.
        const QString out = dir.filePath(QStringLiteral("Kalvero 2:1/catalog"));
        const Run r = runBuilder({dir.filePath(QStringLiteral("src")), out});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(view(out).keys(), view(m_previous).keys());
    }

    // The output may not be the source or lie inside it: refused before anything is written.
    void outputInsideTheSourceIsRefused_data() {
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("message");
        // "src/./picture/.." resolves to src; "link/out" goes through the link to src that the
        // test body makes.
        QTest::newRow("same folder") << "src"
                                     << "the output folder is the source folder";
        QTest::newRow("same folder spelt differently") << "src/./picture/.."
                                                       << "the output folder is the source folder";
        QTest::newRow("inside") << "src/out"
                                << "lies inside the source folder";
        QTest::newRow("output is a file") << "afile"
                                          << "is a file, not a folder";
        QTest::newRow("inside through a link") << "link/out"
                                               << "lies inside the source folder";
    }
    void outputInsideTheSourceIsRefused() {
        QFETCH(QString, out);
        QFETCH(QString, message);
        QTemporaryDir dir;
        WriteFiles(dir.filePath(QStringLiteral("src")), goodSource());
        // QFile::link makes a symbolic link named "link" that points at src.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("link"))));
        WriteFiles(dir.path(), {{QStringLiteral("afile"), "not a folder"}});
        const Files before = snapshot(dir.filePath(QStringLiteral("src")));
        // Both folders are passed relative to dir, the working folder of the builder.
        const Run r = runBuilder({QStringLiteral("src"), out}, dir.path());
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Beyond the reason, stderr must say that nothing was written; the source snapshot
        // confirms it.
        QVERIFY2(r.err.contains(QStringLiteral("nothing was written")), qPrintable(r.err));
        QVERIFY(snapshot(dir.filePath(QStringLiteral("src"))) == before);
    }

    // Warnings do not stop the build; each is listed with its place, then counted by kind.
    void warningsAreListedAndCounted() {
        // Three problems are put into a good source: a missing picture, a picture that does not
        // decode, and a repeated link. None stops the build without --strict; the other expected
        // warnings come from the small source as it stands.
        QTemporaryDir dir;
        Files files = goodSource();
        files.remove(QStringLiteral("images/dt812.png"));
        files[QStringLiteral("images/tm900.jpg")] = QByteArray("\xff\xd8 not really a jpeg", 20);
        files[QStringLiteral("links.txt")] += "2\t1\tСельскохозяйственная шина\n";
        WriteFiles(dir.filePath(QStringLiteral("src")), files);
        const Run r = runBuilder({dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("out"))});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // The closing line counts by kind: four missing placeholders and four patterns without
        // descriptions show up in the count, though only one of each is listed here.
        for (const char* expected :
             {"warning: patterns.txt:2: picture file images/dt812.png does not exist",
              "warning: patterns.txt:1: images/tm900.jpg is not a JPG picture (20 bytes)",
              "warning: links.txt:10: pattern 2 is linked to section 1 again (first on line 3)",
              "warning: patterns.txt:6: pattern 6 \"Orphan\" has no sizes in sizes.txt",
              "warning: patterns.txt:8: pattern 8 \"Twin\" has no description in links.txt",
              "warning: links.txt:9: section 6 is of category 6, which no application button shows",
              "warning: makers.txt:1: picture/no_pic_T.jpg, the placeholder picture of maker 2, does not "
              "exist",
              "warning(s): 1 duplicate link, 1 link to a category without a button, 1 missing picture, "
              "4 missing placeholder, 4 pattern without descriptions, 1 pattern without sizes, "
              "1 picture not decodable"})
            QVERIFY2(r.err.contains(QString::fromUtf8(expected)), qPrintable(r.err));
    }

    // A killed build leaves its temporary folder (and older builders a hidden database file): the next build
    // removes them.
    void leftoversOfAnInterruptedBuildAreRemoved() {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("catalog"));
        WriteFiles(dir.filePath(QStringLiteral("src")), goodSource());
        copyFolder(m_previous, out);
        // Imitates leftovers: a build folder with new content, a hidden database file, a separate
        // catalogue folder, and a half-made ".new" link pointing at that folder.
        WriteFiles(out, {{QStringLiteral(".kalvero-build-0123/new/KALVERO.FDB"), QByteArray(4096, 'x')},
                         {QStringLiteral(".kalvero-build-0123/new/picture/a.jpg"), "x"},
                         {QStringLiteral(".KALVERO-4567.tmp"), QByteArray(4096, 'y')},
                         {QStringLiteral(".kalvero-catalog-4567/KALVERO.FDB"), QByteArray(4096, 'z')}});
        // The link target is relative to out, as a link inside the catalogue folder would be.
        QVERIFY(QFile::link(QStringLiteral(".kalvero-catalog-4567"),
                            out + QStringLiteral("/.kalvero-current.new-1")));
        const Run r = runBuilder({dir.filePath(QStringLiteral("src")), out});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // The exact layout leaves room for none of the four leftovers, nor for the stray link.
        QCOMPARE(layoutOf(out), catalogueLayout());
    }

    // A build killed in the middle of the swap had moved part of the previous catalogue aside: what the new
    // build does not replace is put back.
    void itemsMovedAsideByAKilledSwapComeBack() {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("catalog"));
        // hints.ini is taken out of the source, so the new build brings none; the only hints.ini
        // is the one moved aside below, and it must come back.
        Files source = goodSource();
        source.remove(QStringLiteral("hints.ini"));
        WriteFiles(dir.filePath(QStringLiteral("src")), source);
        writeEarlierLayout(m_previous, out);
        // The bytes are read before the move, to compare with what is back in place after the
        // build.
        const QByteArray hints = view(out).value(QStringLiteral("hints.ini"));
        // A build folder with "old" inside, holding hints.ini as a swap killed half way would
        // leave it.
        QVERIFY(QDir().mkpath(out + QStringLiteral("/.kalvero-build-89ab/old")));
        QVERIFY(QFile::rename(out + QStringLiteral("/hints.ini"),
                              out + QStringLiteral("/.kalvero-build-89ab/old/hints.ini")));
        const Run r = runBuilder({dir.filePath(QStringLiteral("src")), out});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // The restored file must match byte for byte; the layout shows it is now reached through
        // the version link, and the build folder is gone.
        QCOMPARE(view(out).value(QStringLiteral("hints.ini")), hints);
        QCOMPARE(layoutOf(out), catalogueLayout());
    }

    // Two builds into one folder would swap each other's halves in: the second is refused.
    void secondBuildIntoTheSameFolderIsRefused() {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("catalog"));
        WriteFiles(dir.filePath(QStringLiteral("src")), changedSource());
        copyFolder(m_previous, out);
        // The test holds the lock as a running build would; tryLock(0) returns at once instead of
        // waiting.
        QLockFile running(out + QStringLiteral("/.kalvero-build.lock"));
        QVERIFY(running.tryLock(0));
        // The lock file is in the snapshot, so the refused builder may neither remove it nor write
        // anything else.
        const Files before = snapshot(out);
        const Run r = runBuilder({dir.filePath(QStringLiteral("src")), out});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("another build is writing")), qPrintable(r.err));
        QVERIFY(snapshot(out) == before);
    }

    // Every user of the PC must be able to open the catalogue, whatever the umask of the one who built it.
    // Copies keep at most the source's permissions: a picture only its owner may read stays so.
    void catalogueIsWorldReadable() {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("catalog"));
        const QString src = dir.filePath(QStringLiteral("src"));
        Files files = goodSource();
        // Three extra files whose source modes are set below: owner-only (0600), all bits (0777),
        // and group-readable (0640).
        files[QStringLiteral("picture/Nokian/private.jpg")] = "p";
        files[QStringLiteral("picture/Nokian/wide.jpg")] = "w";
        files[QStringLiteral("buttons/u2-txt.png")] = "g";
        WriteFiles(src, files);
        const QMap<QString, int> sourceModes{{QStringLiteral("picture/Nokian/private.jpg"), 0600},
                                             {QStringLiteral("picture/Nokian/wide.jpg"), 0777},
                                             {QStringLiteral("buttons/u2-txt.png"), 0640}};
        for (auto it = sourceModes.cbegin(); it != sourceModes.cend(); ++it)
            QVERIFY(::chmod(QFile::encodeName(QDir(src).filePath(it.key())).constData(),
                            mode_t(it.value())) == 0);
        QProcess p;
        // The shell sets umask 077 and then execs the builder; "$0" is the builder path and "$@"
        // the remaining arguments. The exit code seen is therefore the builder's own.
        p.start(QStringLiteral("/bin/sh"),
                QStringList{QStringLiteral("-c"), QStringLiteral("umask 077; exec \"$0\" \"$@\""),
                            builderPath()} +
                    asThisUser({src, out}));
        QVERIFY(p.waitForFinished(300000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        // stat follows links, so the catalogue's top-level links report the mode of what they
        // point to; -1 means the path could not be read. 07777 keeps the permission bits together
        // with setuid, setgid and sticky.
        auto modeOf = [](const QString& path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
        };
        // The output folder must be 0755 although umask 077 alone would make it 0700.
        QCOMPARE(modeOf(out), 0755);
        // A copy gets at most 0644 and never more than its source: 0600 stays 0600, 0777 drops to
        // 0644, 0640 stays 0640.
        const QMap<QString, int> copied{{QStringLiteral("picture/Nokian/private.jpg"), 0600},
                                        {QStringLiteral("picture/Nokian/wide.jpg"), 0644},
                                        {QStringLiteral("buttons/u2-txt.png"), 0640}};
        int checked = 0;
        for (const QString& name : view(out).keys()) {
            const QString path = QDir(out).filePath(name);
            // Folders must be 0755; every other file, the database included, 0644 unless listed in
            // copied.
            const int expected = name.endsWith(QLatin1Char('/')) ? 0755 : copied.value(name, 0644);
            QVERIFY2(modeOf(path) == expected,
                     qPrintable(QStringLiteral("%1: %2").arg(name).arg(modeOf(path), 0, 8)));
            ++checked;
        }
        // At least 11 checked entries, so an empty or truncated view cannot pass.
        QVERIFY(checked >= 11);
    }

    // With --progress (or on a terminal) the big tables report percentages; without, the output stays quiet.
    void progressIsShownWhenAsked() {
        QTemporaryDir dir;
        // 100 synthetic patterns with 30 sizes each give 100 × 30 = 3000 size rows; "x" sits where
        // the source folder would go. 2000 of 3000 is 66.7%, which shows as 66%, so the percentage
        // is truncated rather than rounded.
        Run r = runBuilder({QStringLiteral("--progress"), QStringLiteral("--synthetic"),
                            QStringLiteral("100"), QStringLiteral("--sizes-per-pattern"),
                            QStringLiteral("30"), QStringLiteral("x"), dir.filePath(QStringLiteral("big"))});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        for (const char* expected :
             {"load sizes: 0 of 3000 rows (0%)", "load sizes: 2000 of 3000 rows (66%)",
              "load sizes: 3000 of 3000 rows (100%)", "make the database read-only ..."})
            QVERIFY2(r.err.contains(QLatin1String(expected)), qPrintable(r.err));

        WriteFiles(dir.filePath(QStringLiteral("src")), goodSource());
        r = runBuilder({QStringLiteral("--progress"), dir.filePath(QStringLiteral("src")),
                        dir.filePath(QStringLiteral("small"))});
        // The small source still reports that it read its 10 size rows.
        QVERIFY2(r.err.contains(QStringLiteral("read sizes.txt: 10 rows")), qPrintable(r.err));

        // Without --progress, and with stderr a pipe rather than a terminal, no row counts may
        // appear.
        r = runBuilder({dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("quiet"))});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(!r.err.contains(QStringLiteral("rows")), qPrintable(r.err));
    }

    // On a terminal the progress line is rewritten in place; "script" gives the builder a pseudo-terminal.
    void progressOnATerminal() {
        const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
        if (script.isEmpty())
            QSKIP("script (util-linux) is not installed");
        QTemporaryDir dir;
        QProcess p;
        // -q keeps script's own messages out, -e passes on the builder's exit code, -c gives the
        // command, and /dev/null discards the typescript. The paths are single-quoted for the
        // shell, and asThisUser({}) adds either the root flag or nothing.
        p.start(script, {QStringLiteral("-qec"),
                         QStringLiteral("'%1' %2 --synthetic 100 --sizes-per-pattern 30 x '%3'")
                             .arg(builderPath(), asThisUser({}).join(QLatin1Char(' ')),
                                  dir.filePath(QStringLiteral("tty"))),
                         QStringLiteral("/dev/null")});
        QVERIFY(p.waitForFinished(300000));
        const QByteArray output = p.readAllStandardOutput();
        QVERIFY2(p.exitCode() == 0, output.constData());
        // "\r" returns to the start of the line and "\033[K" clears to its end before each update;
        // 1000 of 3000 rows shows as 33%.
        QVERIFY2(output.contains("\r\033[Kload sizes: 1000 of 3000 rows (33%)"), output.constData());
        QVERIFY2(output.contains("catalogue written to"), output.constData());
    }

    // Tables saved with any of the usual line ends read the same: "\n", "\r\n" and the old Mac's "\r".
    void lineEndsOfEveryKind_data() {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("CR alone") << QByteArray("\r");
    }
    void lineEndsOfEveryKind() {
        QFETCH(QByteArray, lineEnd);
        QTemporaryDir dir;
        Files files = goodSource();
        // Only the .txt tables get the line end; hints.ini keeps its CRLF.
        for (auto it = files.begin(); it != files.end(); ++it)
            if (it.key().endsWith(QLatin1String(".txt")))
                it.value().replace("\n", lineEnd);
        WriteFiles(dir.filePath(QStringLiteral("src")), files);
        const QString out = dir.filePath(QStringLiteral("catalog"));
        const Run r = runBuilder({dir.filePath(QStringLiteral("src")), out});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // Lines counted alike with every line end: the one link warning names its line, no row runs into
        // another (which would show as a duplicate link).
        QVERIFY2(r.err.contains(QStringLiteral("warning: links.txt:9: section 6 is of category 6")),
                 qPrintable(r.err));
        QVERIFY2(!r.err.contains(QStringLiteral("duplicate link")), qPrintable(r.err));
        auto db = OpenCatalog(out + QLatin1Char('/'));
        // The small source gives 10 sizes, 7 descriptions and 5 makers; each count must survive
        // every line end.
        QCOMPARE(db->QueryInt(QStringLiteral("select count(*) from p_size")), 10);
        QCOMPARE(db->QueryInt(QStringLiteral("select count(*) from p_pictinparts where cDescr is not null")),
                 7);
        QCOMPARE(db->QueryInt(QStringLiteral("select count(*) from p_makers")), 5);
    }

    // Run as root the builder would read what no user may and write where nobody else can: refused unless
    // told.
    void rootIsRefusedUnlessAllowed() {
        // Only a root run can show the refusal; a normal user gets skipped.
        if (::geteuid() != 0)
            QSKIP("runs as a normal user: the refusal concerns root only");
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("catalog"));
        WriteFiles(dir.filePath(QStringLiteral("src")), changedSource());
        copyFolder(m_previous, out);
        const Files before = snapshot(out);
        // allowRoot=false leaves out the flag that every other case adds for root.
        const Run r = runBuilder({dir.filePath(QStringLiteral("src")), out}, QString(),
                                 QProcessEnvironment::systemEnvironment(), false);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("refusing to run as root")) &&
                     r.err.contains(QStringLiteral("--allow-root")),
                 qPrintable(r.err));
        QVERIFY(snapshot(out) == before);
    }

    // SIGTERM or SIGINT at any point before the new catalogue takes over ends the build with 128 + the
    // signal, removes its work and leaves the previous catalogue as it was, also once the database client
    // (which puts in handlers of its own) is running.
    void terminationLeavesThePreviousCatalogue_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("pauseAt"); // the step where the build waits for the signal
        QTest::addColumn<QString>("state");   // what stderr shows before the signal is sent
        // Each pause name goes into KALVERO_BUILDER_PAUSE_AT; the signal is sent only once stderr
        // shows the matching "paused at" line.
        QTest::newRow("SIGTERM with the database open") << int(SIGTERM) << "database"
                                                        << "paused at database";
        QTest::newRow("SIGINT with the database open") << int(SIGINT) << "database"
                                                       << "paused at database";
        QTest::newRow("SIGTERM after gfix") << int(SIGTERM) << "read-only"
                                            << "paused at read-only";
        QTest::newRow("SIGTERM just before the switch") << int(SIGTERM) << "swap"
                                                        << "paused at swap";
        // No pause here: 2000 patterns × 40 sizes = 80000 rows, so the progress line for 8000 rows
        // comes while the load is still under way.
        QTest::newRow("SIGTERM while sizes load") << int(SIGTERM) << QString() << "load sizes: 8000 of";
        // The technical data's keys are made on a second attachment, which the build stops too.
        QTest::newRow("SIGTERM while the technical data's keys are awaited")
            << int(SIGTERM) << "technical data's keys awaited"
            << "paused at technical data's keys awaited";
    }
    void terminationLeavesThePreviousCatalogue() {
        QFETCH(int, signalNumber);
        QFETCH(QString, pauseAt);
        QFETCH(QString, state);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("catalog"));
        copyFolder(m_previous, out);
        const Files before = snapshot(out);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!pauseAt.isEmpty())
            env.insert(QStringLiteral("KALVERO_BUILDER_PAUSE_AT"), pauseAt);
        QProcess p;
        p.setProcessEnvironment(env);
        // Ended on every path, also when an assertion below fails.
        auto guard = qScopeGuard([&] {
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished(30000);
            }
        });
        // --progress is needed because stderr is a pipe here; without it, the "load sizes" line
        // the last row waits for would not appear.
        p.start(builderPath(), asThisUser({QStringLiteral("--progress"), QStringLiteral("--synthetic"),
                                           QStringLiteral("2000"), QStringLiteral("--sizes-per-pattern"),
                                           QStringLiteral("40"), QStringLiteral("x"), out}));
        QVERIFY(p.waitForStarted());
        QByteArray err;
        QDeadlineTimer bound(120000); // an upper bound for a slow machine, not a measure
        // Reads stderr until the expected text arrives, the builder ends early, or two minutes
        // pass; every branch leads to the check below.
        while (!err.contains(state.toUtf8()) && p.state() == QProcess::Running && !bound.hasExpired()) {
            p.waitForReadyRead(1000);
            err += p.readAllStandardError();
        }
        QVERIFY2(err.contains(state.toUtf8()), err.constData());
        // The signal goes straight to the builder's process id, not through QProcess, so the
        // number under test is the one delivered.
        QCOMPARE(::kill(pid_t(p.processId()), signalNumber), 0);
        QVERIFY(p.waitForFinished(120000));
        err += p.readAllStandardError();
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        // 128 + signal: SIGTERM (15) gives 143 and SIGINT (2) gives 130, and the builder must exit
        // normally with that code, not die of the signal.
        QCOMPARE(p.exitCode(), 128 + signalNumber);
        QVERIFY2(err.contains("interrupted; the previous catalogue is left as it was"), err.constData());
        QVERIFY(snapshot(out) == before);
    }

    // A kill at any rename of a build (strace injects SIGKILL at the N-th call of each rename call in
    // turn) leaves the complete previous or the complete new catalogue, which opens; the next build
    // completes the new one and leaves nothing behind. Over a catalogue in links and over one an earlier
    // builder wrote, which the build first turns into links.
    void killAtEveryRenameLeavesAWholeCatalogue_data() {
        QTest::addColumn<bool>("earlierLayout");
        // The earlier layout is first turned into links by the build, which takes more renames, so
        // at least 6 kills are expected against 1.
        QTest::addColumn<int>("leastKills"); // the renames the build makes at the least
        QTest::newRow("catalogue in links") << false << 1;
        QTest::newRow("catalogue of an earlier builder") << true << 6;
    }
    void killAtEveryRenameLeavesAWholeCatalogue() {
        QFETCH(bool, earlierLayout);
        QFETCH(int, leastKills);
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (strace.isEmpty())
            QSKIP("strace is not installed (scripts/install-deps.sh installs it)");
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("src"));
        WriteFiles(src, changedSource());
        const Files oldView = view(m_previous);
        Files newView = view(m_next);
        // The database differs from build to build, so it is left out of the file comparison and
        // identified by its content instead.
        newView.remove(QStringLiteral("KALVERO.FDB")); // built anew each time: told by its content
        auto patternName = [](const QString& catalogue) {
            auto db = OpenCatalog(catalogue + QLatin1Char('/'));
            QString name;
            db->QueryString(QStringLiteral("select cnm_protector from p_picture where nid_picture = 1"),
                            name);
            return name;
        };
        // A catalogue counts as new when every file except the database matches m_next and pattern
        // 1 carries the changed name.
        auto isNew = [&](const QString& out) {
            Files seen = view(out);
            seen.remove(QStringLiteral("KALVERO.FDB"));
            return seen == newView && patternName(out) == QLatin1String("TM900 Changed");
        };
        int kills = 0;
        // Each rename call is injected in turn. For each, n counts up until a run ends without a
        // kill, which happens once n passes the number of such calls the build makes; a call the
        // build never uses ends the loop at n = 1.
        for (const char* call : {"rename", "renameat", "renameat2"}) {
            for (int n = 1;; ++n) {
                QVERIFY2(n <= 30, "the build renames more often than any layout needs");
                const QString out =
                    dir.filePath(QStringLiteral("catalog-%1-%2").arg(QLatin1String(call)).arg(n));
                if (earlierLayout)
                    writeEarlierLayout(m_previous, out);
                else
                    copyFolder(m_previous, out);
                QProcess p;
                auto guard = qScopeGuard([&] {
                    if (p.state() != QProcess::NotRunning) {
                        p.kill();
                        p.waitForFinished(30000);
                    }
                });
                // -f follows child processes, -qq and -o /dev/null keep strace quiet, and the
                // inject rule sends SIGKILL at the n-th call of the traced rename only.
                p.start(
                    strace,
                    QStringList{
                        QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"),
                        QStringLiteral("/dev/null"), QStringLiteral("-e"),
                        QStringLiteral("trace=%1").arg(QLatin1String(call)), QStringLiteral("-e"),
                        QStringLiteral("inject=%1:signal=SIGKILL:when=%2").arg(QLatin1String(call)).arg(n),
                        builderPath()} +
                        asThisUser({src, out}));
                QVERIFY(p.waitForFinished(300000));
                const QByteArray err = p.readAllStandardError();
                // Only the first attempt checks whether tracing is allowed at all; if it is not,
                // strace's message explains the skip.
                if (n == 1 && err.contains("ptrace"))
                    QSKIP(qPrintable(QStringLiteral("strace cannot trace here: ") +
                                     QString::fromLocal8Bit(err)));
                // A finished run means the n-th call never came: the catalogue must be the new
                // one, and this call is done.
                if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) {
                    QVERIFY2(isNew(out), qPrintable(out));
                    break;
                }
                // strace ends itself with the signal its tracee died of.
                QVERIFY2(p.exitStatus() == QProcess::CrashExit || p.exitCode() == 128 + SIGKILL,
                         err.constData());
                ++kills;
                // When the files equal m_previous, the database must still hold the old name too,
                // so a new database cannot hide behind old files.
                const bool old = view(out) == oldView;
                QVERIFY2(old || isNew(out),
                         qPrintable(QStringLiteral("killed at %1 #%2: neither the old nor the "
                                                   "new catalogue")
                                        .arg(QLatin1String(call))
                                        .arg(n)));
                if (old)
                    QCOMPARE(patternName(out), QStringLiteral("TM900 High Power"));
                // A normal build afterwards must complete the new catalogue and leave the exact
                // link layout, with nothing left from the killed run.
                const Run again = runBuilder({src, out});
                QVERIFY2(again.exitCode == 0, qPrintable(again.err));
                QVERIFY(isNew(out));
                QCOMPARE(layoutOf(out), catalogueLayout());
            }
        }
        qInfo("killed at %d renames, each time a whole catalogue", kills);
        QVERIFY2(kills >= leastKills, qPrintable(QString::number(kills)));
    }

    // The starter folder builds as it is, without a warning, and is written only into a new or empty folder.
    void starterSourceBuildsWithoutWarning() {
        QTemporaryDir dir;
        const QString starter = dir.filePath(QStringLiteral("starter"));
        // --new writes the starter source into a folder that does not exist yet; each of the nine
        // files below must be there.
        Run r = runBuilder({QStringLiteral("--new"), starter});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        for (const char* file : {"dealer.ini", "makers.txt", "applications.txt", "brands.txt", "sections.txt",
                                 "patterns.txt", "sizes.txt", "links.txt", "hints.ini"})
            QVERIFY2(QFileInfo::exists(QDir(starter).filePath(QLatin1String(file))), file);
        // The starter source must build with no warning at all, and again under --strict.
        r = runBuilder({starter, dir.filePath(QStringLiteral("out"))});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(!r.err.contains(QStringLiteral("warning")), qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("catalogue written")));
        // With --strict too: nothing to warn about.
        r = runBuilder({QStringLiteral("--strict"), starter, dir.filePath(QStringLiteral("strict"))});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));

        const Files before = snapshot(starter);
        // Writing a starter into the now-filled folder is refused, and its snapshot must not
        // change.
        r = runBuilder({QStringLiteral("--new"), starter});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("exists and is not an empty folder")), qPrintable(r.err));
        QVERIFY(snapshot(starter) == before);
    }

    // A links table a spreadsheet saved in Windows-1251, read as such when told.
    void csvInWindows1251WhenTold() {
        QTemporaryDir dir;
        Files files = goodSource();
        QStringEncoder cp1251("windows-1251");
        // take removes links.txt from the map, so links.csv, with semicolons and in Windows-1251,
        // is the only links table.
        files[QStringLiteral("links.csv")] =
            cp1251.encode(QString::fromUtf8(files.take(QStringLiteral("links.txt"))).replace('\t', ';'));
        WriteFiles(dir.filePath(QStringLiteral("src")), files);
        const QString out = dir.filePath(QStringLiteral("out"));
        const Run r = runBuilder({QStringLiteral("--csv-encoding"), QStringLiteral("windows-1251"),
                                  dir.filePath(QStringLiteral("src")), out});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // Line numbers of the CSV file in its warnings.
        QVERIFY2(r.err.contains(QStringLiteral("links.csv:9: section 6 is of category 6")),
                 qPrintable(r.err));
        std::unique_ptr<TpDB> db = OpenCatalog(out + QLatin1Char('/'));
        QString text;
        db->QueryString(
            QStringLiteral("select cDescr from p_pictinparts where nid_picture = 1 and nid_partscat = 1"),
            text);
        // Reading the description back as this text shows that the Windows-1251 bytes were
        // decoded, not stored as they came.
        QCOMPARE(text, QStringLiteral("Тяговая шина для тракторов"));
    }

    void helpListsTheSourceFiles() {
        // stdout must name every source file, the picture folders, the CSV form, the options and
        // the dealer guide.
        const Run r = runBuilder({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        for (const char* item : {"dealer.ini", "makers.txt", "applications.txt", "brands.txt", "sections.txt",
                                 "patterns.txt", "sizes.txt", "links.txt", "techdata.txt", "loads.txt",
                                 "hints.ini", "images/", "picture/", "buttons/", ".csv", "--new",
                                 "--csv-encoding", "--write-technical-data", "docs/dealer-guide.md"})
            QVERIFY2(r.out.contains(QLatin1String(item)), item);
    }

    // --write-technical-data fills a source folder with generated techdata.txt and loads.txt that then
    // build; files that are there stay unless --replace is given.
    void writesTechnicalDataIntoTheSource() {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("src"));
        WriteFiles(source, goodSource());
        Run r = runBuilder({QStringLiteral("--write-technical-data"), source});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // stdout starts by counting the sizes, 10 for the good source.
        QVERIFY2(r.out.startsWith(QStringLiteral("techdata.txt (10 sizes) and loads.txt (")),
                 qPrintable(r.out));
        const QByteArray loads = ReadBytes(QDir(source).filePath(QStringLiteral("loads.txt")));
        QVERIFY(loads.contains("not a maker's figures"));

        // The generated loads.txt is replaced by the dealer's own. The refusal that follows names
        // techdata.txt, which is also there, and loads.txt must stay as written.
        WriteBytes(QDir(source).filePath(QStringLiteral("loads.txt")), "# the dealer's own\n");
        r = runBuilder({QStringLiteral("--write-technical-data"), source});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("holds techdata.txt already: give --replace")),
                 qPrintable(r.err));
        QCOMPARE(ReadBytes(QDir(source).filePath(QStringLiteral("loads.txt"))),
                 QByteArray("# the dealer's own\n"));
        // --replace after the folder is accepted; the regenerated loads.txt must equal the first
        // one byte for byte.
        r = runBuilder({QStringLiteral("--write-technical-data"), source, QStringLiteral("--replace")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(ReadBytes(QDir(source).filePath(QStringLiteral("loads.txt"))), loads);

        // The source, now holding generated technical data, builds, and its database has one
        // technical row for each of the 10 sizes.
        r = runBuilder({source, dir.filePath(QStringLiteral("out"))});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const auto db = OpenCatalog(dir.filePath(QStringLiteral("out/")));
        QCOMPARE(db->QueryInt(QStringLiteral("select count(*) from k_techsize")), 10);
    }

    void helpAndVersion() {
        Run r = runBuilder({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("--strict")) && r.out.contains(QStringLiteral("--progress")),
                 qPrintable(r.out));
        r = runBuilder({QStringLiteral("--version")});
        QCOMPARE(r.exitCode, 0);
        // A single folder argument is a usage error and exits with 2, apart from the 1 of refused
        // input.
        QVERIFY2(r.out.startsWith(QStringLiteral("KalveroCatalogBuilder 1.")), qPrintable(r.out));
        r = runBuilder({QStringLiteral("only-one")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("expected a source and an output folder")), qPrintable(r.err));
    }
};

// Gives a main that runs the test class without a GUI application object; the moc file included
// below supplies the Q_OBJECT code of a class defined in this .cpp file.
QTEST_GUILESS_MAIN(TestBuilderProgram)
#include "tst_builder_program.moc"
