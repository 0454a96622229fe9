/*
 * Checks that the demo catalogue source holds the variety of data the catalogue needs: its makers,
 * categories, listed and discontinued patterns, picture formats, brands, descriptions spanning
 * several groups, and texts that fit Windows-1251. initTestCase reads the source once and builds
 * three lookups: section to category, pattern to size count, and pattern to linked sections. The
 * later tests and listed() share these lookups, so the read must succeed before anything else
 * runs. One test also regenerates the technical data from the sizes and compares it row by row
 * with what was read.
 */
#include "CatalogSource.h"
#include "TechnicalDataGenerator.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>

namespace {

// Application group of a category, 0 for the ids no filter button selects.
int groupOf(int category) {
    // Each button group gathers several category ids, for example categories 12, 15 and 18 all
    // fall in group 5; ids absent from the table, such as 6, 7 and 8, get the default 0 below.
    static const QHash<int, int> groups{{1, 1},  {2, 1}, {5, 1},  {9, 1},  {13, 1}, {16, 1},
                                        {20, 1}, {4, 2}, {10, 2}, {14, 2}, {17, 2}, {21, 2},
                                        {11, 3}, {3, 4}, {19, 4}, {12, 5}, {15, 5}, {18, 5}};
    return groups.value(category, 0);
}

// Round trip: a character with no Windows-1251 code does not survive encoding, so the decoded text
// differs from the input and the check fails.
bool fitsWindows1251(const QString& text) {
    QStringEncoder encode("windows-1251");
    QStringDecoder decode("windows-1251");
    return decode.decode(encode.encode(text)) == text;
}

} // namespace

class TestDemoSource final : public QObject {
    Q_OBJECT

    CatalogSource m_src;
    // Section id to its category id, used to map a link's section to a button group.
    QHash<int, int> m_categoryOfSection;
    // Filled by incrementing a default-constructed zero, so a pattern without sizes is simply
    // absent and reads as 0.
    QHash<int, int> m_sizeCount;            // pattern -> sizes
    // A set, so a pattern linked twice to the same section counts that section once.
    QHash<int, QSet<int>> m_linkedSections; // pattern -> sections

    // A pattern the catalogue lists: it has sizes and at least one section link.
    bool listed(const PatternRow& p) const {
        // Both conditions are needed; sizes alone or links alone do not make a pattern appear.
        return m_sizeCount.value(p.id) > 0 && !m_linkedSections.value(p.id).isEmpty();
    }

private slots:
    void initTestCase() {
        try {
            // On a read error QFAIL ends initTestCase, and QtTest then runs none of the other
            // tests against an empty source.
            m_src = ReadCatalogSource(QStringLiteral(KALVERO_SOURCE_DIR "/demo"));
        } catch (const BuildError& e) {
            QFAIL(qPrintable(e.message()));
        }
        for (const SectionRow& s : m_src.sections)
            m_categoryOfSection.insert(s.id, s.category);
        for (const SizeRow& s : m_src.sizes)
            ++m_sizeCount[s.pattern];
        for (const LinkRow& l : m_src.links)
            m_linkedSections[l.pattern].insert(l.section);
    }

    void holdsTheFiveMakers() {
        QMap<int, QString> makers;
        for (const MakerRow& m : m_src.makers)
            makers.insert(m.id, m.shortName);
        const QMap<int, QString> expected{{2, QStringLiteral("Trelleborg")},
                                          {3, QStringLiteral("Goodyear")},
                                          {4, QStringLiteral("Michelin")},
                                          {5, QStringLiteral("Belshina")},
                                          {6, QStringLiteral("Nokian")}};
        // QMap compares ids in order, so this fails on a missing maker, an extra maker or a
        // changed short name.
        QCOMPARE(makers, expected);
    }

    void everyMakerHasListedPatterns() {
        QSet<int> makers;
        for (const PatternRow& p : m_src.patterns)
            if (listed(p) && !p.archive)
                makers.insert(p.maker);
        QCOMPARE(makers, (QSet<int>{2, 3, 4, 5, 6}));
    }

    void everyCategoryHasASection() {
        QSet<int> categories;
        for (const SectionRow& s : m_src.sections)
            categories.insert(s.category);
        // The same eighteen ids the group table maps to groups 1 to 5.
        for (int c : {1, 2, 5, 9, 13, 16, 20, 4, 10, 14, 17, 21, 11, 3, 19, 12, 15, 18})
            QVERIFY2(categories.contains(c), qPrintable(QString::number(c)));
        // At least one section must fall in a category that maps to group 0.
        QVERIFY2(categories.contains(6) || categories.contains(7) || categories.contains(8),
                 "no section of a category that no button selects");
    }

    void everyApplicationHasSeveralListedPatterns_data() {
        QTest::addColumn<int>("group");
        for (int g = 1; g <= 5; ++g)
            QTest::addRow("u%d", g) << g;
    }
    void everyApplicationHasSeveralListedPatterns() {
        QFETCH(int, group);
        int count = 0;
        for (const PatternRow& p : m_src.patterns) {
            if (!listed(p) || p.archive)
                continue;
            bool inGroup = false;
            for (int s : m_linkedSections.value(p.id))
                inGroup = inGroup || groupOf(m_categoryOfSection.value(s)) == group;
            count += inGroup;
        }
        // The failure message shows the count found.
        QVERIFY2(count >= 5, qPrintable(QString::number(count)));
    }

