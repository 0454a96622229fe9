#include "data/ConnectionStrings.h"

#include <QtTest>

class TestTpdbFirebird final : public QObject {
    Q_OBJECT
private slots:
    void placeholder() { QVERIFY(true); }
};

QTEST_GUILESS_MAIN(TestTpdbFirebird)
#include "tst_tpdb_firebird.moc"
