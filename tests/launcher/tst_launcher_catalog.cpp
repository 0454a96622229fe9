// The real launcher starts the real catalogue, and the catalogue's first showing ends the launcher.
#include "TestSupport.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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
        script.write(QStringLiteral("#!/bin/sh\nexec '%1/KalveroCatalog' \"$@\"\n")
                         .arg(QStringLiteral(KALVERO_BIN_DIR))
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
        // The catalogue keeps running; end it.
        QProcess::execute(QStringLiteral("pkill"), {QStringLiteral("-KILL"), QStringLiteral("-f"),
                                                    QStringLiteral(KALVERO_BIN_DIR "/KalveroCatalog$")});
        QVERIFY2(ended, "the launcher was not ended");
        // Killed from outside, with no chance to clean up.
        QCOMPARE(launcher.exitStatus(), QProcess::CrashExit);
    }
};

QTEST_MAIN(TestLauncherCatalog)
#include "tst_launcher_catalog.moc"
