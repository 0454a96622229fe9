// The folder of the user's own that holds the single-instance lock and the engine's working files: the
// session's runtime folder when it is private, else a private folder under the temporary folder that
// nobody else can have prepared.
#include "platform/RuntimeDir.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class TestRuntimeDir final : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        qputenv("TMPDIR", QFile::encodeName(m_dir.filePath(QStringLiteral("tmp"))));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("tmp"))));
    }

    void sessionFolderWhenPrivate() {
        const QString run = m_dir.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(run));
        ::chmod(QFile::encodeName(run).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
        QCOMPARE(PrivateRuntimeDir(), run);
        QCOMPARE(PrivateRuntimeSubDir(QStringLiteral("firebird")), run + QStringLiteral("/firebird"));
    }

    // Unset, or open to others: the private folder under the temporary folder, created 0700.
    void fallbackWhenMissingOrShared_data() {
        QTest::addColumn<bool>("set");
        QTest::newRow("no session runtime folder") << false;
        QTest::newRow("session folder open to others") << true;
    }
    void fallbackWhenMissingOrShared() {
        QFETCH(bool, set);
        const QString run = m_dir.filePath(QStringLiteral("shared-run"));
        QVERIFY(QDir().mkpath(run));
        ::chmod(QFile::encodeName(run).constData(), 0777);
        if (set)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
        else
            qunsetenv("XDG_RUNTIME_DIR");
        const QString expected = m_dir.filePath(QStringLiteral("tmp/kalvero-%1").arg(::geteuid()));
        QCOMPARE(PrivateRuntimeDir(), expected);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(expected).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
    }

    // A folder of that name prepared by somebody else (or a link to one) is never used, and the reason names
    // the folder and what is wrong with it.
    void foreignFolderIsRefused_data() {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("reason");
        QTest::newRow("link to a private folder") << "link"
                                                  << "символическая ссылка";
        QTest::newRow("a file") << "file"
                                << "это не папка";
        QTest::newRow("folder open to others") << "open"
                                               << "открыта другим пользователям (права 0777)";
        QTest::newRow("another user's folder") << "foreign"
                                               << "принадлежит другому пользователю (uid 65534)";
    }
    void foreignFolderIsRefused() {
        QFETCH(QString, planted);
        QFETCH(QString, reason);
        if (planted == QLatin1String("foreign") && ::geteuid() != 0)
            QSKIP("needs root to give a folder to another user");
        qunsetenv("XDG_RUNTIME_DIR");
        const QString name = m_dir.filePath(QStringLiteral("tmp/kalvero-%1").arg(::geteuid()));
        QDir(name).removeRecursively(); // the good folder an earlier case made
        const auto unplant = qScopeGuard([&] {
            if (!QFile::remove(name))
                QDir(name).removeRecursively();
        });
        const QByteArray native = QFile::encodeName(name);
        if (planted == QLatin1String("link")) {
            const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
            QVERIFY(QDir().mkpath(elsewhere));
            ::chmod(QFile::encodeName(elsewhere).constData(), 0700);
            QVERIFY(QFile::link(elsewhere, name));
        } else if (planted == QLatin1String("file")) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkpath(name));
            QCOMPARE(::chmod(native.constData(), 0777), 0);
            if (planted == QLatin1String("foreign"))
                QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
        }
        QCOMPARE(PrivateRuntimeDir(), QString());
        QCOMPARE(PrivateRuntimeSubDir(QStringLiteral("firebird")), QString());
        const QString problem = PrivateRuntimeDirProblem();
        QVERIFY2(problem.startsWith(name + QStringLiteral(": ")) && problem.contains(reason),
                 qPrintable(problem));
    }

    void noProblemWithAPrivateFolder() {
        qunsetenv("XDG_RUNTIME_DIR");
        QVERIFY(!PrivateRuntimeDir().isEmpty());
        QCOMPARE(PrivateRuntimeDirProblem(), QString());
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestRuntimeDir)
#include "tst_runtime_dir.moc"
