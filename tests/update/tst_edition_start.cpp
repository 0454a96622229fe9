// The start opens the newest verified edition in the user's store, on the real main window: its edition
// text and its list change with the edition; the edition before is kept until the new one has opened once; a
// new edition that does not open falls back to the one before with a note and is never tried again; a stored
// edition that no longer checks out is passed over; an installed edition is offered with a restart; a failed
// download is tried again while the program runs.
#include "EditionTestSupport.h"
#include "MainWindowFixture.h"
#include "WindowTestMain.h"
#include "update/EditionChoice.h"
#include "update/EditionUpdates.h"
#include "update/ProgramRestart.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace EditionTest;
using Outcome = TEditionFetcher::Outcome;

class TestEditionStart final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    EditionSigning::KeyPair m_dealer = EditionSigning::NewKeyPair();
    QString m_base; // edition 1 beside the program
    QString m_publishedTwo;
    QString m_publishedThree;
    EditionInfo m_trusted;
    int m_run = 0;

    // A user of their own (a data folder of their own), with the editions given fetched into the store.
    QString FreshUser(const QVector<int>& fetched) {
        const QString root = m_dir.filePath(QStringLiteral("user-%1").arg(++m_run));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root));
        const QString store = EditionStore::FolderFor(m_trusted);
        for (int number : fetched) {
            const FetchResult r = Fetch(number == 2 ? m_publishedTwo : m_publishedThree, m_trusted, 1, store);
            if (r.outcome != Outcome::Installed)
                qWarning("edition %d not installed: %s", number, qPrintable(r.problem));
        }
        return store;
    }

    struct Started {
        QString edition; // the window's edition text
        bool listed;     // the list shows the edition's own pattern
        QString note;    // what the start has to tell
        QStringList errors;
    };
    // One start of the catalogue beside the program, as far as the main window is made.
    Started Start(int expectedPattern) {
        Started s;
        MainWindowFixture w(m_base);
        s.edition = fMain->Controls().lblEdition->text();
        s.listed = MainWindowFixture::ListedPatterns().contains(
            QStringLiteral("Belshina|Бел-%1").arg(expectedPattern));
        s.note = CurrentEdition().FallbackNote();
        s.errors = w.errors;
        return s;
    }

    static void Damage(const QString& database) {
        QFile file(database);
        if (file.open(QIODevice::ReadWrite))
            file.write(QByteArray(16384, '\x5A'));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_base = BuildEdition(m_dir.filePath(QStringLiteral("base")), 1, m_dealer.publicKey);
        m_trusted = ReadEditionInfo(m_base);
        m_publishedTwo = m_dir.filePath(QStringLiteral("published-two"));
        Publish(BuildEdition(m_dir.filePath(QStringLiteral("two")), 2, m_dealer.publicKey), m_publishedTwo,
                m_dealer, 2);
        m_publishedThree = m_dir.filePath(QStringLiteral("published-three"));
        Publish(BuildEdition(m_dir.filePath(QStringLiteral("three")), 3, m_dealer.publicKey),
                m_publishedThree, m_dealer, 3);
    }

    void newestVerifiedEditionOpens() {
        const QString store = FreshUser({});
        Started s = Start(1);
        QCOMPARE(s.edition, QStringLiteral("Выпуск 1 от 02.12.2026"));
        QVERIFY(s.listed);

        FreshUser({2});
        s = Start(2);
        QCOMPARE(s.edition, QStringLiteral("Выпуск 2 от 03.12.2026"));
        QVERIFY(s.listed);
        QVERIFY2(s.errors.isEmpty(), qPrintable(s.errors.join('\n')));
        QVERIFY(s.note.isEmpty());
    }

    // Edition 2 stays until 3 has opened once; then it goes.
    void previousEditionIsKeptUntilTheNewOneOpened() {
        const QString store = FreshUser({2});
        QCOMPARE(Start(2).edition, QStringLiteral("Выпуск 2 от 03.12.2026"));
        QCOMPARE(Fetch(m_publishedThree, m_trusted, 2, store).outcome, Outcome::Installed);
        QCOMPARE(EditionStore(store).Editions(), QVector<int>({2, 3}));
        const Started s = Start(3);
        QCOMPARE(s.edition, QStringLiteral("Выпуск 3 от 04.12.2026"));
        QVERIFY(s.listed);
        QCOMPARE(EditionStore(store).Editions(), QVector<int>{3});
    }

    // Edition 3 arrived whole but its database does not open: the start goes on with edition 2 and says so;
    // edition 3 is never tried or fetched again.
    void brokenNewEditionFallsBackToThePreviousOne() {
        const QString store = FreshUser({2});
        QCOMPARE(Start(2).edition, QStringLiteral("Выпуск 2 от 03.12.2026"));
        QCOMPARE(Fetch(m_publishedThree, m_trusted, 2, store).outcome, Outcome::Installed);
        Damage(EditionStore(store).EditionFolder(3) + QStringLiteral("/KALVERO.FDB"));

        Started s = Start(2);
        QCOMPARE(s.edition, QStringLiteral("Выпуск 2 от 03.12.2026"));
        QVERIFY(s.listed);
        QVERIFY2(s.errors.isEmpty(), qPrintable(s.errors.join('\n')));
        QVERIFY2(s.note.startsWith(QStringLiteral("Новый выпуск каталога 3 не открылся: ")),
                 qPrintable(s.note));
        QVERIFY2(s.note.endsWith(QStringLiteral("Открыт выпуск 2 от 03.12.2026.")), qPrintable(s.note));
        // The window tells it once it shows.
        QStringList told;
        TEditionUpdates::SetNoticeHook([&](const QString& text, bool) {
            told << text;
            return false;
        });
        const auto unhook = qScopeGuard([] { TEditionUpdates::SetNoticeHook({}); });
        {
            MainWindowFixture w(m_base);
            TEditionUpdates updates({});
            updates.Begin(fMain);
        }
        QCOMPARE(told.size(), 0); // the second start opened edition 2 without trying 3: nothing to tell
        QCOMPARE(EditionStore(store).Editions(), QVector<int>{2});
        s = Start(2);
        QVERIFY(s.note.isEmpty());
        QCOMPARE(Fetch(m_publishedThree, m_trusted, 2, store).outcome, Outcome::NothingNew);
    }

    void fallbackIsTold() {
        const QString store = FreshUser({2, 3});
        Damage(EditionStore(store).EditionFolder(3) + QStringLiteral("/KALVERO.FDB"));
        QStringList told;
        TEditionUpdates::SetNoticeHook([&](const QString& text, bool offer) {
            told << text + (offer ? QStringLiteral(" [?]") : QString());
            return false;
        });
        const auto unhook = qScopeGuard([] { TEditionUpdates::SetNoticeHook({}); });
        MainWindowFixture w(m_base);
        TEditionUpdates updates({});
        updates.Begin(fMain);
        QCOMPARE(fMain->Controls().lblEdition->text(), QStringLiteral("Выпуск 2 от 03.12.2026"));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith(QStringLiteral("Новый выпуск каталога 3 не открылся")),
                 qPrintable(told.first()));
    }

    // A stored edition changed after it was verified, or one whose opening never finished twice, is passed
    // over without a word: the start opens the one before.
    void storedEditionThatNoLongerChecksOutIsPassedOver_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("kept manifest changed") << "manifest";
        QTest::newRow("kept manifest removed") << "no-manifest";
        QTest::newRow("edition file changed") << "edition.ini";
        QTest::newRow("opening never finished twice") << "opening";
    }
    void storedEditionThatNoLongerChecksOutIsPassedOver() {
        QFETCH(QString, change);
        const QString store = FreshUser({2, 3});
        const QString three = EditionStore(store).EditionFolder(3);
        if (change == QLatin1String("manifest")) {
            QByteArray text = TestSupport::ReadBytes(three + QStringLiteral("/.kalvero-manifest"));
            text.replace("min-program=1.0", "min-program=0.9");
            TestSupport::WriteBytes(three + QStringLiteral("/.kalvero-manifest"), text);
        } else if (change == QLatin1String("no-manifest")) {
            QVERIFY(QFile::remove(three + QStringLiteral("/.kalvero-manifest")));
        } else if (change == QLatin1String("edition.ini")) {
            QByteArray text = TestSupport::ReadBytes(three + QStringLiteral("/edition.ini"));
            text.replace("number=3", "number=4");
            TestSupport::WriteBytes(three + QStringLiteral("/edition.ini"), text);
        } else {
            TestSupport::WriteBytes(three + QStringLiteral("/.kalvero-opening"), "2");
        }
        const Started s = Start(2);
        QCOMPARE(s.edition, QStringLiteral("Выпуск 2 от 03.12.2026"));
        QVERIFY(s.listed);
        QVERIFY(s.note.isEmpty());
        QVERIFY2(s.errors.isEmpty(), qPrintable(s.errors.join('\n')));
    }

    // Installed in the background, the new edition is offered; "Да" ends the run for a restart.
    void installedEditionIsOffered() {
        const QString root = m_dir.filePath(QStringLiteral("user-%1").arg(++m_run));
        const QString catalog = root + QStringLiteral("/program/");
        QVERIFY(QDir().mkpath(root));
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-rL"), m_base, catalog}), 0);
        TestSupport::WriteBytes(catalog + QStringLiteral("KalveroCatalog.ini"),
                                "[update]\naddress=" + m_publishedTwo.toUtf8() + "\n");
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
        QStringList told;
        TEditionUpdates::SetNoticeHook([&](const QString& text, bool offer) {
            told << text + (offer ? QStringLiteral(" [?]") : QString());
            return offer;
        });
        const auto unhook = qScopeGuard([] { TEditionUpdates::SetNoticeHook({}); });
        TEditionUpdates::SetStartDelayMs(0);
        bool ended = false;
        MainWindowFixture w(catalog);
        QCOMPARE(fMain->Controls().lblEdition->text(), QStringLiteral("Выпуск 1 от 02.12.2026"));
        TEditionUpdates updates([&] { ended = true; });
        updates.Begin(fMain);
        QVERIFY(updates.CheckScheduled());
        QTRY_VERIFY_WITH_TIMEOUT(ended, 60000);
        QCOMPARE(told, QStringList{TEditionUpdates::OfferText() + QStringLiteral(" [?]")});
        QVERIFY(RestartRequested());
        QCOMPARE(EditionStore(EditionStore::FolderFor(m_trusted)).Editions(), QVector<int>{2});
    }

    // The pack on the server is cut short at first (a dealer's truncated upload): the user hears of it once,
    // the program tries again after a pause while it runs, and once the pack is whole the edition is offered.
    void failedDownloadIsTriedAgainWhileRunning() {
        const QString root = m_dir.filePath(QStringLiteral("user-%1").arg(++m_run));
        const QString catalog = root + QStringLiteral("/program/");
        const QString published = root + QStringLiteral("/published");
        QVERIFY(QDir().mkpath(root));
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-rL"), m_base, catalog}), 0);
        QVERIFY(CopyFolder(m_publishedTwo, published));
        const QString pack = QDir(published).filePath(PackName(QStringLiteral("kalvero"), 2));
        const QByteArray genuine = TestSupport::ReadBytes(pack);
        TestSupport::WriteBytes(pack, genuine.left(genuine.size() / 2));
        Server server;
        QVERIFY(server.Start(published));
        TestSupport::WriteBytes(catalog + QStringLiteral("KalveroCatalog.ini"),
                                "[update]\naddress=" + server.Address().toUtf8() + "\n");
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
        qputenv("KALVERO_EDITION_RETRY_MS", "200");
        QStringList told;
        TEditionUpdates::SetNoticeHook([&](const QString& text, bool offer) {
            told << text + (offer ? QStringLiteral(" [?]") : QString());
            if (!offer)
                TestSupport::WriteBytes(pack, genuine); // the dealer uploads it again
            return offer;
        });
        const auto restore = qScopeGuard([] {
            TEditionUpdates::SetNoticeHook({});
            qunsetenv("KALVERO_EDITION_RETRY_MS");
        });
        TEditionUpdates::SetStartDelayMs(0);
        bool ended = false;
        MainWindowFixture w(catalog);
        TEditionUpdates updates([&] { ended = true; });
        updates.Begin(fMain);
        QTRY_VERIFY_WITH_TIMEOUT(ended, 60000);
        QCOMPARE(told.size(), 2);
        QVERIFY2(told.first().startsWith(QStringLiteral("Новый выпуск каталога 2 не установлен: размер")),
                 qPrintable(told.first()));
        QCOMPARE(told.last(), TEditionUpdates::OfferText() + QStringLiteral(" [?]"));
        QCOMPARE(server.Requests().filter(QStringLiteral("GET /kalvero-2.tar.xz")).size(), 2);
        QCOMPARE(EditionStore(EditionStore::FolderFor(m_trusted)).Editions(), QVector<int>{2});
    }

    // The check switched off: nothing is fetched.
    void checkSwitchedOff() {
        const QString root = m_dir.filePath(QStringLiteral("user-%1").arg(++m_run));
        const QString catalog = root + QStringLiteral("/program/");
        QVERIFY(QDir().mkpath(root));
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-rL"), m_base, catalog}), 0);
        TestSupport::WriteBytes(catalog + QStringLiteral("KalveroCatalog.ini"),
                                "[update]\naddress=" + m_publishedTwo.toUtf8() + "\ncheck=no\n");
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
        MainWindowFixture w(catalog);
        TEditionUpdates updates({});
        updates.Begin(fMain);
        QVERIFY(!updates.CheckScheduled());
    }
};

KALVERO_WINDOW_TEST_MAIN(TestEditionStart)

#include "tst_edition_start.moc"
