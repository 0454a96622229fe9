// The real launcher starts the real catalogue, and the catalogue's first showing ends the launcher.
#include "TestSupport.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class TestLauncherCatalog final : public QObject {
    Q_OBJECT
private slots:
    void catalogueEndsTheLauncher() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString catalog = TestSupport::BuildFixture(dir.filePath(QStringLiteral("fixture")),
                                                          TestSupport::SmallCatalogSource(), {true, true});
        // The disc's folder: the catalogue found by its bare name, run on the fixture catalogue.
        const QString disc = dir.filePath(QStringLiteral("disc"));
        QVERIFY(QDir().mkpath(disc));
        QFile script(disc + QStringLiteral("/KalveroCatalog"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // It notes its process id, so that the test ends exactly the catalogue it started.
        const QString pidFile = dir.filePath(QStringLiteral("catalog.pid"));
        script.write(QStringLiteral("#!/bin/sh\necho $$ > '%2'\nexec '%1/KalveroCatalog' \"$@\"\n")
                         .arg(QStringLiteral(KALVERO_BIN_DIR), pidFile)
                         .toUtf8());
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KALVERO_PROGRAM_DIR"), catalog);
        env.insert(QStringLiteral("KALVERO_START_PAUSE_MS"), QStringLiteral("0"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // A lock of its own, so that other tests' catalogues do not make this one a second copy.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        QProcess launcher;
        launcher.setProcessEnvironment(env);
        launcher.setWorkingDirectory(disc);
        launcher.start(QStringLiteral(KALVERO_BIN_DIR "/KalveroCatalogStart"), {});
        QVERIFY(launcher.waitForStarted());
        const bool ended = launcher.waitForFinished(60000);
        // The catalogue keeps running; end it as logout would.
        QFile pid(pidFile);
        QVERIFY(pid.open(QIODevice::ReadOnly));
        const pid_t catalogue = pid_t(pid.readAll().trimmed().toLongLong());
        QVERIFY(catalogue > 0);
        ::kill(catalogue, SIGTERM);
        QVERIFY2(ended, "the launcher was not ended");
        // Killed from outside, with no chance to clean up.
        QCOMPARE(launcher.exitStatus(), QProcess::CrashExit);
    }
};

QTEST_MAIN(TestLauncherCatalog)
#include "tst_launcher_catalog.moc"
