// The check for a newer edition against a real HTTP server on loopback (and a shop's folder): a newer edition
// is downloaded, verified and installed into the user's store, and chosen at the next start; every edition
// that does not check out is refused, told once, and leaves the store as it was, with the current edition
// still opening; an interrupted download resumes where it stopped; no server, or one that never answers, is
// silent; a full disc refuses the edition before anything is written.
#include "EditionTestSupport.h"
#include "update/EditionChoice.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace EditionTest;
using Outcome = TEditionFetcher::Outcome;

namespace {
bool g_privateMounts = false;
}

class TestEditionFetch final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    EditionSigning::KeyPair m_dealer = EditionSigning::NewKeyPair();
    EditionSigning::KeyPair m_stranger = EditionSigning::NewKeyPair();
    QString m_base;         // the catalogue beside the program: edition 1, trusting the dealer
    QString m_three;        // edition 3, built
    QString m_publishedOne; // edition 1 (the disc's), published
    QString m_publishedTwo; // edition 2, published
    QString m_published;    // edition 3, published as the dealer does
    EditionInfo m_trusted;
    int m_run = 0;

    // A fresh run: a copy of a published folder to change, and the user's store where a start looks for it,
    // holding edition 2 fetched earlier (the edition in use).
    struct Place {
        QString root;
        QString published;
        QString store;
    };
    Place FreshPlace(const QString& from) {
        Place p;
        p.root = m_dir.filePath(QStringLiteral("run-%1").arg(++m_run));
        p.published = p.root + QStringLiteral("/published");
        p.store = StoreUnder(p.root);
        [&] {
            QVERIFY(CopyFolder(from, p.published));
            const FetchResult two = Fetch(m_publishedTwo, m_trusted, 1, p.store);
            QVERIFY2(two.outcome == Outcome::Installed, qPrintable(two.problem));
        }();
        return p;
    }
    QString PackIn(const QString& published) const {
        return QDir(published).filePath(PackName(QStringLiteral("kalvero"), 3));
    }

    // A start chooses edition `opened` (fetched, or the disc's) and it opens, listing its own patterns.
    void CurrentEditionStillOpens(int opened) {
        TEditionChoice choice;
        choice.Decide(m_base);
        QCOMPARE(choice.Opened().number, opened);
        auto db = TestSupport::OpenCatalog(choice.Folder());
        QCOMPARE(db->QueryInt(QStringLiteral("select count(*) from p_picture where cnm_protector = '%1'")
                                  .arg(QStringLiteral("Бел-%1").arg(opened))),
                 1);
    }

    // The store a start looks at, with the user's data folder under root.
    QString StoreUnder(const QString& root) const {
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
        return EditionStore::FolderFor(m_trusted);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        TEditionFetcher::SetTransferTimeoutMs(20000);
        m_base = BuildEdition(m_dir.filePath(QStringLiteral("base")), 1, m_dealer.publicKey);
        m_trusted = ReadEditionInfo(m_base);
        QCOMPARE(m_trusted.number, 1);
        QCOMPARE(m_trusted.key, m_dealer.publicKey);
        m_publishedOne = m_dir.filePath(QStringLiteral("published-one"));
        Publish(m_base, m_publishedOne, m_dealer, 1);
        m_publishedTwo = m_dir.filePath(QStringLiteral("published-two"));
        Publish(BuildEdition(m_dir.filePath(QStringLiteral("two")), 2, m_dealer.publicKey), m_publishedTwo,
                m_dealer, 2);
        m_three = BuildEdition(m_dir.filePath(QStringLiteral("three")), 3, m_dealer.publicKey);
        m_published = m_dir.filePath(QStringLiteral("published"));
        Publish(m_three, m_published, m_dealer, 3);
    }

    // Over HTTP, from a file:// address and from a plain folder path.
    void newerEditionIsInstalledAndOpensNext_data() {
        QTest::addColumn<QString>("form");
        QTest::newRow("http") << "http";
        QTest::newRow("file address") << "file";
        QTest::newRow("folder path") << "path";
    }
    void newerEditionIsInstalledAndOpensNext() {
        QFETCH(QString, form);
        const QString root = m_dir.filePath(QStringLiteral("run-%1").arg(++m_run));
        const QString store = StoreUnder(root);
        Server server;
        QString address = m_published;
        if (form == QLatin1String("http")) {
            QVERIFY(server.Start(m_published));
            address = server.Address();
        } else if (form == QLatin1String("file")) {
            address = QUrl::fromLocalFile(m_published).toString();
        }
        CurrentEditionStillOpens(1);
        const FetchResult r = Fetch(address, m_trusted, 1, store);
        QVERIFY2(r.outcome == Outcome::Installed, qPrintable(r.problem));
        QVERIFY(!r.tell);
        QCOMPARE(EditionStore(store).Editions(), QVector<int>{3});
        QVERIFY(!QFileInfo::exists(EditionStore(store).DownloadFolder()));
        CurrentEditionStillOpens(3);
        // Once there, it is not fetched again.
        QCOMPARE(int(Fetch(address, m_trusted, 3, store).outcome), int(Outcome::NothingNew));
    }

    // Each is refused (or, for an older edition, left alone) with the store as it was and the current edition
    // still opening; a refusal is told once and the refused pack is not downloaded again.
    void editionThatDoesNotCheckOutIsRefused_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("problem");
        const int refused = int(Outcome::Refused);
        QTest::newRow("tampered pack") << "pack-byte" << refused << "SHA-256";
        QTest::newRow("tampered manifest") << "manifest-number" << refused << "подпись";
        QTest::newRow("wrong key") << "stranger" << refused << "подпись";
        QTest::newRow("older edition") << "older" << int(Outcome::NothingNew) << "";
        QTest::newRow("truncated pack") << "truncate" << refused << "размер";
        QTest::newRow("pack with ../") << "dotdot" << refused << "недопустимый путь";
        QTest::newRow("pack with a link out") << "link" << refused << "ссылка";
        QTest::newRow("needs a newer program") << "program" << refused << "версии 99.0";
        QTest::newRow("another catalogue's edition") << "other" << refused << "другого каталога";
    }
    void editionThatDoesNotCheckOutIsRefused() {
        QFETCH(QString, change);
        QFETCH(int, outcome);
        QFETCH(QString, problem);
        const Place place = FreshPlace(change == QLatin1String("older") ? m_publishedOne : m_published);
        const QString latest = QDir(place.published).filePath(QStringLiteral("kalvero.manifest"));
        const QString pack = PackIn(place.published);
        if (change == QLatin1String("pack-byte")) {
            QFile f(pack);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(f.size() / 2));
            const char c = f.peek(1).at(0);
            f.write(QByteArray(1, char(c ^ 0x5a)));
        } else if (change == QLatin1String("manifest-number")) {
            QByteArray text = TestSupport::ReadBytes(latest);
            text.replace("edition=3", "edition=4");
            TestSupport::WriteBytes(latest, text);
        } else if (change == QLatin1String("stranger")) {
            SignPack(place.published, pack, m_stranger, 3);
        } else if (change == QLatin1String("truncate")) {
            QVERIFY(QFile::resize(pack, QFileInfo(pack).size() - 1000));
        } else if (change == QLatin1String("dotdot") || change == QLatin1String("link")) {
            // The dealer's own key signs it: the pack itself must be what is refused.
            const QString unpacked = place.root + QStringLiteral("/crafted");
            QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-rL"), m_three, unpacked}), 0);
            QByteArray names = "edition.ini\nKALVERO.FDB\n";
            if (change == QLatin1String("dotdot")) {
                TestSupport::WriteBytes(place.root + QStringLiteral("/escaped"), "x");
                names += "../escaped\n";
            } else {
                QVERIFY(QDir().mkpath(unpacked + QStringLiteral("/picture")));
                QVERIFY(QFile::link(QStringLiteral("/etc"), unpacked + QStringLiteral("/picture/out")));
                names += "picture\npicture/out\n";
            }
            TestSupport::WriteBytes(place.root + QStringLiteral("/names"), names);
            QVERIFY(QFile::remove(pack));
            // -P keeps "../" in the member names, as an attacker's tar would.
            QCOMPARE(QProcess::execute(QStringLiteral("tar"),
                                       {QStringLiteral("-cJPf"), pack, QStringLiteral("-C"), unpacked,
                                        QStringLiteral("--no-recursion"), QStringLiteral("-T"),
                                        place.root + QStringLiteral("/names")}),
                     0);
            SignPack(place.published, pack, m_dealer, 3);
        } else if (change == QLatin1String("program")) {
            SignPack(place.published, pack, m_dealer, 3, QStringLiteral("kalvero"), QVersionNumber(99, 0));
        } else if (change == QLatin1String("other")) {
            SignPack(place.published, pack, m_dealer, 3, QStringLiteral("trucks"));
        }
        Server server;
        QVERIFY(server.Start(place.published));
        const QStringList before = StoreListing(place.store);
        QVERIFY(!before.isEmpty());
        const FetchResult first = Fetch(server.Address(), m_trusted, 2, place.store);
        QVERIFY2(int(first.outcome) == outcome,
                 qPrintable(QStringLiteral("%1: %2").arg(int(first.outcome)).arg(first.problem)));
        QVERIFY2(first.problem.contains(problem), qPrintable(first.problem));
        QCOMPARE(first.tell, outcome == int(Outcome::Refused));
        QCOMPARE(StoreListing(place.store), before);
        QVERIFY(!QFileInfo::exists(EditionStore(place.store).DownloadFolder()));
        // "../escaped" from the unpack folder would be the store's own.
        QVERIFY(!QFileInfo::exists(QDir(place.store).filePath(QStringLiteral("escaped"))));
        // Told once; the refused pack is not asked for again.
        const int packRequests = server.Requests().filter(QStringLiteral(".tar.xz")).size();
        const FetchResult second = Fetch(server.Address(), m_trusted, 2, place.store);
        QCOMPARE(int(second.outcome), outcome);
        QVERIFY(!second.tell);
        QCOMPARE(server.Requests().filter(QStringLiteral(".tar.xz")).size(), packRequests);
        QCOMPARE(StoreListing(place.store), before);
        CurrentEditionStillOpens(2);
    }

    // The server goes away in the middle of the download: the edition is not installed, what came is kept,
    // and the next check asks only for the rest. A server that ignores the range sends the whole pack again.
    void interruptedDownloadResumes_data() {
        QTest::addColumn<bool>("rangeHonoured");
        QTest::newRow("server sends the rest") << true;
        QTest::newRow("server sends the whole pack again") << false;
    }
    void interruptedDownloadResumes() {
        QFETCH(bool, rangeHonoured);
        const QString root = m_dir.filePath(QStringLiteral("run-%1").arg(++m_run));
        // Noise that does not compress, so the pack is big enough to be caught in the middle.
        QByteArray noise(600 * 1024, Qt::Uninitialized);
        for (char& c : noise)
            c = char(QRandomGenerator::global()->generate());
        const QString five = BuildEdition(root + QStringLiteral("/five"), 5, m_dealer.publicKey,
                                          {{QStringLiteral("picture/Nokian/noise.jpg"), noise}});
        const QString published = root + QStringLiteral("/published");
        const EditionManifest m = Publish(five, published, m_dealer, 5);
        const QString store = root + QStringLiteral("/store");
        const QString part =
            QDir(EditionStore(store).DownloadFolder()).filePath(m.pack + QStringLiteral(".part"));

        TEditionFetcher::Setup setup;
        setup.trusted = m_trusted;
        setup.currentNumber = 1;
        setup.store = store;
        setup.program = ProgramVersion();
        {
            Server slow;
            QVERIFY(slow.Start(published, {QStringLiteral("--rate"), QStringLiteral("100000")}));
            setup.address = ParseUpdateAddress(slow.Address(), QStringLiteral("/"));
            TEditionFetcher fetcher(setup);
            QSignalSpy finished(&fetcher, &TEditionFetcher::Finished);
            QSignalSpy progress(&fetcher, &TEditionFetcher::Downloading);
            fetcher.Start();
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(part).size() > 100 * 1024, 60000);
            slow.Stop();
            QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 60000);
            QCOMPARE(int(fetcher.Result()), int(Outcome::Interrupted));
            QVERIFY(!fetcher.ShouldTell());
            QVERIFY(progress.size() >= 2);
        }
        const qint64 kept = QFileInfo(part).size();
        QVERIFY2(kept > 0 && kept < m.size, qPrintable(QString::number(kept)));
        QCOMPARE(EditionStore(store).Editions(), QVector<int>());

        Server again;
        QVERIFY(again.Start(published,
                            rangeHonoured ? QStringList() : QStringList{QStringLiteral("--no-range")}));
        const FetchResult r = Fetch(again.Address(), m_trusted, 1, store);
        QVERIFY2(r.outcome == Outcome::Installed, qPrintable(r.problem));
        QCOMPARE(EditionStore(store).Editions(), QVector<int>{5});
        QVERIFY(again.Requests().contains(QStringLiteral("GET /%1 range=bytes=%2-").arg(m.pack).arg(kept)));
        QVERIFY(!QFileInfo::exists(part));
    }

    // Nobody listening, and a server that takes the connection and never answers: nothing to tell, nothing
    // written but the empty store.
    void unreachableServerIsSilent_data() {
        QTest::addColumn<bool>("stalled");
        QTest::newRow("no server") << false;
        QTest::newRow("server never answers") << true;
    }
    void unreachableServerIsSilent() {
        QFETCH(bool, stalled);
        const QString root = m_dir.filePath(QStringLiteral("run-%1").arg(++m_run));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/served")));
        Server server;
        QString address;
        if (stalled) {
            QVERIFY(server.Start(root + QStringLiteral("/served"), {QStringLiteral("--stall")}));
            address = server.Address();
            TEditionFetcher::SetTransferTimeoutMs(1500);
        } else {
            // A port that was free a moment ago: its server is gone.
            QVERIFY(server.Start(root + QStringLiteral("/served")));
            address = server.Address();
            server.Stop();
        }
        const auto restore = qScopeGuard([] { TEditionFetcher::SetTransferTimeoutMs(20000); });
        const QString store = root + QStringLiteral("/store");
        const FetchResult r = Fetch(address, m_trusted, 1, store);
        QCOMPARE(int(r.outcome), int(Outcome::Unreachable));
        QVERIFY(!r.tell);
        QCOMPARE(StoreListing(store), QStringList());
        if (stalled)
            QVERIFY(server.Requests().contains(QStringLiteral("STALL")));
    }

    // The user's folder on a disc too small for the edition: refused before a byte is written, told once.
    void fullDiscRefusesTheEdition() {
        if (!g_privateMounts)
            QSKIP("a memory file system of a fixed size needs root (a private mount namespace)");
        const QString root = m_dir.filePath(QStringLiteral("run-%1").arg(++m_run));
        const QString small = root + QStringLiteral("/small");
        QVERIFY(QDir().mkpath(small));
        QVERIFY(::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=512k") == 0);
        const auto unmount =
            qScopeGuard([&] { ::umount2(QFile::encodeName(small).constData(), MNT_DETACH); });
        const QString store = small + QStringLiteral("/store");
        Server server;
        QVERIFY(server.Start(m_published));
        const FetchResult r = Fetch(server.Address(), m_trusted, 1, store);
        QCOMPARE(int(r.outcome), int(Outcome::NoSpace));
        QVERIFY2(r.problem.contains(QStringLiteral("недостаточно места")), qPrintable(r.problem));
        QVERIFY(r.tell);
        QCOMPARE(StoreListing(store), QStringList());
        QVERIFY(server.Requests().filter(QStringLiteral(".tar.xz")).isEmpty());
        QVERIFY(!Fetch(server.Address(), m_trusted, 1, store).tell);
    }
};

int main(int argc, char** argv) {
    // A private mount namespace, entered while the process has one thread, lets root mount a small disc.
    if (::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)
        g_privateMounts = true;
    QCoreApplication app(argc, argv);
    InitDatabaseModule();
    TestEditionFetch test;
    const int rc = QTest::qExec(&test, argc, argv);
    ReleaseDatabaseModule();
    return rc;
}

#include "tst_edition_fetch.moc"
