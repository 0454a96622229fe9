// The Debian packages as a shop's administrator checks them: built with cpack from this build tree into a
// folder of the test's own, then lintian, pedantic, on both. No error, no warning, and none of the hardening
// and stripping notes. Needs no root and leaves the machine alone.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Result {
    int code = -1;
    QString output;
};

Result Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Result r;
    if (!p.waitForStarted() || !p.waitForFinished(600000)) {
        p.kill();
        p.waitForFinished();
        r.output = program + QStringLiteral(": did not start or did not end");
        return r;
    }
    r.output = QString::fromLocal8Bit(p.readAll());
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

} // namespace

class TestPackageLintian final : public QObject {
    Q_OBJECT
private slots:
    void packagesPassLintian() {
#ifdef KALVERO_PACKAGE_SKIP
        QSKIP(KALVERO_PACKAGE_SKIP);
#endif
        for (const char* tool : {"cpack", "lintian", "dpkg-shlibdeps"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("needs %1 (scripts/install-deps.sh installs it)")
                                     .arg(QString::fromLatin1(tool))));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const Result cpack =
            Run(QStringLiteral("cpack"),
                {QStringLiteral("--config"), QStringLiteral(KALVERO_BUILD_DIR "/CPackConfig.cmake"),
                 QStringLiteral("-B"), dir.path()});
        QVERIFY2(cpack.code == 0, qPrintable(cpack.output));
        const QStringList debs = QDir(dir.path()).entryList({QStringLiteral("*.deb")});
        QCOMPARE(debs.size(), 2);
        QStringList args{QStringLiteral("--pedantic"), QStringLiteral("--display-info")};
        for (const QString& deb : debs)
            args << dir.filePath(deb);
        const Result lint = Run(QStringLiteral("lintian"), args);
        // Every tag of these kinds counts; "running with root privileges" is lintian's own remark.
        static const QRegularExpression objection(
            QStringLiteral("^[EW]: |hardening-no-|binary-has-unneeded-section|unstripped-binary|"
                           "no-manual-page|no-copyright-file|no-changelog"),
            QRegularExpression::MultilineOption);
        QStringList found;
        for (const QString& line : lint.output.split(QLatin1Char('\n')))
            if (objection.match(line).hasMatch())
                found << line;
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        // lintian itself ran through: it names no failure of its own.
        QVERIFY2(lint.code == 0, qPrintable(lint.output));
    }
};

QTEST_GUILESS_MAIN(TestPackageLintian)
#include "tst_package_lintian.moc"
