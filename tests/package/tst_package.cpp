// The Debian packages for real: built from this build tree with cpack, installed into the machine with dpkg,
// the installed catalogue started on an X server of the test's own until its main window shows, then both
// packages purged and every file they had installed checked gone. Needs root; a sanitizer build is skipped
// (its programs need the sanitizer runtime and are no product).
#include "XServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <unistd.h>

namespace {

// The folder the packages install into; every /usr/bin link must resolve inside it, and after the
// purge it must be gone.
const QString kProgramDir = QStringLiteral("/usr/lib/kalvero-catalog");
// Both packages are named together in each dpkg, dpkg-query and cleanup call, so the demo and the
// main package it depends on go in and out in one step.
const QStringList kPackages = {QStringLiteral("kalvero-catalog-demo"), QStringLiteral("kalvero-catalog")};
constexpr int kStartLimitMs = 60000; // an upper bound for a loaded machine, not a measure

// A code of -1 covers three cases: the program did not start, it overran its limit, or it died by
// a signal. A check against 0 therefore counts all three as failures.
struct Result {
    int code = -1;
    QString output;
};

// Standard output and error are merged, so a failure message carries both. The default limit is
// 300000 ms (five minutes). On a timeout the process is killed and reaped before returning.
Result Run(const QString& program, const QStringList& args, int limitMs = 300000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Result r;
    if (!p.waitForStarted() || !p.waitForFinished(limitMs)) {
        p.kill();
        p.waitForFinished();
        r.output = program + QStringLiteral(": did not start or did not end");
        return r;
    }
    r.output = QString::fromLocal8Bit(p.readAll());
    // A crash reports -1 rather than exitCode(), so a signal number is never read as a program's
    // own exit code.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// dpkg refuses at once while another installation (apt on this shared machine) holds its lock: wait for it.
Result Dpkg(const QStringList& args) {
    // Up to 150 tries with 2 s between them is about five minutes of waiting. The loop stops on
    // success or on any failure whose output lacks the word "lock", and it returns the last
    // attempt, whatever its code.
    Result r;
    for (int attempt = 0; attempt < 150; ++attempt) {
        r = Run(QStringLiteral("dpkg"), args);
        if (r.code == 0 || !r.output.contains(QLatin1String("lock")))
            break;
        QThread::msleep(2000);
    }
    return r;
}

// With -f=${Status}, dpkg-query prints only the status words. An unknown package gives a nonzero
// code, and a removed package whose configuration is left shows other words; both count as not
// installed.
bool Installed(const QString& package) {
    const Result r =
        Run(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), package});
    return r.code == 0 && r.output.contains(QLatin1String("install ok installed"));
}

// On failure the output holds dpkg-deb's error text instead of the field. The caller's contains()
// check then fails and shows that text.
QString Field(const QString& deb, const QString& field) {
    return Run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, field}).output.trimmed();
}

} // namespace

// QtTest runs the slots in declaration order, and each one builds on the state the earlier ones
// leave: the built .deb paths, then the installed packages.
class TestPackage final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void buildsBothPackages();
    void installsIntoTheMachine();
    void installedCatalogueShowsItsWindow();
    void removesEverything();
    void cleanupTestCase();

private:
    // Holds the built packages and the catalogue's runtime folder; it is deleted with the test
    // object.
    QTemporaryDir m_dir;
    QString m_main;
    QString m_demo;
    // True from the first install attempt until the purge succeeds; cleanupTestCase reads it.
    bool m_touched = false;
};

void TestPackage::initTestCase() {
#ifdef KALVERO_PACKAGE_SKIP
    QSKIP(KALVERO_PACKAGE_SKIP);
#endif
    // Every skip check runs before anything touches the machine. A package already installed is
    // refused because removesEverything would purge it.
    if (geteuid() != 0)
        QSKIP("installing a package into the machine needs root");
    for (const char* tool : {"cpack", "dpkg", "dpkg-deb", "dpkg-shlibdeps", "Xvfb"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("needs %1").arg(QString::fromLatin1(tool))));
    for (const QString& package : kPackages)
        if (Installed(package))
            QSKIP(qPrintable(QStringLiteral("%1 is installed on this machine already; the test would replace "
                                            "and remove it (dpkg -P it first)")
                                 .arg(package)));
    QVERIFY(m_dir.isValid());
}

