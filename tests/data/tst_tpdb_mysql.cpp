#include "data/ConnectionStrings.h"

#include <QtTest>

class TestTpdbMysql final : public QObject {
    Q_OBJECT
private slots:
    void placeholder() { QVERIFY(true); }
};

QTEST_GUILESS_MAIN(TestTpdbMysql)
#include "tst_tpdb_mysql.moc"
