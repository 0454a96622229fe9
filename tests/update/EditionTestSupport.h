#pragma once

// What the edition tests share: catalogues built and published by the builder's own code, and the small HTTP
// server of tests/support/edition_server.py started on loopback and ended by its pid.
#include "PublishEdition.h"
#include "TestSupport.h"
#include "update/EditionFetcher.h"
#include "update/EditionInfo.h"
#include "update/EditionStore.h"

#include <QDirIterator>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace EditionTest {

inline QString ServerScript() {
    return QStringLiteral(KALVERO_SOURCE_DIR "/tests/support/edition_server.py");
}

// The test's HTTP server: serves one folder; ended by its pid when stopped or destroyed.
class Server final {
public:
    // Extra arguments: "--rate N", "--no-range", "--stall" (see the script).
    bool Start(const QString& root, const QStringList& extra = {}, int port = 0) {
        static int started = 0;
        m_log = root + QStringLiteral("/../server-%1.log").arg(++started);
        QStringList args{ServerScript(), root, QStringLiteral("--log"), m_log};
        if (port > 0)
            args << QStringLiteral("--port") << QString::number(port);
        m_process.start(QStringLiteral("python3"), args + extra);
        if (!m_process.waitForStarted(30000))
            return false;
        // The first line names the port once the server listens.
        QDeadlineTimer limit(60000);
        while (!m_process.canReadLine() && !limit.hasExpired() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(200);
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.startsWith("port "))
            return false;
        m_port = line.mid(5).toInt();
        return m_port > 0;
    }
    void Stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill(); // by its pid; it holds nothing that needs an orderly end
        m_process.waitForFinished(30000);
    }
    ~Server() { Stop(); }
    int Port() const { return m_port; }
    QString Address() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    // The requests it answered, one line each: "GET /name range=<Range or ->".
    QStringList Requests() const {
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QProcess m_process;
    QString m_log;
    int m_port = 0;
};

// A small catalogue built by the builder as edition `number` of "kalvero" trusting key; the pattern "Бел-89"
// is named "Бел-<number>" so the editions differ in what they list. extra files join the source.
inline QString BuildEdition(const QString& dir, int number, const QByteArray& key,
                            const QMap<QString, QByteArray>& extra = {}, const QString& address = {}) {
    QMap<QString, QByteArray> source = TestSupport::SmallCatalogSource();
    source[QStringLiteral("patterns.txt")].replace("Бел-89", QStringLiteral("Бел-%1").arg(number).toUtf8());
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        source[it.key()] = it.value();
    EditionInfo info;
    info.catalogue = QStringLiteral("kalvero");
    info.number = number;
    info.date = QDate(2026, 12, number % 28 + 1);
    info.title = QStringLiteral("Каталог шин");
    info.key = key;
    info.address = address;
    BuildOptions options;
    options.editionFile = EditionInfoText(info);
    return TestSupport::BuildFixture(dir, source, options);
}

inline EditionManifest Publish(const QString& catalogue, const QString& publishDir,
                               const EditionSigning::KeyPair& key, int number) {
    PublishOptions options;
    options.catalogue = QStringLiteral("kalvero");
    options.edition = number;
    options.title = QStringLiteral("Каталог шин");
    options.date = QDate(2026, 12, number % 28 + 1);
    options.minProgram = QVersionNumber(1, 0);
    options.key = key;
    options.compressionLevel = 1;
    return PublishEdition(catalogue, publishDir, options);
}

// A manifest for a pack made by hand, signed with key, as the newest edition in publishDir.
inline void SignPack(const QString& publishDir, const QString& pack, const EditionSigning::KeyPair& key,
                     int number, const QString& catalogue = QStringLiteral("kalvero"),
                     const QVersionNumber& minProgram = QVersionNumber(1, 0)) {
    EditionManifest m;
    m.catalogue = catalogue;
    m.edition = number;
    m.date = QDate(2026, 12, 1);
    m.title = QStringLiteral("Каталог шин");
    m.pack = QFileInfo(pack).fileName();
    m.size = QFileInfo(pack).size();
    m.sha256 = EditionSigning::FileSha256Hex(pack);
    m.unpackedSize = 64 << 20;
    m.files = 1000;
    m.minProgram = minProgram;
    TestSupport::WriteBytes(QDir(publishDir).filePath(LatestManifestName(QStringLiteral("kalvero"))),
                            SignedManifest(m, key.secretKey));
}

struct FetchResult {
    TEditionFetcher::Outcome outcome = TEditionFetcher::Outcome::Running;
    QString problem;
    bool tell = false;
    bool badTransfer = false; // refused for the bytes that came, not for the edition
    qint64 retryInMs = -1;
};

// Runs one check to its end, as the program runs it: against the catalogue `trusted` at edition `current`.
inline FetchResult Fetch(const QString& address, const EditionInfo& trusted, int current,
                         const QString& store, const QString& programDir = QStringLiteral("/")) {
    TEditionFetcher::Setup setup;
    setup.address = ParseUpdateAddress(address, programDir);
    setup.trusted = trusted;
    setup.currentNumber = current;
    setup.store = store;
    setup.program = ProgramVersion();
    TEditionFetcher fetcher(setup);
    QSignalSpy finished(&fetcher, &TEditionFetcher::Finished);
    fetcher.Start();
    if (finished.isEmpty())
        finished.wait(120000);
    return {fetcher.Result(), fetcher.Problem(), fetcher.ShouldTell(), fetcher.BadTransfer(),
            fetcher.RetryInMs()};
}

// Every entry below a folder with its size, except what a check may change without changing an edition
// (the record of what the user was told).
inline QStringList StoreListing(const QString& store) {
    QStringList lines;
    QDirIterator it(store, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(store).relativeFilePath(path);
        if (name == QLatin1String("told") || name.startsWith(QLatin1String("download")))
            continue;
        lines << QStringLiteral("%1 %2").arg(name).arg(it.fileInfo().isDir() ? -1 : it.fileInfo().size());
    }
    lines.sort();
    return lines;
}

// Copies a folder's files (no subfolders) into another.
inline bool CopyFolder(const QString& from, const QString& to) {
    if (!QDir().mkpath(to))
        return false;
    for (const QString& name : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            return false;
    return true;
}

} // namespace EditionTest
