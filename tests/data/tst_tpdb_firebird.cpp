/*
 * Runs TpDB against a real Firebird catalogue that BuildFixture builds once. It covers fetching
 * rows, scalar queries, data sources that feed views, and how statement and file errors reach the
 * caller as ECatalogError. Each test opens its own connection through connect(), which sets the
 * firebird engine and credentials and calls Connect(true). The last test opens the catalogue from
 * a read-only bind mount inside a separate mount namespace by running a helper program.
 */
#include "TestSupport.h"
#include "common/Errors.h"
#include "data/uPDB.h"

#include <QSqlQueryModel>
#include <QtTest>

using namespace TestSupport;

class TestTpdbFirebird final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_catalog;

    // The caller owns the returned TpDB. A failing Connect throws straight out of this function,
    // which badFilesGiveTheEngineMessage relies on.
    std::unique_ptr<TpDB> connect(const QString& database) {
        auto db = std::make_unique<TpDB>();
        db->Engine = QStringLiteral("firebird");
        db->Database = database;
        db->UserName = QStringLiteral("sysdba");
        db->Password = QStringLiteral("quillbent");
        db->Connect(true);
        return db;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_catalog = BuildFixture(m_dir.path(), SmallCatalogSource());
    }

    void openQueryFetchesEveryRow() {
        auto db = connect(m_catalog + "KALVERO.FDB");
        auto ds = db->OpenQuery(
            QStringLiteral("select nid_size, cnm_size, cnm_size from p_size order by nid_size"));
        QVERIFY(ds);
        // All ten rows are counted before any next(), and the cursor starts at row 0.
        QCOMPARE(ds->recordCount(), 10);
        QCOMPARE(ds->recNo(), 0);
        // Lookup ignores case; a name shared by two output columns finds one of them.
        QCOMPARE(ds->fieldByName(QStringLiteral("CNM_SIZE")).toString(), QStringLiteral("600/65R28"));
        QCOMPARE(ds->fieldByName(QStringLiteral("Nid_Size")).toInt(), 1);
        int seen = 0;
        for (ds->first(); !ds->eof(); ds->next())
            ++seen;
        QCOMPARE(seen, 10);
        // An unknown field name throws instead of giving an empty value.
        QVERIFY_THROWS_EXCEPTION(ECatalogError, ds->fieldByName(QStringLiteral("no_such_field")));
    }

    void scalarQueries() {
        auto db = connect(m_catalog + "KALVERO.FDB");
        QCOMPARE(db->QueryInt(QStringLiteral("select count(*) from p_makers")), 5);
        // QueryInt gives -1 when the statement returns no row.
        QCOMPARE(db->QueryInt(QStringLiteral("select nid_site from p_makers where nid_site = 99")), -1);
        QString text = QStringLiteral("untouched");
        // An empty statement leaves the output argument unchanged, while a statement that returns
        // no row writes "n/a".
        db->QueryString(QString(), text);
        QCOMPARE(text, QStringLiteral("untouched"));
        db->QueryString(QStringLiteral("select cnm_protector from p_picture where nid_picture = 99"), text);
        QCOMPARE(text, QStringLiteral("n/a"));
        db->QueryString(QStringLiteral("select cnm_protector from p_picture where nid_picture = 5"), text);
        QCOMPARE(text, QStringLiteral("Бел-89")); // Cyrillic survives the WIN1251 database
        // An empty statement gives a null data set and a null data source instead of throwing. A
        // data set from NewFibDataSet is not active until it is opened.
        QVERIFY(!db->OpenQuery(QString()));
        QVERIFY(!db->OpenDataSource(QString()));
        auto fresh = db->NewFibDataSet();
        QVERIFY(fresh && !fresh->active());
    }

    void dataSourceFeedsAView() {
        auto db = connect(m_catalog + "KALVERO.FDB");
        auto source =
            db->OpenDataSource(QStringLiteral("select nid_picture, cnm_protector from p_picture order by 1"));
        QVERIFY(source && source->hasDataSet());
        QVERIFY(!source->isEmpty());
        QCOMPARE(source->model()->rowCount(), 10);
        // Moving the current row emits DataChange once.
        QSignalSpy changes(source.get(), &TDataSource::DataChange);
        source->setCurrentRow(1);
        QCOMPARE(changes.count(), 1);
        // fieldByName on the source reads from the current row, here the second one (row 1).
        QCOMPARE(source->fieldByName(QStringLiteral("CNM_PROTECTOR")).toString(),
                 QStringLiteral("Optitrac DT812"));
        auto none = db->OpenDataSource(QStringLiteral("select nid_picture from p_picture where 1 = 0"));
        // A query with no rows still gives a source, which reports itself empty.
        QVERIFY(none->isEmpty());
    }

    void statementErrorsReachTheCaller() {
        auto db = connect(m_catalog + "KALVERO.FDB");
        // Bad SQL throws from both OpenQuery and OpenDataSource.
        QVERIFY_THROWS_EXCEPTION(ECatalogError, db->OpenQuery(QStringLiteral("select nothing from nowhere")));
        QVERIFY_THROWS_EXCEPTION(ECatalogError,
                                 db->OpenDataSource(QStringLiteral("select nothing from nowhere")));
    }

    // What the user reads is said in Russian; the engine's message reaches the caller as the details.
    void badFilesGiveTheEngineMessage_data() {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QString>("reason");
        // Empty content means no file is written. The other rows use 64 KiB of "x" and the first 1
        // KiB of the real catalogue.
        QTest::newRow("missing") << QByteArray() << "I/O error"
                                 << "Не удалось открыть каталог «%1».\nФайл каталога не найден.";
        QTest::newRow("garbage") << QByteArray(64 * 1024, 'x') << "not a valid database"
                                 << "Файл каталога повреждён или не читается: %1";
        QTest::newRow("cut short") << ReadBytes(m_catalog + "KALVERO.FDB").left(1024) << "less than expected"
                                   << "Файл каталога повреждён или не читается: %1";
    }
    void badFilesGiveTheEngineMessage() {
        QFETCH(QByteArray, content);
        QFETCH(QString, fragment);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("KALVERO.FDB"));
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        try {
            connect(path);
            QFAIL("connecting must fail");
        } catch (const ECatalogError& e) {
            // The engine's words go along as the details; the message says it in Russian, naming the file.
            QVERIFY2(e.details().contains(fragment, Qt::CaseInsensitive), qPrintable(e.details()));
            // The message is the row's Russian template with the path filled in.
            QCOMPARE(e.message(), reason.arg(path));
        }
    }

    void wrongSchemaFailsOnTheStatement() {
        QTemporaryDir dir;
        // A valid Firebird database that holds some other application's table.
        const QString path = dir.filePath(QStringLiteral("KALVERO.FDB"));
        QProcess isql;
        // isql-fb must be on the PATH. It reads the script from stdin, and closing the write
        // channel ends that input.
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
        isql.write(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA';\nCREATE TABLE other_app (x INTEGER);\n"
                                  "COMMIT;\nQUIT;\n")
                       .arg(path)
                       .toUtf8());
        isql.closeWriteChannel();
        QVERIFY(isql.waitForFinished(60000));
        // If no database appeared, isql's stderr becomes the failure message.
        QVERIFY2(QFile::exists(path), isql.readAllStandardError().constData());
        auto db = connect(path);
        try {
            db->OpenQuery(QStringLiteral("select cnm_protector from p_picture"));
            QFAIL("a missing table must fail");
        } catch (const ECatalogError& e) {
            // The statement's error must name the missing table.
            QVERIFY2(e.message().contains(QLatin1String("P_PICTURE"), Qt::CaseInsensitive),
                     qPrintable(e.message()));
        }
    }

    // A disc is read-only: the built catalogue must open and answer from a read-only folder.
    void opensFromReadOnlyMedia() {
        // Bind mounts need root and unshare; each missing requirement skips the test instead of
        // failing it.
        if (geteuid() != 0)
            QSKIP("mounting a read-only bind mount needs root");
        if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
            QSKIP("unshare (util-linux) is not installed");
        QTemporaryDir mountPoint;
        const QString probe = QStringLiteral(KALVERO_BIN_DIR "/tpdb_probe");
        // The script bind-mounts the catalogue folder, remounts it read-only and checks that a
        // write fails. Then it runs the probe on the mount; && stops at the first failed step, so
        // the probe only ever sees a read-only mount.
        const QString script = QStringLiteral("mount --bind '%1' '%2' && mount -o remount,bind,ro '%2' && "
                                              "! touch '%2/probe-write' 2>/dev/null && exec '%3' '%2'")
                                   .arg(m_catalog, mountPoint.path(), probe);
        QProcess p;
        p.start(QStringLiteral("unshare"),
                {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), script});
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // Where mount namespaces are forbidden, the test is skipped instead of failed.
        if (p.exitCode() != 0 && err.contains(QLatin1String("Operation not permitted")))
            QSKIP("mount namespaces are not permitted here");
        QVERIFY2(p.exitCode() == 0, qPrintable(err));
        // The probe prints the number of sizes, and 10 is the small catalogue's count.
        QVERIFY2(out.contains(QLatin1String("sizes: 10")), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TestTpdbFirebird)
#include "tst_tpdb_firebird.moc"
