// What the catalogue decides before the database engine starts: whether a catalogue file is read-only (only
// such a file is shared between users' engines), and where the engine keeps its working files.
#include "TestSupport.h"
#include "data/EmbeddedEngine.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A header page: type 1 at offset 0, the flags word (little-endian) at offset 42.
QByteArray Header(char pageType, quint16 flags, int size = 64) {
    QByteArray header(size, '\0');
    header[0] = pageType;
    if (size >= 44) {
        header[42] = char(flags & 0xff);
        header[43] = char(flags >> 8);
    }
    return header;
}

} // namespace

class TestEmbeddedEngine final : public QObject {
    Q_OBJECT
private slots:
    void readOnlyHeader_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("readOnly");
        // 0x10 dialect 3, 0x02 forced writes: the flags of a catalogue the builder made writable.
        QTest::newRow("read-only catalogue") << Header(1, 0x32) << true;
        QTest::newRow("writable catalogue") << Header(1, 0x12) << false;
        QTest::newRow("another page type") << Header(5, 0x32) << false;
        QTest::newRow("cut short before the flags") << Header(1, 0x32, 43) << false;
        QTest::newRow("empty file") << QByteArray() << false;
    }
    void readOnlyHeader() {
        QFETCH(QByteArray, header);
        QFETCH(bool, readOnly);
        QCOMPARE(IsReadOnlyDatabaseHeader(header), readOnly);
    }

    // The builder's own output, read-only by default and writable when asked.
    void builtCatalogues() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString readOnly =
            TestSupport::BuildFixture(dir.filePath(QStringLiteral("ro")), TestSupport::SmallCatalogSource());
        BuildOptions writable;
        writable.readOnly = false;
        const QString readWrite = TestSupport::BuildFixture(dir.filePath(QStringLiteral("rw")),
                                                            TestSupport::SmallCatalogSource(), writable);
        QVERIFY(IsReadOnlyDatabaseFile(readOnly + QStringLiteral("KALVERO.FDB")));
        QVERIFY(!IsReadOnlyDatabaseFile(readWrite + QStringLiteral("KALVERO.FDB")));
        QVERIFY(!IsReadOnlyDatabaseFile(dir.filePath(QStringLiteral("missing.fdb"))));
    }

    // The engine's folders are made private; what the user set is left alone.
    void engineFolders() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        qunsetenv("FIREBIRD_LOCK");
        qputenv("FIREBIRD_TMP", "/users/choice");
        PrepareEngineFolders(dir.filePath(QStringLiteral("firebird")));
        const QString lock = qEnvironmentVariable("FIREBIRD_LOCK");
        QCOMPARE(lock, dir.filePath(QStringLiteral("firebird/lock")));
        QCOMPARE(QFileInfo(lock).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        QCOMPARE(qEnvironmentVariable("FIREBIRD_TMP"), QStringLiteral("/users/choice"));
        QVERIFY(SharedEngineConfig().contains("ServerMode = SuperClassic"));
    }
};

QTEST_GUILESS_MAIN(TestEmbeddedEngine)
#include "tst_embedded_engine.moc"