void TestPackage::buildsBothPackages() {
    const QString out = m_dir.filePath(QStringLiteral("packages"));
    const Result cpack = Run(QStringLiteral("cpack"), {QStringLiteral("--config"),
                                                       QStringLiteral(KALVERO_BUILD_DIR "/CPackConfig.cmake"),
                                                       QStringLiteral("-B"), out});
    QVERIFY2(cpack.code == 0, qPrintable(cpack.output));
    const QString arch =
        Run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).output.trimmed();
    // cpack names the file name_version_architecture.deb; the architecture comes from dpkg itself,
    // so the names match this machine.
    m_main = QStringLiteral("%1/kalvero-catalog_%2_%3.deb").arg(out, QStringLiteral(KALVERO_VERSION), arch);
    m_demo =
        QStringLiteral("%1/kalvero-catalog-demo_%2_%3.deb").arg(out, QStringLiteral(KALVERO_VERSION), arch);
    // If a file is missing, the message lists what cpack did write to the folder.
    QVERIFY2(QFileInfo::exists(m_main), qPrintable(QDir(out).entryList().join(QLatin1Char(' '))));
    QVERIFY2(QFileInfo::exists(m_demo), qPrintable(QDir(out).entryList().join(QLatin1Char(' '))));

    // Computed from the linked libraries, and listed: what Qt and the Firebird client load at run time.
    const QString depends = Field(m_main, QStringLiteral("Depends"));
    // The trailing space in "libqt6sql6 " keeps it from matching inside "libqt6sql6-ibase", which
    // is checked separately.
    for (const char* needed : {"libqt6widgets6", "libqt6sql6 ", "libc6", "libqt6sql6-ibase",
                               "firebird3.0-server-core", "qt6-qpa-plugins", "qt6-image-formats-plugins"})
        QVERIFY2(depends.contains(QLatin1String(needed)), qPrintable(depends));
    const QString demoDepends = Field(m_demo, QStringLiteral("Depends"));
    // The demo must require exactly this build's version of the main package.
    QVERIFY2(demoDepends.contains(QStringLiteral("kalvero-catalog (= " KALVERO_VERSION ")")),
             qPrintable(demoDepends));
}

