// The benchmark program as scripts/bench.sh runs it: a catalogue it cannot open ends it with the error on
// stderr, and SIGTERM ends it and the build it waits for, whatever it is doing.
#include <QtTest>

#include <csignal>
#include <unistd.h>

namespace {

QString benchPath() {
    return QStringLiteral(KALVERO_BIN_DIR "/bench_browser");
}

// The children of a process, from the kernel's list of its main thread.
QList<qint64> childrenOf(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    QList<qint64> children;
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& word : file.readAll().split(' '))
            if (!word.trimmed().isEmpty())
                children << word.trimmed().toLongLong();
    return children;
}

// Gone, or a zombie nobody has reaped yet: it runs no more.
bool ended(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

} // namespace

class TestBenchBrowser final : public QObject {
    Q_OBJECT

private slots:
    void unopenableCatalogueEndsWithItsError_data() {
        QTest::addColumn<QByteArray>("database");
        QTest::newRow("not a database") << QByteArray("this is no Firebird database\n").repeated(400);
        QTest::newRow("empty file") << QByteArray("");
    }
    void unopenableCatalogueEndsWithItsError() {
        QFETCH(QByteArray, database);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        // The benchmark's catalogue of 1 pattern with 1 size, already "built".
        QVERIFY(QDir(tmp.path()).mkpath(QStringLiteral("kalvero-bench-1x1")));
        QFile file(tmp.filePath(QStringLiteral("kalvero-bench-1x1/KALVERO.FDB")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(database);
        file.close();
        QProcess bench;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        bench.setProcessEnvironment(env);
        auto guard = qScopeGuard([&] {
            if (bench.state() != QProcess::NotRunning) {
                bench.kill();
                bench.waitForFinished(30000);
            }
        });
        bench.start(benchPath(), {QStringLiteral("1"), QStringLiteral("1")});
        QVERIFY(bench.waitForStarted());
        QVERIFY2(bench.waitForFinished(150000), "the benchmark did not end (an error box nobody sees?)");
        const QByteArray err = bench.readAllStandardError();
        QCOMPARE(bench.exitStatus(), QProcess::NormalExit);
        QCOMPARE(bench.exitCode(), 1);
        QVERIFY2(err.contains("bench_browser: "), err.constData());
    }

    // SIGTERM while the benchmark waits for the process that builds its catalogue.
    void sigtermEndsTheBenchmarkAndItsBuild() {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QProcess bench;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        bench.setProcessEnvironment(env);
        QList<qint64> children;
        auto guard = qScopeGuard([&] {
            for (qint64 child : std::as_const(children))
                if (!ended(child))
                    ::kill(pid_t(child), SIGKILL);
            if (bench.state() != QProcess::NotRunning) {
                bench.kill();
                bench.waitForFinished(30000);
            }
        });
        bench.start(benchPath(), {QStringLiteral("100000"), QStringLiteral("20")});
        QVERIFY(bench.waitForStarted());
        const qint64 pid = bench.processId();
        QByteArray out;
        QDeadlineTimer bound(120000); // an upper bound for a slow machine, not a measure
        while ((!out.contains("building a catalogue") || childrenOf(pid).isEmpty()) &&
               bench.state() == QProcess::Running && !bound.hasExpired()) {
            bench.waitForReadyRead(100);
            out += bench.readAllStandardOutput();
        }
        children = childrenOf(pid);
        QVERIFY2(!children.isEmpty(), out.constData());
        QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
        QVERIFY(bench.waitForFinished(120000));
        QCOMPARE(bench.exitStatus(), QProcess::NormalExit);
        QCOMPARE(bench.exitCode(), 128 + SIGTERM);
        QVERIFY2(bench.readAllStandardError().contains("bench_browser: SIGTERM"), "no word of the signal");
        for (qint64 child : std::as_const(children)) {
            QDeadlineTimer childBound(120000);
            while (!ended(child) && !childBound.hasExpired())
                QThread::msleep(50);
            QVERIFY2(ended(child), qPrintable(QStringLiteral("the build %1 runs on").arg(child)));
        }
    }
};

QTEST_GUILESS_MAIN(TestBenchBrowser)
#include "tst_bench_browser.moc"
