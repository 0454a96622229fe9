// The statements the program runs against the reference statements they stand for: the same rows in the same
// order on the demo catalogue, on a small catalogue of awkward rows and on a made-up one, over many filter
// combinations. Also the value lists the builder stores against the lists their statements give.
#include "TestSupport.h"
#include "browser/PatternDetails.h"
#include "browser/PatternQuery.h"
#include "browser/SizeLists.h"
#include "data/uPDB.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestSupport;

// Row lists must be equal; a difference names the case and shows both lists.
#define COMPARE_ROWS(actual, expected, what)                                                                 \
    do {                                                                                                     \
        const QStringList actual_ = (actual);                                                                \
        const QStringList expected_ = (expected);                                                            \
        if (actual_ != expected_)                                                                            \
            QFAIL(qPrintable(                                                                                \
                QStringLiteral("%1\nreference:\n%2\nrun:\n%3")                                               \
                    .arg(what, expected_.join(QLatin1Char('\n')), actual_.join(QLatin1Char('\n')))));        \
    } while (0)

namespace {

const QLocale kComma(QLocale::Russian, QLocale::Russia);

// Every column of every row, in result order.
QStringList ResultRows(TpDB& db, const QString& sql) {
    auto ds = db.OpenQuery(sql);
    QStringList rows;
    for (; ds && !ds->eof(); ds->next()) {
        QStringList cells;
        for (int i = 0; i < ds->fieldCount(); ++i) {
            const QVariant v = ds->value(i);
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The awkward rows: apostrophes, one name under two makers and twice under one maker (brands differ),
// discontinued patterns, NULL and empty widths, inch texts, numerically equal width texts, sizes on equal
// diameters, sections of several applications.
QMap<QString, QByteArray> AcceptanceSource() {
    QMap<QString, QByteArray> files = SmallCatalogSource();
    files[QStringLiteral("patterns.txt")] += Rows({
        "11|3|O'Neil||0||",
        "12|2|Twin||5||",   // Twin a third time, under Trelleborg
        "13|2|Twin||7||",   // and again under Trelleborg with another brand
        "14|4|XM108|1|3||", // discontinued twice under one maker
        "15|5|D'Or's||0||",
    });
    files[QStringLiteral("sizes.txt")] += Rows({
        "11|11|9.5R20|9.5-20|9.5|20|120A8|8PR|TL|X|A11|2",
        "12|11|9.5R20 B|9.5-20|09.5|20|||||A12|2",
        "13|11|14\"1/2-20|14-20|14\"1/2|20|||||A13|2",
        "14|12|420/85R28|16.9R28|420|28|||||A14|1,3",
        "15|12|420/85R28 B|16.9R28|420.0|28|||||A15|1",
        "16|13|NoWidth|NoWidth||28|||||A16|1",
        "17|13|EmptyWidth|EmptyWidth||24.5|||||A17|4",
        "18|14|Old|Old|16.9||||||A18|1",
        "19|15|600/65R28|600/65-28|600|28|||||A19|5",
        "20|15|600/65R28 B|600/65-28|600|28|||||A20|5",
        "21|15|600/65R28 C|600/65-28|600|28|||||A21|5",
        "22|8|16.9R28 T|16.9-28|16.9|28|||||A22|1",
    });
    files[QStringLiteral("links.txt")] += Rows({
        "11|2|Для самосвалов",
        "12|1|Twin под Trelleborg",
        "12|5|Twin промышленный",
        "13|3|Twin лесной",
        "14|1|Старая",
        "15|4|Карьерная",
        "15|5|Промышленная",
        "3|5|Старая промышленная",
    });
    return files;
}

// A made-up catalogue with patterns in several sections each.
CatalogSource GeneratedSource() {
    CatalogSource src = SyntheticCatalog(300, 6);
    for (int p = 1; p <= 300; p += 3)
        src.links.append({p, 1 + (p * 7) % int(src.sections.size()), QStringLiteral("Ещё раздел")});
    return src;
}

struct FilterCase {
    QString name;
    PatternFilterState state;
};

// A table of filter combinations: button sets, the archive box, every width and every diameter alone, and
// pairs of both.
QVector<FilterCase> FilterCases(const QStringList& widths, const QStringList& diameters) {
    QVector<FilterCase> cases;
    const std::array<bool, 5> none{false, false, false, false, false};
    for (bool archive : {false, true}) {
        const QString a = archive ? QStringLiteral(" +archive") : QString();
        PatternFilterState s;
        s.includeDiscontinued = archive;
        cases.append({QStringLiteral("typical") + a, s});
        for (int i = 0; i < 5; ++i) {
            PatternFilterState m = s;
            m.makerDown[i] = false;
            cases.append({QStringLiteral("maker %1 up").arg(i) + a, m});
            PatternFilterState one = s;
            one.applicationDown = none;
            one.applicationDown[i] = true;
            cases.append({QStringLiteral("only application %1").arg(i) + a, one});
        }
        PatternFilterState nothing = s;
        nothing.makerDown = none;
        cases.append({QStringLiteral("no maker") + a, nothing});
        for (int w = 1; w < widths.size(); ++w) {
            PatternFilterState ws = s;
            ws.widthIndex = w;
            ws.widthEntry = widths[w];
            cases.append({QStringLiteral("width ") + widths[w] + a, ws});
            // Each width with a few diameters, and with one application only.
            for (int d = 1; d < diameters.size(); d += 1 + diameters.size() / 4) {
                PatternFilterState both = ws;
                both.diameterIndex = d;
                both.diameterEntry = diameters[d];
                cases.append({QStringLiteral("width %1 diameter %2").arg(widths[w], diameters[d]) + a, both});
            }
            PatternFilterState narrow = ws;
            narrow.applicationDown = none;
            narrow.applicationDown[w % 5] = true;
            cases.append({QStringLiteral("width %1 application %2").arg(widths[w]).arg(w % 5) + a, narrow});
        }
        for (int d = 1; d < diameters.size(); ++d) {
            PatternFilterState ds = s;
            ds.diameterIndex = d;
            ds.diameterEntry = diameters[d];
            cases.append({QStringLiteral("diameter ") + diameters[d] + a, ds});
        }
    }
    return cases;
}

} // namespace

class TestStatementForms final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QMap<QString, QString> m_catalogs; // fixture name -> catalogue folder

    static void Fixtures() {
        QTest::addColumn<QString>("fixture");
        for (const char* name : {"demo", "acceptance", "generated"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

private slots:
    void initTestCase() {
        QLocale::setDefault(kComma);
        QVERIFY(m_dir.isValid());
        const QString demo = QStringLiteral(KALVERO_SOURCE_DIR "/demo");
        m_catalogs[QStringLiteral("demo")] = m_dir.filePath(QStringLiteral("demo/"));
        BuildCatalog(ReadCatalogSource(demo), demo, m_catalogs[QStringLiteral("demo")]);
        // Writable, so that one width can be made an empty text, which the source files cannot say (an
        // empty field is NULL there); the lists' statements leave out both.
        m_catalogs[QStringLiteral("acceptance")] =
            BuildFixture(m_dir.filePath(QStringLiteral("acceptance")), AcceptanceSource(), {false, false});
        {
            auto db = TestSupport::OpenCatalog(m_catalogs[QStringLiteral("acceptance")]);
            QSqlQuery empty(db->database());
            KVERIFY_SQL(empty, empty.exec(QStringLiteral(
                                   "UPDATE p_size SET cNM_ProtWidth = '' WHERE nid_size = 17")));
            QCOMPARE(empty.numRowsAffected(), 1);
        }
        m_catalogs[QStringLiteral("generated")] = m_dir.filePath(QStringLiteral("generated/"));
        BuildCatalog(GeneratedSource(), QString(), m_catalogs[QStringLiteral("generated")]);
    }

    void patternListAndSizes_data() { Fixtures(); }
    void patternListAndSizes() {
        QFETCH(QString, fixture);
        auto db = TestSupport::OpenCatalog(m_catalogs[fixture]);
        const QStringList widths = LoadWidthEntries(*db, kComma);
        const QStringList diameters = LoadDiameterEntries(*db, kComma);
        QVERIFY(widths.size() > 3 && diameters.size() > 3);
        int listed = 0, sizesCompared = 0;
        for (const FilterCase& c : FilterCases(widths, diameters)) {
            const PatternQuery q = BuildPatternQuery(c.state, kComma);
            const QStringList reference = ResultRows(*db, q.Sql);
            COMPARE_ROWS(ResultRows(*db, PatternListSql(q)), reference, c.name);
            if (reference.isEmpty())
                continue;
            ++listed;
            // The sizes of every listed pattern under the same clauses (the typical lists: every pattern).
            const bool all = c.name.startsWith(QLatin1String("typical"));
            auto ds = db->OpenQuery(q.Sql);
            for (int row = 0; ds && !ds->eof(); ds->next(), ++row) {
                if (!all && row % 5 != 0)
                    continue;
                const QString key = PatternKey(ds->fieldByName(QStringLiteral("cnm_protector")));
                const QString archive = ArchiveMatchSql(ds->fieldByName(QStringLiteral("narchive")));
                const QStringList sizes =
                    ResultRows(*db, SizesSql(key, q.WidthFilterSql, q.DiameterFilterSql, archive));
                QVERIFY2(!sizes.isEmpty(), qPrintable(c.name + QLatin1Char(' ') + key));
                COMPARE_ROWS(
                    ResultRows(*db, PatternSizesSql(key, q.WidthFilterSql, q.DiameterFilterSql, archive)),
                    sizes, c.name + QLatin1Char(' ') + key);
                ++sizesCompared;
            }
        }
        QVERIFY(listed > 20);
        QVERIFY(sizesCompared > 20);
    }

    // A name that matches nothing, and one with apostrophes, whatever the filters.
    void sizesOfAwkwardNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("width");
        QTest::newRow("unknown") << "Nothing" << QString();
        QTest::newRow("apostrophes") << "D'Or's" << QString();
        QTest::newRow("apostrophes, equal diameters, width") << "D'Or's"
                                                             << " and p_size.nprotwidth = 600.000";
        QTest::newRow("one name under three makers") << "Twin" << QString();
    }
    void sizesOfAwkwardNames() {
        QFETCH(QString, name);
        QFETCH(QString, width);
        auto db = TestSupport::OpenCatalog(m_catalogs[QStringLiteral("acceptance")]);
        for (const QVariant& narchive : {QVariant(), QVariant(1)}) {
            const QString key = PatternKey(name);
            const QString archive = ArchiveMatchSql(narchive);
            QCOMPARE(ResultRows(*db, PatternSizesSql(key, width, QString(), archive)),
                     ResultRows(*db, SizesSql(key, width, QString(), archive)));
        }
        if (name == QLatin1String("D'Or's")) // three sizes on one diameter, in size id order
            QCOMPARE(ResultRows(*db, PatternSizesSql(PatternKey(name), width, QString(), ArchiveMatchSql({})))
                         .size(),
                     3);
    }

    // The builder keeps the rows of both list statements; the program's lists read from them equal the lists
    // the statements give, and a catalogue without the stored rows still gets its lists.
    void storedValueLists_data() { Fixtures(); }
    void storedValueLists() {
        QFETCH(QString, fixture);
        auto db = TestSupport::OpenCatalog(m_catalogs[fixture]);
        QVERIFY(HasStoredSizeLists(*db));
        QCOMPARE(ResultRows(*db, StoredWidthListSql()), ResultRows(*db, WidthListSql()));
        QCOMPARE(ResultRows(*db, StoredDiameterListSql()), ResultRows(*db, DiameterListSql()));
        for (const QLocale& locale : {kComma, QLocale(QLocale::English, QLocale::UnitedStates)}) {
            QCOMPARE(WidthListEntries(*db, locale), LoadWidthEntries(*db, locale));
            QCOMPARE(DiameterListEntries(*db, locale), LoadDiameterEntries(*db, locale));
        }
    }

    void listsWithoutStoredRows() {
        // A catalogue made elsewhere: the same database with the stored table dropped.
        const QString catalog =
            BuildFixture(m_dir.filePath(QStringLiteral("elsewhere")), AcceptanceSource(), {false, false});
        auto db = TestSupport::OpenCatalog(catalog);
        const QStringList widths = WidthListEntries(*db, kComma);
        const QStringList diameters = DiameterListEntries(*db, kComma);
        {
            QSqlQuery drop(db->database());
            KVERIFY_SQL(drop, drop.exec(QStringLiteral("DROP TABLE ") + StoredSizeListsTable()));
        }
        QVERIFY(!HasStoredSizeLists(*db));
        QCOMPARE(WidthListEntries(*db, kComma), widths);
        QCOMPARE(DiameterListEntries(*db, kComma), diameters);
        QVERIFY(widths.size() > 5 && diameters.size() > 5);
    }
};

QTEST_GUILESS_MAIN(TestStatementForms)
#include "tst_statement_forms.moc"
