// How long installing an edition takes, as the program does it in the background: the manifest checked, the
// pack downloaded (HTTP or a folder), its SHA-256 checked, unpacked and put in place; then the two local
// steps alone. Usage: bench_editions CATALOGUE ADDRESS STORE — CATALOGUE is the catalogue beside the program
// (its edition.ini names the key), ADDRESS where the edition is published, STORE an empty folder for the
// editions.
#include "update/EditionFetcher.h"
#include "update/EditionManifest.h"
#include "update/EditionSigning.h"
#include "update/EditionStore.h"
#include "update/SafeUnpack.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_editions CATALOGUE ADDRESS STORE\n");
        return 2;
    }
    TEditionFetcher::Setup setup;
    setup.trusted = ReadEditionInfo(QString::fromLocal8Bit(argv[1]));
    setup.address = ParseUpdateAddress(QString::fromLocal8Bit(argv[2]), QDir::currentPath());
    setup.currentNumber = setup.trusted.number;
    setup.store = QString::fromLocal8Bit(argv[3]);
    setup.program = ProgramVersion();
    TEditionFetcher fetcher(setup);
    QElapsedTimer timer;
    QObject::connect(&fetcher, &TEditionFetcher::Finished, &app, [&] { app.quit(); });
    timer.start();
    fetcher.Start();
    if (fetcher.Result() == TEditionFetcher::Outcome::Running)
        app.exec();
    const qint64 installMs = timer.elapsed();
    if (fetcher.Result() != TEditionFetcher::Outcome::Installed) {
        std::fprintf(stderr, "not installed: %s\n", qUtf8Printable(fetcher.Problem()));
        return 1;
    }
    const EditionStore store(setup.store);
    const QString folder = store.EditionFolder(fetcher.Edition());
    QFile kept(folder + QStringLiteral("/.kalvero-manifest"));
    kept.open(QIODevice::ReadOnly);
    const EditionManifest m = VerifyManifest(kept.readAll(), setup.trusted.key).manifest;
    std::printf("edition %d: pack %.2f MB, unpacked %.1f MB in %lld entries\n", m.edition, m.size / 1e6,
                m.unpackedSize / 1e6, static_cast<long long>(m.files));
    std::printf("install (manifest, download, SHA-256, unpack, put in place): %.2f s\n", installMs / 1000.0);
    // The local steps again on the published pack, when it lies in a folder.
    if (setup.address.kind == UpdateAddress::Kind::Folder) {
        const QString pack = setup.address.FilePath(m.pack);
        timer.restart();
        const QString sha = EditionSigning::FileSha256Hex(pack);
        const qint64 hashMs = timer.elapsed();
        timer.restart();
        const QString again = setup.store + QStringLiteral("/bench-unpack");
        QDir(again).removeRecursively();
        const UnpackResult r = UnpackEdition(pack, again, {m.unpackedSize, m.files});
        const qint64 unpackMs = timer.elapsed();
        QDir(again).removeRecursively();
        std::printf("of it: SHA-256 %.2f s (%s), unpack %.2f s (%s)\n", hashMs / 1000.0,
                    sha == m.sha256 ? "matches" : "DIFFERS", unpackMs / 1000.0,
                    r.ok() ? "ok" : qUtf8Printable(r.problem));
    }
    return 0;
}
