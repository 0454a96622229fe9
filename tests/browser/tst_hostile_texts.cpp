// Texts that would change a statement if they were written into it: quotes, "--", ";", Unicode quotes, a
// question mark, a NUL. Typed into the size search they find what the plain search finds; as pattern and
// picture names in a real catalogue they give that pattern's own rows, through every statement the detail
// area and the list run.
#include "ReferenceStatements.h"
#include "TestSupport.h"
#include "data/uPDB.h"
#include "query/PatternExtrasQuery.h"
#include "query/PatternQuery.h"
#include "query/StoredPatternList.h"
#include "tyres/PatternDetails.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace TestSupport;

namespace {

const QLocale kComma(QLocale::Russian, QLocale::Russia);

QStringList Rows(TpDB& db, const SqlStatement& sql) {
    auto ds = db.OpenQuery(sql);
    QStringList rows;
    for (; ds && !ds->eof(); ds->next()) {
        QStringList cells;
        for (int c = 0; c < ds->fieldCount(); ++c)
            cells << ds->value(c).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class TestHostileTexts final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TpDB> m_db;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QMap<QString, QByteArray> files = SmallCatalogSource();
        files[QStringLiteral("patterns.txt")] += TestSupport::Rows({
            "11|2|O'Neil' or '1'='1||0|o'neil' --.jpg|",
            "12|3|Trac -- comment||0||",
            "13|4|Semi; drop table p_size||0||",
            "14|6|«Кавычки» ‘x’ “y”||0||",
            "15|5|What? %_\\\\||0||",
        });
        files[QStringLiteral("sizes.txt")] += TestSupport::Rows({
            "11|11|16.9R28|16.9-28|16.9|28|||||H11|1",
            "12|11|18.4R38|18.4-38|18.4|38|||||H12|1",
            "13|12|420/85R28|420/85-28|420|28|||||H13|1",
            "14|13|600/65R28|600/65-28|600|28|||||H14|1",
            "15|14|16.9R28|16.9-28|16.9|28|||||H15|1",
            "16|15|405/70R24|405/70-24|405|24|||||H16|1",
        });
        files[QStringLiteral("links.txt")] += TestSupport::Rows({
            "11|1|Описание ' or 1=1 --",
            "12|1|Описание; --",
            "13|1|Описание",
            "14|1|Описание «»",
            "15|1|Описание ?",
        });
        BuildOptions options;
        options.drawArtwork = true; // the picture the hostile name names is drawn and stored
        m_db = OpenCatalog(BuildFixture(m_dir.path(), files, options));
        QVERIFY(m_db && m_db->isConnected());
    }

    void sizeSearch_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("plain"); // what the same search finds typed plainly
        QTest::newRow("quote") << QStringLiteral("'") << QString();
        QTest::newRow("or 1=1") << QStringLiteral("' or 1=1 --") << QString();
        QTest::newRow("statement after a size")
            << QStringLiteral("16.9R28'; drop table p_size; --") << QString();
        QTest::newRow("comment after a size") << QStringLiteral("16.9R28 --") << QStringLiteral("16.9R28");
        QTest::newRow("words after a size")
            << QStringLiteral("420/85R28 ' or '1'='1") << QStringLiteral("420/85R28");
        QTest::newRow("Unicode quotes") << QStringLiteral("‘16.9R28’") << QString();
        QTest::newRow("NUL") << QStringLiteral("16.9R28") + QChar(0) + QStringLiteral("'") << QString();
        QTest::newRow("question mark") << QStringLiteral("16.9R28?") << QString();
    }
    // The list of a hostile search is the list of its plain one (a text that is no size narrows nothing):
    // through the list statement and through the stored list's pages.
    void sizeSearch() {
        QFETCH(QString, typed);
        QFETCH(QString, plain);
        FilterBar hostile, same;
        hostile.sizeSearch = typed;
        same.sizeSearch = plain;
        const PatternFilter filter = FilterOf(hostile, kComma);
        const QStringList rows = Rows(*m_db, PatternListSql(filter));
        QCOMPARE(rows, Rows(*m_db, PatternListSql(FilterOf(same, kComma))));
        QVERIFY(!rows.isEmpty());
        QVERIFY(ReadsStoredPatternList(*m_db));
        TStoredPatternPager pager(m_db.get(), filter, StoredListReachOf(*m_db));
        QCOMPARE(pager.Rows(0, 1000, nullptr, -1).rows.size(), rows.size());
    }

    void patternOfHostileName_data() {
        QTest::addColumn<int>("pattern"); // nid_picture
        QTest::addColumn<int>("maker");
        QTest::newRow("quotes and or") << 11 << 2;
        QTest::newRow("comment") << 12 << 3;
        QTest::newRow("semicolon") << 13 << 4;
        QTest::newRow("Unicode quotes") << 14 << 6;
        QTest::newRow("question mark, percent, underscore, backslash") << 15 << 5;
    }
    // Every statement of a pattern bound to its name gives that pattern's rows: its sizes, its descriptions,
    // its picture, its place in the stored list, and all of them in the one statement of the detail area.
    void patternOfHostileName() {
        QFETCH(int, pattern);
        QFETCH(int, maker);
        auto named = m_db->OpenQuery(
            QStringLiteral("select cnm_protector, narchive from p_picture where nid_picture = %1")
                .arg(pattern));
        QVERIFY(named && !named->eof());
        const QString key = PatternKey(named->fieldByName(QStringLiteral("cnm_protector")));
        const QString archive = ArchiveMatchSql(named->fieldByName(QStringLiteral("narchive")));
        const QStringList ownSizes = Rows(
            *m_db, QStringLiteral("select nid_size from p_size where nid_picture = %1 order by ndisksize, "
                                  "nid_size")
                       .arg(pattern));
        QVERIFY(!ownSizes.isEmpty());

        const SqlStatement sizesSql = ShownPatternSizesSql(key, PatternFilter(), archive);
        QStringList sizes;
        for (const QString& row : Rows(*m_db, sizesSql))
            sizes << row.section(QLatin1Char('|'), 0, 0);
        QCOMPARE(sizes, ownSizes);
        QCOMPARE(Rows(*m_db, DescriptionsSql(key, archive)).size(), 1);

        const std::optional<PatternExtras> extras =
            ReadPatternExtras(*m_db, key, archive, sizesSql, QStringLiteral("placeholder.jpg"), false);
        QVERIFY(extras);
        QCOMPARE(extras->sizes.rows.size(), ownSizes.size());
        QCOMPARE(extras->descriptions.size(), 1);
        const PatternPicture picture = ResolvePatternPicture(*m_db, key, QStringLiteral("placeholder.jpg"));
        QVERIFY(extras->picture);
        QCOMPARE(extras->picture->name, picture.name);
        if (pattern == 11) {
            QCOMPARE(picture.kind, PatternPicture::Kind::Stored);
            QVERIFY(!picture.bytes.isEmpty());
        }

        TStoredPatternPager pager(m_db.get(), PatternFilter(), StoredListReachOf(*m_db));
        const int row = pager.RowOfPattern(maker, key);
        QVERIFY(row >= 0);
        const FetchedRows listed = pager.Rows(row, 1, nullptr, -1);
        QCOMPARE(listed.rows.size(), 1);
        QCOMPARE(listed.rows.front().at(listed.fields.indexOf(QStringLiteral("cnm_protector"))).toString(),
                 key);
    }
};

QTEST_MAIN(TestHostileTexts) // the builder draws the named picture with fonts
#include "tst_hostile_texts.moc"