void TestPackage::installsIntoTheMachine() {
    QVERIFY(QFileInfo::exists(m_main) && QFileInfo::exists(m_demo));
    // Set before dpkg -i runs, so a half-finished install is still purged in cleanup.
    m_touched = true;
    const Result install = Dpkg({QStringLiteral("-i"), m_main, m_demo});
    QVERIFY2(install.code == 0, qPrintable(install.output));
    for (const QString& package : kPackages)
        QVERIFY(Installed(package));

    // Each command in /usr/bin must lead to the program of the same name in kProgramDir and report
    // this build's version.
    for (const char* program : {"KalveroCatalog", "KalveroCatalogStart", "KalveroCatalogBuilder"}) {
        const QString link = QStringLiteral("/usr/bin/%1").arg(QString::fromLatin1(program));
        QCOMPARE(QFileInfo(link).canonicalFilePath(),
                 kProgramDir + QLatin1Char('/') + QString::fromLatin1(program));
        const Result version = Run(link, {QStringLiteral("--version")});
        QCOMPARE(version.code, 0);
        QVERIFY2(version.output.contains(QStringLiteral(KALVERO_VERSION)), qPrintable(version.output));
    }
    for (const char* file : {"KALVERO.FDB", "hints.ini", "title_nobuttons_bw.bmp", "buttons/u1-txt.png",
                             "skins/Office2007 Black.qss"})
        QVERIFY2(QFileInfo::exists(kProgramDir + QLatin1Char('/') + QString::fromLatin1(file)), file);
    // A missing or unreadable icon loads as a null image, so the size comparison fails.
    for (const int size : {16, 32, 48, 256}) {
        const QImage icon(
            QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/kalvero-catalog.png").arg(size));
        QCOMPARE(icon.size(), QSize(size, size));
    }
    const QString desktop = QStringLiteral("/usr/share/applications/kalvero-catalog.desktop");
    QVERIFY(QFileInfo::exists(desktop));
    if (!QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty()) {
        const Result valid = Run(QStringLiteral("desktop-file-validate"), {desktop});
        // Any output at all counts as a failure, so hints fail the check too, not only errors.
        QVERIFY2(valid.code == 0 && valid.output.trimmed().isEmpty(), qPrintable(valid.output));
    }
}

void TestPackage::installedCatalogueShowsItsWindow() {
    QVERIFY(Installed(QStringLiteral("kalvero-catalog-demo")));
    TestSupport::XServer x;
    QVERIFY(x.start());
    const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    // The runtime folder is made owner-only before it is handed to the catalogue as
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The installed program finds its catalogue by itself: nothing points it anywhere.
    env.remove(QStringLiteral("KALVERO_PROGRAM_DIR"));
    env.insert(QStringLiteral("DISPLAY"), x.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("KALVERO_START_PAUSE_MS"), QStringLiteral("0"));
    QProcess catalogue;
    catalogue.setProcessEnvironment(env);
    catalogue.setWorkingDirectory(m_dir.path());
    catalogue.setProcessChannelMode(QProcess::MergedChannels);
    catalogue.start(QStringLiteral("/usr/bin/KalveroCatalog"), {});
    QVERIFY(catalogue.waitForStarted());
    bool shown = false;
    QElapsedTimer clock;
    clock.start();
    // Polls until the window is shown, the time limit passes or the catalogue exits.
    // waitForFinished(200) serves as a 200 ms pause that returns early if the process ends.
    while (!shown && clock.elapsed() < kStartLimitMs && catalogue.state() == QProcess::Running) {
        shown = TestSupport::MainWindowShown(x.display(), catalogue.processId());
        if (!shown)
            catalogue.waitForFinished(200);
    }
    // After 30 s without an end the process is killed, so no catalogue outlives the test.
    if (catalogue.state() == QProcess::Running)
        catalogue.terminate(); // SIGTERM to our own process: the catalogue ends as at logout
    const bool ended = catalogue.waitForFinished(30000);
    if (!ended) {
        catalogue.kill();
        catalogue.waitForFinished();
    }
    // The checks come after the shutdown so that a failed check never leaves the process running.
    // The output is read only after the process has ended, so it is complete.
    QVERIFY2(shown, qPrintable(QString::fromLocal8Bit(catalogue.readAll())));
    QVERIFY(ended);
    QCOMPARE(catalogue.exitStatus(), QProcess::NormalExit);
    // A normal exit with code 0 after SIGTERM means the catalogue handled the signal and shut down
    // by itself.
    QCOMPARE(catalogue.exitCode(), 0);
}

void TestPackage::removesEverything() {
    QVERIFY(Installed(QStringLiteral("kalvero-catalog")));
    QStringList files;
    // The list is taken before removal, since dpkg-query has nothing to list once the packages are
    // purged.
    const Result listed = Run(QStringLiteral("dpkg-query"), QStringList{QStringLiteral("-L")} + kPackages);
    QCOMPARE(listed.code, 0);
    for (const QString& path : listed.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QFileInfo info(path);
        // Folders such as /usr/bin are shared with other packages and stay; everything else must go.
        if (info.isSymLink() || !info.isDir())
            files << path;
    }
    // More than 20 entries guards against an empty or cut-short list that would let the leftover
    // check pass with nothing to check.
    QVERIFY(files.size() > 20);

    const Result remove = Dpkg(QStringList{QStringLiteral("-r")} + kPackages);
    QVERIFY2(remove.code == 0, qPrintable(remove.output));
    // -r removes the programs and -P then purges the configuration files as well.
    const Result purge = Dpkg(QStringList{QStringLiteral("-P")} + kPackages);
    QVERIFY2(purge.code == 0, qPrintable(purge.output));
    m_touched = false;

    for (const QString& package : kPackages)
        QVERIFY(!Installed(package));
    QStringList left;
    for (const QString& path : files) {
        const QFileInfo info(path);
        // isSymLink is checked too, because exists() follows a link and reports false for one
        // whose target is gone.
        if (info.exists() || info.isSymLink())
            left << path;
    }
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
    // The message names whatever is still inside the folder.
    QVERIFY2(!QFileInfo::exists(kProgramDir),
             qPrintable(QDir(kProgramDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ')));
}

// The outcome is not checked: this is a last purge after an earlier failure, and the test has
// already failed by then.
void TestPackage::cleanupTestCase() {
    // A failure half way must not leave the packages in the machine.
    if (m_touched)
        Dpkg(QStringList{QStringLiteral("-P")} + kPackages);
}

// This process opens no window; the catalogue's window belongs to the child process on the test's
// own X server.
QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
