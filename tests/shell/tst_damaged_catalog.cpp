// A catalogue file damaged on disc (pages overwritten after it was built) is told as a damaged file, naming
// it, in the ordinary error box; the program was never connected to a server, so nothing says one was lost.
#include "MainWindowFixture.h"
#include "WindowTestMain.h"
#include "data/ConnectionLost.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestSupport;

class TestDamagedCatalog final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_catalog;
    int m_pageSize = 0;
    int m_patternPage = 0; // the first page of the table the pattern list is read from

    // The built catalogue copied with `count` pages from `first` on overwritten by a pattern no page has.
    QString DamagedCopy(const QString& name, int first, int count) {
        const QString folder = m_dir.filePath(name) + QLatin1Char('/');
        if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), m_catalog, folder}) != 0)
            return {};
        QFile file(folder + QStringLiteral("KALVERO.FDB"));
        if (!file.open(QIODevice::ReadWrite) || !file.seek(qint64(first) * m_pageSize))
            return {};
        file.write(QByteArray(qsizetype(count) * m_pageSize, '\x5A'));
        return folder;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_catalog = BuildFixture(m_dir.filePath(QStringLiteral("built")), SmallCatalogSource());
        auto db = OpenCatalog(m_catalog);
        QSqlQuery q(db->database());
        QVERIFY2(q.exec(QStringLiteral("select mon$page_size from mon$database")) && q.next(),
                 qPrintable(q.lastError().text()));
        m_pageSize = q.value(0).toInt();
        QVERIFY2(q.exec(QStringLiteral("select min(p.rdb$page_number) from rdb$pages p join rdb$relations r "
                                       "on r.rdb$relation_id = p.rdb$relation_id "
                                       "where r.rdb$relation_name = 'K_PATTERNLIST'")) &&
                     q.next(),
                 qPrintable(q.lastError().text()));
        m_patternPage = q.value(0).toInt();
        QVERIFY(m_pageSize > 0 && m_patternPage > 0);
    }

    void toldAsADamagedFile_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("header page") << QStringLiteral("header");
        QTest::newRow("pattern list's pages") << QStringLiteral("table");
    }
    void toldAsADamagedFile() {
        QFETCH(QString, damage);
        const QString folder = damage == QLatin1String("header") ? DamagedCopy(damage, 0, 1)
                                                                 : DamagedCopy(damage, m_patternPage, 2);
        QVERIFY(!folder.isEmpty());
        QStringList told;
        TKalveroApplication::SetConnectionLostHook([&](const QString& text) { told << text; });
        const auto unhook = qScopeGuard([] { TKalveroApplication::SetConnectionLostHook({}); });
        QStringList errors;
        {
            MainWindowFixture w(folder);
            errors = w.errors;
        }
        QVERIFY2(told.isEmpty(), qPrintable(told.join('\n')));
        QVERIFY(!TKalveroApplication::ConnectionLostTold());
        QVERIFY2(!errors.isEmpty(), "the damage went unnoticed");
        const QString path = QDir::toNativeSeparators(folder + QStringLiteral("KALVERO.FDB"));
        QVERIFY2(
            errors.first().startsWith(QStringLiteral("Файл каталога повреждён или не читается: ") + path),
            qPrintable(errors.join('\n')));
    }
};

KALVERO_WINDOW_TEST_MAIN(TestDamagedCatalog)

#include "tst_damaged_catalog.moc"
