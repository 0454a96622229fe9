#include "Artwork.h"
#include "TestSupport.h"

#include <QDirIterator>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QtTest>

using namespace TestSupport;

namespace {

using Files = QMap<QString, QByteArray>;

QString builderPath() {
    return QStringLiteral(KALVERO_BIN_DIR "/KalveroCatalogBuilder");
}

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run runBuilder(const QStringList& args, const QString& workingDir = QString(),
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    p.start(builderPath(), args);
    Run r;
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Every file below dir (hidden ones too) with its bytes, and every folder: what "untouched" compares.
Files snapshot(const QString& dir) {
    Files files;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(dir).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            files.insert(name + QLatin1Char('/'), QByteArray());
            continue;
        }
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            files.insert(name, f.readAll());
        else
            files.insert(name, "<unreadable>");
    }
    return files;
}

void copyFolder(const QString& from, const QString& to) {
    Files files = snapshot(from);
    for (auto it = files.begin(); it != files.end();)
        it = it.key().endsWith(QLatin1Char('/')) ? files.erase(it) : std::next(it);
    WriteFiles(to, files);
}

QByteArray picture(const QString& fileName, Qt::GlobalColor color) {
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(color);
    return Artwork::Encode(image, fileName);
}

// A complete, valid source: texts, real pictures, folders to copy and a hints file.
Files goodSource() {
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
    Files f = goodSource();
    f[QStringLiteral("images/tm900.jpg")] = picture(QStringLiteral("tm900.jpg"), Qt::cyan);
    f[QStringLiteral("picture/Nokian/a.jpg")] = picture(QStringLiteral("a.jpg"), Qt::magenta);
    f[QStringLiteral("picture/Nokian/b.jpg")] = picture(QStringLiteral("b.jpg"), Qt::magenta);
    f[QStringLiteral("buttons/u1-txt.png")] = picture(QStringLiteral("u1-txt.png"), Qt::green);
    f[QStringLiteral("hints.ini")] = QByteArray("[main]\r\nToolButton21=Changed\r\n");
    return f;
}

// The small source's sizes.txt with one field of line 2 (size 2, pattern 1) replaced.
QByteArray sizesWith(int field, const char* value) {
    QList<QByteArray> lines = SmallCatalogSource().value(QStringLiteral("sizes.txt")).split('\n');
    QList<QByteArray> fields = lines[1].split('\t');
    fields[field] = value;
    lines[1] = fields.join('\t');
    return lines.join('\n');
}

QByteArray patternsWith(int field, const QByteArray& value) {
    QList<QByteArray> lines = SmallCatalogSource().value(QStringLiteral("patterns.txt")).split('\n');
    QList<QByteArray> fields = lines[0].split('\t');
    fields[field] = value;
    lines[0] = fields.join('\t');
    return lines.join('\n');
}

} // namespace

Q_DECLARE_METATYPE(Files)

class TestBuilderProgram final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_previous; // a good catalogue built from goodSource(), copied before each case

