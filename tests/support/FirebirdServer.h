#pragma once

// A private Firebird server for a test (tests/support/firebird_server.sh): its own folder, port and
// administrator password (read from the folder's file, never passed on a command line), stopped by pid when
// the object goes. Root only: start() answers false with the reason otherwise.
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <unistd.h>

class TestFirebirdServer {
public:
    explicit TestFirebirdServer(QString folder) : m_folder(std::move(folder)) {}
    ~TestFirebirdServer() { stop(); }
    TestFirebirdServer(const TestFirebirdServer&) = delete;
    TestFirebirdServer& operator=(const TestFirebirdServer&) = delete;

    // Starts it (again, on the same port, after stop()). skipped: the machine cannot run it (not an error).
    bool start(QString* reason, bool* skipped = nullptr) {
        QString out;
        const int status = script({QStringLiteral("start"), m_folder}, &out, reason);
        if (skipped)
            *skipped = status == 77;
        if (status != 0)
            return false;
        m_port = out;
        m_adminPassword = QString::fromUtf8(read(QStringLiteral("/admin.password"))).trimmed();
        return true;
    }
    void stop() {
        QString out, err;
        script({QStringLiteral("stop"), m_folder}, &out, &err);
    }

    // "127.0.0.1/PORT", as a database name or a service address begins.
    QString address() const { return QStringLiteral("127.0.0.1/") + m_port; }
    const QString& adminPassword() const { return m_adminPassword; }
    pid_t pid() const { return pid_t(read(QStringLiteral("/server.pid")).trimmed().toLongLong()); }

    // Makes the seat user on this server (or changes its password) as the dealer does: KalveroCatalogBuilder
    // --add-seat-user, both passwords in the environment. output: what the builder said on stdout.
    bool addSeatUser(const QString& builder, const QString& seatPassword, QString* output = nullptr) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ISC_PASSWORD"), m_adminPassword);
        env.insert(QStringLiteral("KALVERO_SEAT_PASSWORD"), seatPassword);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(builder,
                QStringList(::geteuid() == 0 ? QStringList{QStringLiteral("--allow-root")} : QStringList()) +
                    QStringList{QStringLiteral("--add-seat-user"), address()});
        const bool finished = p.waitForFinished(60000);
        if (!finished) {
            p.kill();
            p.waitForFinished();
        }
        if (output)
            *output = QString::fromLocal8Bit(p.readAllStandardOutput());
        return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

private:
    QByteArray read(const QString& name) const {
        QFile f(m_folder + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static int script(const QStringList& args, QString* out, QString* err) {
        QProcess p;
        p.start(QStringLiteral("bash"),
                QStringList{QStringLiteral(KALVERO_SOURCE_DIR "/tests/support/firebird_server.sh")} + args);
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        *out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        *err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QString m_folder;
    QString m_port;
    QString m_adminPassword;
};
