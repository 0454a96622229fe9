// A wrong KalveroCatalog.ini stops the start of the main window with a message that names the file and the
// key, in the program's standard error box, instead of a silent fall-back to the default database.
#include "TestSupport.h"
#include "WindowTestMain.h"
#include "common/uGlobal.h"
#include "data/CatalogSettings.h"
#include "data/uPDB.h"
#include "order/Basket.h"
#include "shell/uMain.h"
#include "widgets/KalveroApplication.h"

#include <QTemporaryDir>
#include <QtTest>

class TestSettingsMessage final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_errors;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // A good catalogue beside the program: only the settings can be at fault.
        const QString catalog = TestSupport::BuildFixture(m_dir.path(), TestSupport::SmallCatalogSource());
        SetProgramDir(catalog);
        TKalveroApplication::SetErrorBoxHook([this](const QString& message) { m_errors << message; });
    }

    void wrongSettingShowsFileAndKey_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("misspelt key") << QByteArray("[database]\r\ndatbase=KALVERO.FDB\r\n")
                                      << "KalveroCatalog.ini: unknown key \"datbase\" in [database]";
        QTest::newRow("empty database") << QByteArray("[database]\r\ndatabase=\r\n")
                                        << "KalveroCatalog.ini: the key \"database\" in [database] is empty";
        QTest::newRow("not text") << QByteArray("[database]\r\ndatabase=KALVERO.FDB\0\0\0\r\n", 37)
                                  << "KalveroCatalog.ini, строка 2: не текст в UTF-8 (нулевой байт)";
    }
    void wrongSettingShowsFileAndKey() {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        QFile settings(ProgramDir + QLatin1String(kSettingsFileName));
        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(text);
        settings.close();
        m_errors.clear();
        ReleaseDatabaseModule();
        InitDatabaseModule();
        TBasket basket;
        fMain = new TfMain(basket);
        delete fMain;
        fMain = nullptr;
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.first().contains(message), qPrintable(m_errors.first()));
        QVERIFY2(m_errors.first().contains(ProgramDir), qPrintable(m_errors.first()));
    }
};

KALVERO_WINDOW_TEST_MAIN(TestSettingsMessage)

#include "tst_settings_message.moc"
