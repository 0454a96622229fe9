// A lost database connection, met by several handlers in a row (every action fails the same way while the
// program closes): the user is told once, the ordinary error box stays for ordinary errors, and the end
// action runs after the handler that met the loss.
#include "data/ConnectionLost.h"
#include "widgets/KalveroApplication.h"

#include <QtTest>

class TestConnectionLost final : public QObject {
    Q_OBJECT
private slots:
    // Only a server can be lost; an engine inside the process that cannot read its file has a damaged file.
    void whatAFailedStatementMeans_data() {
        QTest::addColumn<bool>("server");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("failure");
        const int statement = int(QueryFailure::Statement);
        const int lost = int(QueryFailure::ConnectionLost);
        const int damaged = int(QueryFailure::DamagedFile);
        QTest::newRow("server: bad statement") << true << true << "Column unknown" << statement;
        QTest::newRow("server: gone") << true << false << "Error reading data from the connection." << lost;
        QTest::newRow("server: damaged file, server still there")
            << true << true << "database file appears corrupt ()" << statement;
        QTest::newRow("file: bad statement") << false << true << "Column unknown" << statement;
        QTest::newRow("file: engine no longer answers")
            << false << false << "internal Firebird consistency check" << damaged;
        QTest::newRow("file: wrong page type")
            << false << true << "database file appears corrupt (). wrong page type. page 173 is of wrong type"
            << damaged;
        QTest::newRow("file: checksum") << false << true << "checksum error on database page 12" << damaged;
        QTest::newRow("file: read failed")
            << false << true << "I/O error during \"read\" operation for file \"/x\"" << damaged;
    }
    void whatAFailedStatementMeans() {
        QFETCH(bool, server);
        QFETCH(bool, answers);
        QFETCH(QString, message);
        QFETCH(int, failure);
        QCOMPARE(int(ClassifyQueryFailure(server, answers, message)), failure);
    }

    // A server that cannot be reached is tried again while it comes back; one that answered and refused is
    // not.
    void unreachableOrRefused_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("unreachable");
        QTest::newRow("nobody listening") << "Unable to complete network request to host \"127.0.0.1\". "
                                             "Failed to establish a connection. Connection refused"
                                          << true;
        QTest::newRow("server went away") << "Error reading data from the connection." << true;
        QTest::newRow("write to a closed connection")
            << "Error writing data to the connection. Broken pipe" << true;
        QTest::newRow("server shut down") << "connection shutdown" << true;
        QTest::newRow("wrong password") << "Your user name and password are not defined. Ask your database "
                                           "administrator to set up a Firebird login."
                                        << false;
        QTest::newRow("no such file")
            << "I/O error during \"open\" operation for file \"/srv/x.fdb\" Error while "
               "trying to open file No such file or directory"
            << false;
        QTest::newRow("no rights") << "no permission for SELECT access to TABLE P_PICTURE" << false;
    }
    void unreachableOrRefused() {
        QFETCH(QString, message);
        QFETCH(bool, unreachable);
        QCOMPARE(SaysServerUnreachable(message), unreachable);
    }

    void toldOnceThenEnds() {
        QStringList told;
        QStringList errors;
        int ended = 0;
        TKalveroApplication::SetConnectionLostHook([&](const QString& text) { told << text; });
        TKalveroApplication::SetErrorBoxHook([&](const QString& text) { errors << text; });
        TKalveroApplication::SetConnectionLostEnd([&] { ++ended; });

        TKalveroApplication::RunHandler([] { throw ECatalogError(QStringLiteral("bad statement")); });
        QCOMPARE(errors, QStringList{QStringLiteral("bad statement")});
        QVERIFY(!TKalveroApplication::ConnectionLostTold());

        for (int i = 0; i < 3; ++i)
            TKalveroApplication::RunHandler(
                [] { throw EConnectionLost(QStringLiteral("Error reading data from the connection.")); });
        QCOMPARE(told, QStringList{ConnectionLostText()});
        QVERIFY(ConnectionLostText().startsWith(QStringLiteral("Связь с сервером базы данных потеряна")));
        QCOMPARE(errors.size(), 1); // the engine's text is not shown besides
        QCOMPARE(ended, 0);         // not from inside the handler
        QTRY_COMPARE(ended, 1);
        QTest::qWait(50);
        QCOMPARE(ended, 1);
    }
};

int main(int argc, char** argv) {
    TKalveroApplication app(argc, argv);
    TestConnectionLost test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_connection_lost.moc"