    void sizesSitInTheirPatternsSections() {
        QVERIFY(m_src.sizes.size() >= 200);
        for (const SizeRow& s : m_src.sizes) {
            QVERIFY2(!s.sections.isEmpty(), qPrintable(QString::number(s.id)));
            for (int section : s.sections)
                QVERIFY2(m_linkedSections.value(s.pattern).contains(section),
                         qPrintable(QStringLiteral("size %1 section %2").arg(s.id).arg(section)));
        }
    }

    void treadWidthsAndRimsAreNumbers() {
        for (const SizeRow& s : m_src.sizes) {
            QVERIFY2(!s.size.isEmpty() && !s.sizeOld.isEmpty(), qPrintable(QString::number(s.id)));
            // An empty result from TreadWidthNumber marks a tread width that yields no number.
            QVERIFY2(!TreadWidthNumber(s.protWidth.toString()).isEmpty(), qPrintable(s.protWidth.toString()));
            QVERIFY2(!s.diskSize.isNull(), qPrintable(QString::number(s.id)));
        }
    }

    void holdsDiscontinuedPatternsThatCanBeListed() {
        int count = 0;
        for (const PatternRow& p : m_src.patterns)
            count += p.archive && listed(p);
        QVERIFY(count >= 3);
    }

    void holdsANameWithAnApostrophe() {
        bool found = false;
        for (const PatternRow& p : m_src.patterns)
            found = found || (p.name.contains(QLatin1Char('\'')) && listed(p));
        QVERIFY(found);
    }

    void namesEveryPictureFormat() {
        QSet<QString> extensions;
        int withoutPicture = 0;
        for (const PatternRow& p : m_src.patterns) {
            if (p.imageFile.isEmpty())
                ++withoutPicture;
            else
                extensions.insert(p.imageFile.section(QLatin1Char('.'), -1));
        }
        for (const char* ext : {"jpg", "gif", "png", "bmp", "JPG"})
            QVERIFY2(extensions.contains(QLatin1String(ext)), ext);
        QVERIFY(withoutPicture > 0);
        // The demo must not ship an images directory.
        QVERIFY2(!QDir(QStringLiteral(KALVERO_SOURCE_DIR "/demo/images")).exists(),
                 "pictures are drawn, not stored");
    }

    void usesEveryBrandWithALogo() {
        QSet<int> brands;
        for (const PatternRow& p : m_src.patterns)
            if (listed(p))
                brands.insert(p.brand);
        for (int b : {2, 3, 4, 5, 7, 8, 9, 10})
            QVERIFY2(brands.contains(b), qPrintable(QString::number(b)));
    }

    void describesSomePatternsInSeveralGroups() {
        int patterns = 0;
        QHash<int, QSet<int>> groups;
        for (const LinkRow& l : m_src.links)
            if (!l.description.toString().trimmed().isEmpty())
                groups[l.pattern].insert(groupOf(m_categoryOfSection.value(l.section)));
        for (const QSet<int>& g : groups)
            patterns += g.size() > 1;
        QVERIFY(patterns >= 2);
        for (const PatternRow& p : m_src.patterns)
            QVERIFY2(!p.description.trimmed().isEmpty(), qPrintable(p.name));
    }

    // techdata.txt and loads.txt are what --write-technical-data makes of today's sizes: a size changed in
    // sizes.txt needs them written anew.
    void technicalDataIsGeneratedFromTheSizes() {
        QCOMPARE(m_src.techSizes.size(), m_src.sizes.size());
        QVERIFY(m_src.techLoads.size() > m_src.sizes.size());
        // Works on a copy so m_src keeps the rows as read.
        CatalogSource generated = m_src;
        AddGeneratedTechnicalData(generated);
        for (int i = 0; i < m_src.techSizes.size(); ++i) {
            TechSizeRow read = m_src.techSizes.at(i);
            // Zeroed so that the line a row was read from takes no part in the comparison.
            read.sourceLine = 0;
            QCOMPARE(read, generated.techSizes.at(i));
        }
        // Checked before the loop so that at() on the generated loads stays in range.
        QCOMPARE(m_src.techLoads.size(), generated.techLoads.size());
        for (int i = 0; i < m_src.techLoads.size(); ++i) {
            TechLoadRow read = m_src.techLoads.at(i);
            read.sourceLine = 0;
            QCOMPARE(read, generated.techLoads.at(i));
        }
    }

    // The database stores its texts in Windows-1251: a character outside it cannot be loaded.
    void textsFitWindows1251() {
        for (const PatternRow& p : m_src.patterns)
            QVERIFY2(fitsWindows1251(p.name + p.description + p.imageFile), qPrintable(p.name));
        for (const SizeRow& s : m_src.sizes) {
            // All the fields are joined so that one check covers them, and a failure prints the
            // whole joined text.
            const QString all = s.size + s.sizeOld + s.liSi.toString() + s.pr.toString() + s.tlTt.toString() +
                                s.add.toString() + s.article;
            QVERIFY2(fitsWindows1251(all), qPrintable(all));
        }
        for (const LinkRow& l : m_src.links)
            QVERIFY2(fitsWindows1251(l.description.toString()), qPrintable(l.description.toString()));
    }
};

QTEST_MAIN(TestDemoSource)
#include "tst_demo_source.moc"