private slots:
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
    }

    // Each broken input is refused with a message that says what and where, and the catalogue that was
    // there stays byte for byte as it was.
    void brokenInputLeavesThePreviousCatalogue_data() {
        QTest::addColumn<Files>("change");      // files of the changed source replaced (empty value: removed)
        QTest::addColumn<QStringList>("extra"); // further arguments
        QTest::addColumn<QString>("failAt");    // a build step made to fail
        QTest::addColumn<QString>("message");

        auto row = [](const char* name, Files change, const QString& message, QStringList extra = {},
                      QString failAt = {}) { QTest::newRow(name) << change << extra << failAt << message; };
        const QString sizes = QStringLiteral("sizes.txt");
        const QString patterns = QStringLiteral("patterns.txt");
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
        row("width beyond NUMERIC(10,3)", width("12345678"),
            "sizes.txt:2: tread width is too large (at most 7 whole digits): \"12345678\"");
        row("rim with comma", rim("24,5"), notDecimal.arg("rim diameter", "24,5"));
        row("negative rim", rim("-28"), notDecimal.arg("rim diameter", "-28"));
        row("zero rim", rim("0"), "sizes.txt:2: rim diameter must be greater than 0: \"0\"");
        row("rim with two decimals", rim("24.55"),
            "sizes.txt:2: rim diameter has more than 1 decimals: \"24.55\"");
        row("rim beyond NUMERIC(6,1)", rim("123456"),
            "sizes.txt:2: rim diameter is too large (at most 5 whole digits): \"123456\"");
        row("size id not a number", Files{{sizes, sizesWith(0, "2a")}},
            "sizes.txt:2: size id is not a whole number: \"2a\"");
        row("size id too big", Files{{sizes, sizesWith(0, "99999999999")}},
            "sizes.txt:2: size id is not a whole number: \"99999999999\"");
        row("negative pattern id", Files{{sizes, sizesWith(1, "-1")}},
            "sizes.txt:2: pattern id must be 1 or more: \"-1\"");
        row("negative brand", Files{{patterns, patternsWith(4, "-2")}},
            "patterns.txt:1: brand must be 0 or more: \"-2\"");
        row("picture name leaves images/",
            Files{{patterns, patternsWith(5, "../../../../../etc/os-release")}},
            "patterns.txt:1: picture file name \"../../../../../etc/os-release\" must be a plain file name");
        row("picture name with backslash", Files{{patterns, patternsWith(5, "..\\secret.jpg")}},
            "patterns.txt:1: picture file name \"..\\secret.jpg\" must be a plain file name");
        row("picture name dot dot", Files{{patterns, patternsWith(5, "..")}},
            "patterns.txt:1: picture file name \"..\" is not a file name");
        row("pattern name too long", Files{{patterns, patternsWith(2, QByteArray(137, 'W'))}},
            "patterns.txt:1: pattern name (column 3) is 137 characters long; the limit is 100");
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
        row("no patterns", Files{{patterns, "# nothing yet\n"}}, "holds no patterns");
        Files empty;
        for (const QString& name : goodSource().keys())
            empty.insert(name, QByteArray());
        empty.insert(QStringLiteral("notes.txt"), "a wrong folder");
        row("wrong source folder", empty, "has no makers.txt: is it a catalogue source?");
        row("synthetic count not a number", {}, "--synthetic takes a positive whole number, not \"abc\"",
            {"--synthetic", "abc"});
        row("synthetic count zero", {}, "--synthetic takes a positive whole number, not \"0\"",
            {"--synthetic", "0"});
        row("sizes per pattern negative", {}, "--sizes-per-pattern takes a positive whole number, not \"-2\"",
            {"--synthetic", "3", "--sizes-per-pattern", "-2"});

        Files missing{{QStringLiteral("images/dt812.png"), QByteArray()}};
        row("strict: missing picture", missing,
            "error: patterns.txt:2: picture file images/dt812.png does not exist", {"--strict"});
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
        row("hints.ini is a folder",
            Files{{QStringLiteral("hints.ini"), QByteArray()}, {QStringLiteral("hints.ini/x"), "y"}},
            "cannot copy");
        for (const QString& step : BuildSteps())
            row(qPrintable(QStringLiteral("step %1 fails").arg(step)), {},
                QStringLiteral("step \"%1\" failed").arg(step), {}, step);
    }
    void brokenInputLeavesThePreviousCatalogue() {
        QFETCH(Files, change);
        QFETCH(QStringList, extra);
        QFETCH(QString, failAt);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source"));
        const QString out = dir.filePath(QStringLiteral("catalog"));
        Files files = changedSource();
        for (auto it = change.cbegin(); it != change.cend(); ++it)
            if (it.value().isEmpty())
                files.remove(it.key());
            else
                files.insert(it.key(), it.value());
        WriteFiles(source, files);
        copyFolder(m_previous, out);
        const Files before = snapshot(out);
        const Files sourceBefore = snapshot(source);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!failAt.isEmpty())
            env.insert(QStringLiteral("KALVERO_BUILDER_FAIL_AT"), failAt);
        const Run r = runBuilder(extra + QStringList{source, out}, QString(), env);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY2(!r.out.contains(QStringLiteral("catalogue written")), qPrintable(r.out));
        QVERIFY(snapshot(out) == before);
        QVERIFY(snapshot(source) == sourceBefore);
    }

    // The same changed source builds, and replaces every part of the previous catalogue.
    void goodBuildReplacesThePreviousCatalogue() {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source"));
        const QString out = dir.filePath(QStringLiteral("catalog"));
        WriteFiles(source, changedSource());
        copyFolder(m_previous, out);
        WriteFiles(out, {{QStringLiteral("KalveroCatalog"), "the program beside its catalogue"}});
        const Files before = snapshot(out);
        const Run r = runBuilder({source, out});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const Files after = snapshot(out);
        for (const char* changed : {"KALVERO.FDB", "picture/Nokian/a.jpg", "buttons/u1-txt.png", "hints.ini"})
            QVERIFY2(after.value(changed) != before.value(changed), changed);
        QCOMPARE(after.value("hints.ini"), changedSource().value("hints.ini"));
        QVERIFY(after.contains("picture/Nokian/b.jpg"));
        QCOMPARE(after.value("KalveroCatalog"), QByteArray("the program beside its catalogue"));
        for (const QString& name : after.keys())
            QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));
    }

    // Paths as a dealer types them, relative to the current folder, give the same layout as absolute ones.
    void relativePathsAreMadeAbsolute() {
        QTemporaryDir dir;
        WriteFiles(dir.filePath(QStringLiteral("relsrc")), goodSource());
        const Run r = runBuilder({QStringLiteral("relsrc"), QStringLiteral("relout/cat")}, dir.path());
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(dir.filePath(QStringLiteral("relout/cat"))), qPrintable(r.out));
        const Files built = snapshot(dir.filePath(QStringLiteral("relout/cat")));
        const Files expected = snapshot(m_previous);
        QCOMPARE(QStringList(built.keys()), QStringList(expected.keys()));
        QCOMPARE(built.value("picture/Nokian/a.jpg"), expected.value("picture/Nokian/a.jpg"));
    }

    // Firebird cannot create a database under a path that holds ":"; the builder still writes there.
    void outputPathWithColon() {
        QTemporaryDir dir;
        WriteFiles(dir.filePath(QStringLiteral("src")), goodSource());
        const QString out = dir.filePath(QStringLiteral("Kalvero 2:1/catalog"));
        const Run r = runBuilder({dir.filePath(QStringLiteral("src")), out});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(snapshot(out).keys(), snapshot(m_previous).keys());
    }

    // The output may not be the source or lie inside it: refused before anything is written.
    void outputInsideTheSourceIsRefused_data() {
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("message");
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
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("link"))));
        WriteFiles(dir.path(), {{QStringLiteral("afile"), "not a folder"}});
        const Files before = snapshot(dir.filePath(QStringLiteral("src")));
        const Run r = runBuilder({QStringLiteral("src"), out}, dir.path());
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("nothing was written")), qPrintable(r.err));
        QVERIFY(snapshot(dir.filePath(QStringLiteral("src"))) == before);
    }

    // Warnings do not stop the build; each is listed with its place, then counted by kind.
    void warningsAreListedAndCounted() {
        QTemporaryDir dir;
        Files files = goodSource();
        files.remove(QStringLiteral("images/dt812.png"));
        files[QStringLiteral("images/tm900.jpg")] = QByteArray("\xff\xd8 not really a jpeg", 20);
        files[QStringLiteral("links.txt")] += "2\t1\tСельскохозяйственная шина\n";
        WriteFiles(dir.filePath(QStringLiteral("src")), files);
        const Run r = runBuilder({dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("out"))});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        for (const char* expected :
             {"warning: patterns.txt:2: picture file images/dt812.png does not exist",
              "warning: patterns.txt:1: images/tm900.jpg is not a JPG picture (20 bytes)",
              "warning: links.txt:10: pattern 2 is linked to section 1 again (first on line 3)",
              "warning: patterns.txt:6: pattern 6 \"Orphan\" has no sizes in sizes.txt",
              "warning: patterns.txt:8: pattern 8 \"Twin\" has no description in links.txt",
              "warning(s): 1 duplicate link, 1 missing picture, 4 pattern without descriptions, "
              "1 pattern without sizes, 1 picture not decodable"})
            QVERIFY2(r.err.contains(QString::fromUtf8(expected)), qPrintable(r.err));
    }

    // A killed build leaves its temporary folder (and older builders a hidden database file): the next build
    // removes them.
    void leftoversOfAnInterruptedBuildAreRemoved() {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("catalog"));
        WriteFiles(dir.filePath(QStringLiteral("src")), goodSource());
        copyFolder(m_previous, out);
        WriteFiles(out, {{QStringLiteral(".kalvero-build-0123/new/KALVERO.FDB"), QByteArray(4096, 'x')},
                         {QStringLiteral(".kalvero-build-0123/new/picture/a.jpg"), "x"},
                         {QStringLiteral(".KALVERO-4567.tmp"), QByteArray(4096, 'y')}});
        const Run r = runBuilder({dir.filePath(QStringLiteral("src")), out});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QStringList left = QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.sort();
        QCOMPARE(left, (QStringList{"KALVERO.FDB", "buttons", "hints.ini", "picture"}));
    }

    // A build killed in the middle of the swap had moved part of the previous catalogue aside: what the new
    // build does not replace is put back.
    void itemsMovedAsideByAKilledSwapComeBack() {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("catalog"));
        Files source = goodSource();
        source.remove(QStringLiteral("hints.ini"));
        WriteFiles(dir.filePath(QStringLiteral("src")), source);
        copyFolder(m_previous, out);
        const QByteArray hints = snapshot(out).value(QStringLiteral("hints.ini"));
        QVERIFY(QDir().mkpath(out + QStringLiteral("/.kalvero-build-89ab/old")));
        QVERIFY(QFile::rename(out + QStringLiteral("/hints.ini"),
                              out + QStringLiteral("/.kalvero-build-89ab/old/hints.ini")));
        const Run r = runBuilder({dir.filePath(QStringLiteral("src")), out});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(snapshot(out).value(QStringLiteral("hints.ini")), hints);
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("/.kalvero-build-89ab")));
    }

    // Two builds into one folder would swap each other's halves in: the second is refused.
    void secondBuildIntoTheSameFolderIsRefused() {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("catalog"));
        WriteFiles(dir.filePath(QStringLiteral("src")), changedSource());
        copyFolder(m_previous, out);
        QLockFile running(out + QStringLiteral("/.kalvero-build.lock"));
        QVERIFY(running.tryLock(0));
        const Files before = snapshot(out);
        const Run r = runBuilder({dir.filePath(QStringLiteral("src")), out});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("another build is writing")), qPrintable(r.err));
        QVERIFY(snapshot(out) == before);
    }

    // Every user of the PC must be able to open the catalogue, whatever the umask of the one who built it.
    void catalogueIsWorldReadable() {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("catalog"));
        WriteFiles(dir.filePath(QStringLiteral("src")), goodSource());
        QProcess p;
        p.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("umask 077; exec \"$0\" \"$1\" \"$2\""), builderPath(),
                 dir.filePath(QStringLiteral("src")), out});
        QVERIFY(p.waitForFinished(300000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const auto file = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                          QFileDevice::ReadOther;
        const auto folder = file | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        auto mode = [](const QString& path) {
            return QFileInfo(path).permissions() &
                   ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        };
        QCOMPARE(mode(out), folder);
        QDirIterator it(out, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        int checked = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            QVERIFY2(mode(path) == (it.fileInfo().isDir() ? folder : file), qPrintable(path));
            ++checked;
        }
        QVERIFY(checked >= 8);
    }

    // With --progress (or on a terminal) the big tables report percentages; without, the output stays quiet.
    void progressIsShownWhenAsked() {
        QTemporaryDir dir;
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
        QVERIFY2(r.err.contains(QStringLiteral("read sizes.txt: 10 rows")), qPrintable(r.err));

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
        p.start(script, {QStringLiteral("-qec"),
                         QStringLiteral("'%1' --synthetic 100 --sizes-per-pattern 30 x '%2'")
                             .arg(builderPath(), dir.filePath(QStringLiteral("tty"))),
                         QStringLiteral("/dev/null")});
        QVERIFY(p.waitForFinished(300000));
        const QByteArray output = p.readAllStandardOutput();
        QVERIFY2(p.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("\r\033[Kload sizes: 1000 of 3000 rows (33%)"), output.constData());
        QVERIFY2(output.contains("catalogue written to"), output.constData());
    }

    void helpAndVersion() {
        Run r = runBuilder({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("--strict")) && r.out.contains(QStringLiteral("--progress")),
                 qPrintable(r.out));
        r = runBuilder({QStringLiteral("--version")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("KalveroCatalogBuilder 1.")), qPrintable(r.out));
        r = runBuilder({QStringLiteral("only-one")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("expected a source and an output folder")), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestBuilderProgram)
#include "tst_builder_program.moc"
