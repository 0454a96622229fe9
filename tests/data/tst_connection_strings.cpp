#include "data/ConnectionStrings.h"

#include <QtTest>

class TestConnectionStrings final : public QObject {
    Q_OBJECT
private slots:
    void placeholder() { QVERIFY(true); }
};

QTEST_GUILESS_MAIN(TestConnectionStrings)
#include "tst_connection_strings.moc"
