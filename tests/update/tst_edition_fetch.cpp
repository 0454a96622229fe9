// The check for a newer edition against a real HTTP server on loopback (and a shop's folder): a newer edition
// is downloaded, verified and installed into the user's store, and chosen at the next start; every edition
// that does not check out is refused, told once, and leaves the store as it was, with the current edition
// still opening; a pack spoilt on the way is a failed download, fetched again at a later check, while a
// refusal of the signed content holds until the dealer corrects it; an interrupted download resumes where it
// stopped; no server, or one that never answers, is silent; a full disc refuses the edition before anything
// is written.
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

    // What an interrupted download of the edition published at place leaves in the store: a part of its pack,
    // bound to its manifest.
    static void LeavePart(const Place& place, const QByteArray& part) {
        const QString download = EditionStore(place.store).DownloadFolder();
        QVERIFY(QDir().mkpath(download));
        TestSupport::WriteBytes(
            download + QStringLiteral("/manifest"),
            TestSupport::ReadBytes(QDir(place.published).filePath(QStringLiteral("kalvero.manifest"))));
        TestSupport::WriteBytes(
            QDir(download).filePath(PackName(QStringLiteral("kalvero"), 3) + QStringLiteral(".part")), part);
    }
    static QByteArray Noise(qint64 size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& c : bytes)
            c = char(QRandomGenerator::global()->generate());
        return bytes;
    }
    // The requests for edition 3's pack a server answered, by their Range ("-": none).
    static QStringList PackRanges(const Server& server) {
        QStringList ranges;
        const QString prefix = QStringLiteral("GET /%1 range=").arg(PackName(QStringLiteral("kalvero"), 3));
        for (const QString& line : server.Requests())
            if (line.startsWith(prefix))
                ranges << line.mid(prefix.size());
        return ranges;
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

    // Bytes spoilt on the way or on the server say nothing against the signed edition: the check fails (told
    // once, nothing of the bad bytes kept, the store as it was), and a later check of the same manifest, the
    // right bytes served by then, fetches the whole pack again and installs it.
    void badTransferIsFetchedAgain_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("problem");
        QTest::newRow("one flipped bit") << "flip" << QStringLiteral("SHA-256");
        QTest::newRow("random bytes of the right length") << "random" << QStringLiteral("SHA-256");
        QTest::newRow("wrong Content-Length") << "length" << QStringLiteral("размер");
        QTest::newRow("416 on resume") << "416" << QStringLiteral("размер");
        QTest::newRow("wrong Content-Range on resume") << "range" << QStringLiteral("размер");
        QTest::newRow("truncated upload, corrected") << "truncated" << QStringLiteral("размер");
        QTest::newRow("mirror folder read while being copied") << "copying" << QStringLiteral("размер");
    }
    void badTransferIsFetchedAgain() {
        QFETCH(QString, fault);
        QFETCH(QString, problem);
        qputenv("KALVERO_EDITION_RETRY_MS", "1");
        const auto restore = qScopeGuard([] { qunsetenv("KALVERO_EDITION_RETRY_MS"); });
        const Place place = FreshPlace(m_published);
        const QString pack = PackIn(place.published);
        const QByteArray genuine = TestSupport::ReadBytes(pack);
        const qint64 half = genuine.size() / 2;
        QStringList serverArgs;
        if (fault == QLatin1String("flip")) {
            QByteArray bytes = genuine;
            bytes[half] = char(bytes[half] ^ 0x10);
            TestSupport::WriteBytes(pack, bytes);
        } else if (fault == QLatin1String("random")) {
            TestSupport::WriteBytes(pack, Noise(genuine.size()));
        } else if (fault == QLatin1String("length")) {
            serverArgs << QStringLiteral("--bad-length") << QStringLiteral("7");
        } else if (fault == QLatin1String("416")) {
            // The server's pack is shorter than the part: nothing lies beyond it.
            LeavePart(place, genuine.left(half));
            TestSupport::WriteBytes(pack, genuine.left(half / 2));
        } else if (fault == QLatin1String("range")) {
            // The server's pack goes on past the signed size.
            LeavePart(place, genuine.left(half));
            TestSupport::WriteBytes(pack, genuine + QByteArray(1000, 'x'));
        } else if (fault == QLatin1String("truncated")) {
            TestSupport::WriteBytes(pack, genuine.left(genuine.size() - 1000));
        } else if (fault == QLatin1String("copying")) {
            TestSupport::WriteBytes(pack, genuine.left(half));
        }
        // A shop's mirror read as a folder, the others over HTTP.
        const bool folder = fault == QLatin1String("copying");
        Server server;
        if (!folder)
            QVERIFY(server.Start(place.published, serverArgs));
        QString address = folder ? place.published : server.Address();
        const QStringList before = StoreListing(place.store);

        const FetchResult first = Fetch(address, m_trusted, 2, place.store);
        QVERIFY2(first.outcome == Outcome::Refused && first.badTransfer,
                 qPrintable(QStringLiteral("%1: %2").arg(int(first.outcome)).arg(first.problem)));
        QVERIFY2(first.problem.contains(problem), qPrintable(first.problem));
        QVERIFY(first.tell);
        QVERIFY(first.retryInMs >= 0);
        QCOMPARE(StoreListing(place.store), before);
        QVERIFY(!QFileInfo::exists(EditionStore(place.store).DownloadFolder()));
        // A part the server could not go on with was dropped and the pack asked for from its start.
        if (fault == QLatin1String("416") || fault == QLatin1String("range"))
            QCOMPARE(PackRanges(server),
                     QStringList({QStringLiteral("bytes=%1-").arg(half), QStringLiteral("-")}));

        // The right bytes are served again.
        TestSupport::WriteBytes(pack, genuine);
        if (fault == QLatin1String("length")) {
            server.Stop();
            QVERIFY(server.Start(place.published));
            address = server.Address();
        }
        const int asked = PackRanges(server).size();
        // Checks within the pause after the failure (1 ms here) ask for nothing; the first after it installs.
        FetchResult later;
        QDeadlineTimer bound(60000);
        do {
            later = Fetch(address, m_trusted, 2, place.store);
        } while (later.badTransfer && !bound.hasExpired());
        QVERIFY2(later.outcome == Outcome::Installed,
                 qPrintable(QStringLiteral("%1: %2").arg(int(later.outcome)).arg(later.problem)));
        QCOMPARE(EditionStore(place.store).Editions(), QVector<int>({2, 3}));
        QVERIFY(!QFileInfo::exists(EditionStore(place.store).DownloadFolder()));
        if (!folder)
            QCOMPARE(PackRanges(server).mid(asked), QStringList{QStringLiteral("-")});
        CurrentEditionStillOpens(3);
    }

    // A pack whose bytes are the signed ones but whose content the checked unpack refuses is refused for
    // good: not fetched again, not told twice. The dealer's corrected pack under a newly signed manifest of
    // the same number is fetched and installed at the next check.
    void refusedEditionStaysRefusedUntilCorrected() {
        const Place place = FreshPlace(m_published);
        const QString pack = PackIn(place.published);
        const QByteArray genuine = TestSupport::ReadBytes(pack);
        TestSupport::WriteBytes(pack, Noise(genuine.size()));
        SignPack(place.published, pack, m_dealer, 3);
        Server server;
        QVERIFY(server.Start(place.published));
        const FetchResult first = Fetch(server.Address(), m_trusted, 2, place.store);
        QCOMPARE(int(first.outcome), int(Outcome::Refused));
        QVERIFY(!first.badTransfer);
        QVERIFY(first.tell);
        QCOMPARE(PackRanges(server).size(), 1);
        for (int check = 0; check < 2; ++check) {
            const FetchResult again = Fetch(server.Address(), m_trusted, 2, place.store);
            QCOMPARE(int(again.outcome), int(Outcome::Refused));
            QVERIFY(!again.tell);
            QVERIFY(!again.badTransfer);
        }
        QCOMPARE(PackRanges(server).size(), 1);

        TestSupport::WriteBytes(pack, genuine);
        SignPack(place.published, pack, m_dealer, 3);
        const FetchResult corrected = Fetch(server.Address(), m_trusted, 2, place.store);
        QVERIFY2(corrected.outcome == Outcome::Installed, qPrintable(corrected.problem));
        QCOMPARE(EditionStore(place.store).Editions(), QVector<int>({2, 3}));
        CurrentEditionStillOpens(3);
    }

    // A store the previous version wrote held every refusal against the manifest alone ("manifest <sha>"),
    // a bad transfer's too: the genuine edition behind such a line is fetched now, without a word, and a pack
    // refused for its content is refused again without being told twice.
    void storeOfThePreviousVersionLoads_data() {
        QTest::addColumn<bool>("hostile");
        QTest::newRow("held against a bad transfer") << false;
        QTest::newRow("held against the signed content") << true;
    }
    void storeOfThePreviousVersionLoads() {
        QFETCH(bool, hostile);
        const Place place = FreshPlace(m_published);
        const QString pack = PackIn(place.published);
        if (hostile) {
            TestSupport::WriteBytes(pack, Noise(QFileInfo(pack).size()));
            SignPack(place.published, pack, m_dealer, 3);
        }
        const QByteArray manifest =
            TestSupport::ReadBytes(QDir(place.published).filePath(QStringLiteral("kalvero.manifest")));
        TestSupport::WriteBytes(QDir(place.store).filePath(QStringLiteral("told")),
                                "space 3\nmanifest " + EditionSigning::Sha256Hex(manifest).toUtf8() +
                                    "\nbroken 7\n");
        Server server;
        QVERIFY(server.Start(place.published));
        const FetchResult r = Fetch(server.Address(), m_trusted, 2, place.store);
        QCOMPARE(int(r.outcome), int(hostile ? Outcome::Refused : Outcome::Installed));
        QVERIFY(!r.tell);
        QCOMPARE(EditionStore(place.store).Editions(), hostile ? QVector<int>{2} : QVector<int>({2, 3}));
        if (hostile) {
            QCOMPARE(int(Fetch(server.Address(), m_trusted, 2, place.store).outcome), int(Outcome::Refused));
            QCOMPARE(PackRanges(server).size(), 1);
        }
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

    // A part kept from an earlier download that is no prefix of the signed pack (other bytes at the same
    // name): the resumed pack does not hash right, so it is fetched once more from its start, in the same
    // check.
    void partOfOtherBytesIsStartedOver() {
        const Place place = FreshPlace(m_published);
        const qint64 size = QFileInfo(PackIn(place.published)).size();
        LeavePart(place, Noise(size / 2));
        Server server;
        QVERIFY(server.Start(place.published));
        const FetchResult r = Fetch(server.Address(), m_trusted, 2, place.store);
        QVERIFY2(r.outcome == Outcome::Installed, qPrintable(r.problem));
        QVERIFY(!r.tell);
        QCOMPARE(PackRanges(server),
                 QStringList({QStringLiteral("bytes=%1-").arg(size / 2), QStringLiteral("-")}));
        QCOMPARE(EditionStore(place.store).Editions(), QVector<int>({2, 3}));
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
