// A shop seat's customer loses nothing when the shop's server restarts: the ticked sizes, a changed quantity
// and the typed contacts stay, and the next click lists again without a message. The real windows on a
// catalogue served by a private Firebird server, read as the seat user with the reader role (root only).
#include "FirebirdServer.h"
#include "OrderTestSupport.h"
#include "WindowTestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

using namespace OrderTest;

class TestSeatBasket final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TestFirebirdServer> m_server;
    QString m_program; // the seat's program folder: everything but the database, and the settings

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<TestFirebirdServer>(m_dir.filePath(QStringLiteral("server")));
        QString reason;
        bool skipped = false;
        if (!m_server->start(&reason, &skipped)) {
            if (skipped)
                QSKIP(qPrintable(reason));
            QFAIL(qPrintable(reason));
        }
        const QString catalog = TestSupport::BuildFixture(m_dir.path(), Source(), {true, true});
        QVERIFY(m_server->addSeatUser(QStringLiteral(KALVERO_BIN_DIR "/KalveroCatalogBuilder"),
                                      QStringLiteral("seat-secret")));
        m_program = m_dir.filePath(QStringLiteral("program/"));
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-rL"), catalog, m_program}), 0);
        QVERIFY(QFile::remove(m_program + QStringLiteral("KALVERO.FDB")));
        const QString database = QFileInfo(catalog + QStringLiteral("KALVERO.FDB")).canonicalFilePath();
        TestSupport::WriteBytes(m_program + QStringLiteral("KalveroCatalog.ini"),
                                QStringLiteral("[database]\ndatabase=%1:%2\nuser=KALVERO_SEAT\n"
                                               "password=seat-secret\nrole=KALVERO_READER\ntimeout=30\n")
                                    .arg(m_server->address(), database)
                                    .toUtf8());
    }

    void basketSurvivesAServerRestart() {
        Windows windows(m_program);
        fMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fMain));
        const QStringList all = MainWindowFixture::ListedPatterns();
        QVERIFY(!all.isEmpty());
        QVERIFY(ChoosePattern(QStringLiteral("TM900 High Power")));
        for (const char* id : {"2", "12"})
            ClickTick(SizesRowOf(QLatin1String(id)));
        QCOMPARE(BasketIds(), (QStringList{QStringLiteral("2"), QStringLiteral("12")}));
        fZakaz->Controls().grZakazView->item(1, BasketColumn::Quantity)->setText(QStringLiteral("8"));
        fZakaz->Controls().eFIO->setText(QStringLiteral("Иван Петров"));

        m_server->stop();
        QString reason;
        QVERIFY2(m_server->start(&reason), qPrintable(reason));

        // A maker left out: a refresh over a connection the restart broke.
        fMain->Controls().ToolButton10->click();
        RunRequestedRefresh();
        const QStringList narrowed = MainWindowFixture::ListedPatterns();
        QVERIFY(!narrowed.isEmpty());
        QVERIFY2(narrowed.size() < all.size(), qPrintable(narrowed.join(QLatin1Char(','))));
        QVERIFY(ChoosePattern(narrowed.first().section(QLatin1Char('|'), 1)));

        QCOMPARE(BasketIds(), (QStringList{QStringLiteral("2"), QStringLiteral("12")}));
        QCOMPARE(BasketCell(1, BasketColumn::Quantity), QStringLiteral("8"));
        QCOMPARE(fZakaz->Controls().eFIO->text(), QStringLiteral("Иван Петров"));
        QVERIFY(!TKalveroApplication::ConnectionLostTold());
        QVERIFY2(windows.errors.isEmpty(), qPrintable(windows.errors.join(QLatin1Char('\n'))));
    }
};

KALVERO_WINDOW_TEST_MAIN(TestSeatBasket)

#include "tst_seat_basket.moc"
