/*
 * Checks that MailHandOver finds the mailto handler and hands it a mailto address, all inside a
 * fake XDG setup under a temporary directory. initTestCase points HOME and the XDG variables
 * there, clears the desktop-session variables, and skips everything if xdg-open is missing.
 * installHandler writes a shell script that records its first argument to m_record and exits with
 * a given code, a desktop entry that runs it for mailto, and a mimeapps.list that makes that entry
 * the default. cleanup removes the record and mimeapps.list, so each test starts with no
 * registered handler even though the script and desktop entry stay on disk.
 */
#include "mail/MailHandOver.h"
#include "mail/OrderMail.h"

#include <QTemporaryDir>
#include <QtTest>

// A private XDG world: a tiny "mail program" that records the address it was given, registered (or not) as
// the mailto handler.
class TestMailHandOver final : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Path of the file the script writes; whether it exists tells if the handler ran at all.
    QString m_record;

    // Path of an entry inside the temporary directory.
    QString sub(const QString& name) const { return m_dir.filePath(name); }
    // Creates missing parent directories first. The optional executable bit lets xdg-open run the
    // written script.
    static void writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
    }
    void installHandler(int exitCode) {
        const QString script = sub(QStringLiteral("bin/record-mail"));
        // QString::arg fills only %1 and %2 (record path and exit code) and leaves the shell's
        // '%s' alone. printf adds no newline, so the file can be compared with the mailto string
        // exactly.
        writeFile(script,
                  QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n")
                      .arg(m_record)
                      .arg(exitCode)
                      .toUtf8(),
                  true);
        // %u in Exec passes the opened URL to the script as its single argument.
        writeFile(sub(QStringLiteral("data/applications/kalvero-testmail.desktop")),
                  QStringLiteral("[Desktop Entry]\nType=Application\nName=Test mail\nExec=%1 %u\n"
                                 "MimeType=x-scheme-handler/mailto;\n")
                      .arg(script)
                      .toUtf8());
        // Written into XDG_CONFIG_HOME; cleanup deletes this file to unregister the handler.
        writeFile(sub(QStringLiteral("config/mimeapps.list")),
                  "[Default Applications]\nx-scheme-handler/mailto=kalvero-testmail.desktop\n");
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_record = sub(QStringLiteral("recorded.txt"));
        for (const char* d : {"home", "config", "data", "sysdata", "sysconfig"})
            QVERIFY(QDir().mkpath(sub(QLatin1String(d))));
        // Every XDG directory points inside the temporary directory, so the machine's own mail
        // settings are never read.
        qputenv("HOME", sub(QStringLiteral("home")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", sub(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", sub(QStringLiteral("sysconfig")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", sub(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_DATA_DIRS", sub(QStringLiteral("sysdata")).toLocal8Bit());
        qputenv("DISPLAY", ":0"); // xdg-open asks the handler only when a display is named; nothing connects
        // Without these, xdg-open could pick the running desktop's opener or a browser instead of
        // the registered handler.
        for (const char* v : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                              "GNOME_DESKTOP_SESSION_ID", "WAYLAND_DISPLAY", "BROWSER"})
            qunsetenv(v);
        // A QSKIP in initTestCase skips every test in the class.
        if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
            QSKIP("xdg-utils is not installed");
    }
    void cleanup() {
        QFile::remove(m_record);
        QFile::remove(sub(QStringLiteral("config/mimeapps.list")));
    }

    void noHandlerRegistered() {
        // With no mimeapps.list there is no handler; Open fails and the script never runs.
        QVERIFY(MailHandOver::MailtoHandler().isEmpty());
        QVERIFY(!MailHandOver::Open(QStringLiteral("mailto:order@kalvero.ru?subject=x")));
        QVERIFY(!QFile::exists(m_record));
    }

    void registeredHandlerTakesTheAddress() {
        installHandler(0);
        QCOMPARE(MailHandOver::MailtoHandler(), QStringLiteral("kalvero-testmail.desktop"));
        // The name holds quotes, an ampersand and Cyrillic, and the message holds a line break, so
        // the composed mailto carries characters that need encoding.
        const OrderMail mail =
            ComposeOrderMail({"A&B \"Шины\"", "ivan@mail.ru", "+7 495", MemoText(QStringLiteral("1\n2"))}, {},
                             {{"Nokian TRI 2 315/80R22.5", "4"}});
        QVERIFY(MailHandOver::Open(mail.OrderMailto));
        QFile recorded(m_record);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        // The handler got exactly the string that was composed, with nothing re-encoded or cut.
        QCOMPARE(QString::fromUtf8(recorded.readAll()), mail.OrderMailto);
    }

    void failingHandlerIsAFailure() {
        // The script runs (the record exists) but exits with 3, so Open must report failure from
        // the exit status and not only from a successful launch.
        installHandler(3);
        QVERIFY(!MailHandOver::Open(QStringLiteral("mailto:order@kalvero.ru")));
        QVERIFY(QFile::exists(m_record));
    }

    void handlerFoundWithoutXdgMime() {
        installHandler(0);
        const QByteArray path = qgetenv("PATH");
        // PATH points at a directory that does not exist, so no xdg-mime is found. PATH is
        // restored before the comparison so that a failing QCOMPARE cannot leave it broken.
        qputenv("PATH", sub(QStringLiteral("nothing")).toLocal8Bit());
        const QString handler = MailHandOver::MailtoHandler();
        qputenv("PATH", path);
        QCOMPARE(handler, QStringLiteral("kalvero-testmail.desktop"));
    }
};

// GUI-less main: these tests need no windows.
QTEST_GUILESS_MAIN(TestMailHandOver)
#include "tst_mail_handover.moc"
