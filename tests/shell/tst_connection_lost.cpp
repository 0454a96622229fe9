// A lost database connection, met by several handlers in a row (every action fails the same way while the
// program closes): the user is told once, the ordinary error box stays for ordinary errors, and the end
// action runs after the handler that met the loss.
#include "data/ConnectionLost.h"
#include "widgets/KalveroApplication.h"

#include <QtTest>

class TestConnectionLost final : public QObject {
    Q_OBJECT
private slots:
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
