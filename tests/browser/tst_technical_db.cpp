// The technical data statements on real catalogues: a size's data read back, the replacement finder on
// sizes of known dimensions, the load filter in every statement form, and catalogues without the data.
#include "TestSupport.h"
#include "data/uPDB.h"
#include "query/PatternQuery.h"
#include "query/TechnicalQuery.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace TestSupport;

class TestTechnicalDb final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TpDB> m_db;

    QStringList Names(const QString& sql) {
        auto ds = m_db->OpenQuery(sql);
        QStringList rows;
        for (; ds && !ds->eof(); ds->next())
            rows << ds->asString(QStringLiteral("cnm_protector0"));
        return rows;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_db = OpenCatalog(BuildFixture(m_dir.path(), TechnicalCatalogSource()));
    }

    // One statement gives the dimensions and the load rows in the order of loads.txt.
    void sizeDataReadBack() {
        const TechnicalData data = ReadTechnicalData(*m_db, 1);
        QCOMPARE(data.overallDiameter, std::optional<int>(1550));
        QCOMPARE(data.staticLoadedRadius, std::optional<int>(710));
        QCOMPARE(data.rims, QStringLiteral("DW20A"));
        QCOMPARE(data.loads,
                 (QVector<LoadRow>{{40, 1.6, 3750, {}}, {40, 1.0, 3000, {}}, {10, 1.6, 5600, "CFO"}}));

        const TechnicalData partial = ReadTechnicalData(*m_db, 2);
        QCOMPARE(partial.sectionWidth, std::optional<int>(430));
        QVERIFY(!partial.staticLoadedRadius);
        QVERIFY(partial.loads.isEmpty());
        QVERIFY(ReadTechnicalData(*m_db, 3).IsEmpty()); // a size without data
        QVERIFY(ReadTechnicalData(*m_db, 999).IsEmpty());

        const TechnicalDataPresence presence = ReadTechnicalDataPresence(*m_db);
        QVERIFY(presence.dimensions && presence.loads && presence.loadEnvelope);
    }

    // Same rim, diameter within 1.5 % and width within 5 %, nearest diameter first, the size itself and the
    // discontinued pattern's size as found (marked).
    void replacementsOfACatalogueSize() {
        const std::optional<ReplacementQuestion> q = QuestionForSize(*m_db, 1, ReplacementTolerances{});
        QVERIFY(q);
        QCOMPARE(q->overallDiameter, 1550);
        QStringList found;
        for (const ReplacementRow& r : ReadReplacements(*m_db, *q))
            found << QStringLiteral("%1 %2 %3%4")
                         .arg(r.sizeId)
                         .arg(r.maker, r.pattern, r.discontinued ? QStringLiteral(" *") : QString());
        QCOMPARE(found, (QStringList{"13 Michelin XM108 *", "11 Goodyear Optitrac DT812",
                                     "12 Nokian Nokian's TRI 2"}));

        // Wider tolerances take the wider sizes in; none leaves nothing.
        QCOMPARE(ReadReplacements(*m_db, *QuestionForSize(*m_db, 1, {3.0, 10.0})).size(), 5);
        QVERIFY(ReadReplacements(*m_db, *QuestionForSize(*m_db, 1, {0.0, 0.0})).isEmpty());
        // A size without dimensions asks nothing.
        QVERIFY(!QuestionForSize(*m_db, 3, ReplacementTolerances{}));
    }

    // A typed size takes the dimensions of the catalogue's size of that designation; all matches count.
    void replacementsOfATypedSize() {
        const std::optional<ReplacementQuestion> q =
            QuestionForTypedSize(*m_db, QStringLiteral("600/65 R28"), ReplacementTolerances{});
        QVERIFY(q);
        QCOMPARE(q->overallDiameter, 1550);
        QCOMPARE(ReadReplacements(*m_db, *q).size(), 4); // size 1 itself is offered too
        QVERIFY(!QuestionForTypedSize(*m_db, QStringLiteral("710/70R42"), ReplacementTolerances{}));
        QVERIFY(!QuestionForTypedSize(*m_db, QStringLiteral("no size"), ReplacementTolerances{}));
    }

    // Every statement form lists the same patterns: one of whose sizes carries the load at that speed or
    // faster, together with the other filters on the same size.
    void loadFilter_data() {
        QTest::addColumn<int>("kg");
        QTest::addColumn<int>("kmh");
        QTest::addColumn<double>("rim");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no load") << 0 << 0 << 0.0
                                 << QStringList{"TM900 High Power", "Optitrac DT812", "Twin",
                                                "Бел-89",           "Nokian's TRI 2", "Twin"};
        QTest::newRow("4000 at 40") << 4000 << 40 << 0.0 << QStringList{"Nokian's TRI 2"};
        QTest::newRow("3800 at 30") << 3800 << 30 << 0.0 << QStringList{"Optitrac DT812", "Nokian's TRI 2"};
        QTest::newRow("cyclic 5000 at 10") << 5000 << 10 << 0.0 << QStringList{"TM900 High Power"};
        QTest::newRow("too heavy") << 9000 << 10 << 0.0 << QStringList{};
        QTest::newRow("3800 at 30 on 22.5") << 3800 << 30 << 22.5 << QStringList{"Nokian's TRI 2"};
        QTest::newRow("3800 at 30 on 24.5") << 3800 << 30 << 24.5 << QStringList{};
    }
    void loadFilter() {
        QFETCH(int, kg);
        QFETCH(int, kmh);
        QFETCH(double, rim);
        QFETCH(QStringList, expected);
        PatternFilter filter;
        filter.minLoadKg = kg;
        filter.loadSpeedKmh = kmh;
        if (rim > 0)
            filter.rimDiameter = rim;
        for (PatternListForm form :
             {PatternListForm::Exists, PatternListForm::SizesJoined, PatternListForm::Reference})
            QCOMPARE(Names(PatternListSql(filter, form)), expected);
        // The same from each pattern's highest loads.
        filter.loadEnvelope = true;
        QCOMPARE(Names(PatternListSql(filter, PatternListForm::Exists)), expected);
    }

    // The compare window's sizes come in the order marked, with their data; unknown ids are left out.
    void comparedSizes() {
        const QVector<ComparedSize> sizes = ReadComparedSizes(*m_db, {11, 999, 1});
        QCOMPARE(sizes.size(), 2);
        QCOMPARE(sizes[0].maker, QStringLiteral("Goodyear"));
        QCOMPARE(sizes[0].data.overallDiameter, std::optional<int>(1560));
        QCOMPARE(sizes[1].pattern, QStringLiteral("TM900 High Power"));
        QCOMPARE(sizes[1].parameters, QStringLiteral("154D TL"));
        QCOMPARE(sizes[1].rimInches, 28.0);
        QCOMPARE(sizes[1].data.loads.size(), 3);
    }

    // A catalogue built without the files has the tables empty: no data, no load filter, no questions (one
    // made elsewhere, without the tables, is read in the statement forms' test).
    void catalogueWithoutTechnicalData() {
        QTemporaryDir dir;
        auto db = OpenCatalog(BuildFixture(dir.path(), SmallCatalogSource()));
        QVERIFY(!ReadTechnicalDataPresence(*db).any());
        QVERIFY(ReadTechnicalData(*db, 1).IsEmpty());
        QVERIFY(!QuestionForSize(*db, 1, ReplacementTolerances{}));
        QVERIFY(ReadComparedSizes(*db, {1})[0].data.IsEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTechnicalDb)
#include "tst_technical_db.moc"
