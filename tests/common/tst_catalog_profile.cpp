// The catalogue's profile as the program decides with it: the dealer's texts and what follows from them,
// the filter bars in the pattern query, the description groups, placeholders and brand logos.
#include "common/CatalogProfile.h"
#include "query/PatternQuery.h"
#include "tyres/PatternDetails.h"

#include <QtTest>

using Texts = QMap<QString, QString>;

namespace {

// A dealer's bars: makers 7 and 1 in the first two slots, group 3 (categories 30, 31) in slot 2.
CatalogProfile DealerProfile() {
    CatalogProfile p = CatalogProfile::Builtin();
    for (FilterSlot& slot : p.makers)
        slot.used = false;
    // Only the slots set below are shown. The data rows expect hidden slots to count as up, so
    // they never narrow the lists.
    for (FilterSlot& slot : p.applications)
        slot.used = false;
    // The fifth field is the placeholder picture, which PlaceholderFile puts under picture/. The
    // last field is the application's category list.
    p.makers[0] = {true, 7, QStringLiteral("Seven"), {}, QStringLiteral("ph/seven.jpg"), {}};
    p.makers[1] = {true, 1, QStringLiteral("One"), {}, QStringLiteral("no_pic_one.jpg"), {}};
    // Index 1 is the second application slot. Its categories 30 and 31 form group 3, which is why
    // DescrGroupKey(31, groups) gives "u3-txt".
    p.applications[1] = {true, 3, QStringLiteral("Порт"), {}, {}, {30, 31}};
    return p;
}

} // namespace

class TestCatalogProfile final : public QObject {
    Q_OBJECT

private slots:
    // Worked rows: the derived title joins name and edition with " - ". The derived banner quotes
    // the upper-cased name and appends the edition after a space. A given title and banner replace
    // both.
    void dealerTextsFollowFromNameAndEdition_data() {
        QTest::addColumn<Texts>("values");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("banner");
        const Texts base{{"name", "Шинный двор"}, {"email", "a@bcd.ru"}};
        Texts edition = base;
        edition.insert("edition", "Каталог 2025");
        Texts own = edition;
        own.insert("title", "Свой заголовок");
        own.insert("banner", "Своя строка");
        QTest::newRow("name alone") << base << "Шинный двор"
                                    << "\"ШИННЫЙ ДВОР\"";
        QTest::newRow("name and edition") << edition << "Шинный двор - Каталог 2025"
                                          << "\"ШИННЫЙ ДВОР\" Каталог 2025";
        QTest::newRow("title and banner given") << own << "Свой заголовок"
                                                << "Своя строка";
    }
    // Every row also checks two things that do not depend on title or edition: the instruction
    // quotes the dealer name in guillemets, and the fallback picture is always the same file.
    void dealerTextsFollowFromNameAndEdition() {
        QFETCH(Texts, values);
        QFETCH(QString, title);
        QFETCH(QString, banner);
        const DealerTexts d = DealerTexts::FromValues(values);
        QCOMPARE(d.title, title);
        QCOMPARE(d.banner, banner);
        QVERIFY2(d.instruction.contains(QStringLiteral("«Шинный двор»")), qPrintable(d.instruction));
        QCOMPARE(d.fallbackPicture, QStringLiteral("Goodyear/DT812_02.jpg"));
    }

    // The built-in dealer's derived texts are exactly the ones the catalogue always showed.
    void builtinDealerIsItsOwnDerivation() {
        // Only name, email and edition go back through FromValues. Equal title, banner and
        // instruction show that the built-in texts are exactly that derivation.
        const DealerTexts builtin = DealerTexts::Builtin();
        const DealerTexts derived = DealerTexts::FromValues(
            {{"name", builtin.name}, {"email", builtin.email}, {"edition", builtin.edition}});
        QCOMPARE(derived.title, builtin.title);
        QCOMPARE(derived.banner, builtin.banner);
        QCOMPARE(derived.instruction, builtin.instruction);
    }

    // With every button down, the built-in profile must give the same maker and category lists as
    // a default PatternFilter. Its five slots must match kMakerButtons tags and
    // kApplicationButtons category strings one to one.
    void builtinBarsAreTheQueryDefaults() {
        const CatalogProfile builtin = CatalogProfile::Builtin();
        PatternFilter filter;
        const PatternFilter defaults;
        SetFilterBars(filter, {true, true, true, true, true}, {true, true, true, true, true}, builtin);
        QCOMPARE(filter.makers, defaults.makers);
        QCOMPARE(filter.categories, defaults.categories);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(builtin.makers[i].id, kMakerButtons[i].tag);
            QCOMPARE(builtin.CategoryList(i), QLatin1String(kApplicationButtons[i].categories));
        }
        // Makers without a configured picture get the built-in picture/no_pic_ names.
        QCOMPARE(builtin.PlaceholderFile(5), QStringLiteral("picture/no_pic_B.jpg"));
        QCOMPARE(builtin.PlaceholderFile(7), QStringLiteral("picture/no_pic_T.jpg"));
    }

    void dealerBarsInThePatternQuery_data() {
        QTest::addColumn<QList<bool>>("makersDown");
        QTest::addColumn<QList<bool>>("applicationsDown");
        QTest::addColumn<QString>("makers");
        QTest::addColumn<QString>("categories");
        const QList<bool> all{true, true, true, true, true};
        // A down button keeps its id in the list, and an up one drops it. Each list starts with 0,
        // so with the only group up the clause becomes "in (0)" rather than an empty list.
        QTest::newRow("all down: hidden slots count as up")
            << all << all << " and p_makers.nid_site in (0,7,1)"
            << " and p_partscat.nid_category in (0,30,31)";
        QTest::newRow("first maker up")
            << QList<bool>{false, true, true, true, true} << all << " and p_makers.nid_site in (0,1)"
            << " and p_partscat.nid_category in (0,30,31)";
        QTest::newRow("the one group up")
            << all << QList<bool>{true, false, true, true, true} << " and p_makers.nid_site in (0,7,1)"
            << " and p_partscat.nid_category in (0)";
    }
    void dealerBarsInThePatternQuery() {
        QFETCH(QList<bool>, makersDown);
        QFETCH(QList<bool>, applicationsDown);
        QFETCH(QString, makers);
        QFETCH(QString, categories);
        // Copies the table's QList values into the fixed five-element arrays SetFilterBars takes.
        // Every data row must therefore supply five flags.
        std::array<bool, 5> makerDown{};
        std::array<bool, 5> applicationDown{};
        for (int i = 0; i < 5; ++i) {
            makerDown[i] = makersDown[i];
            applicationDown[i] = applicationsDown[i];
        }
        PatternFilter filter;
        SetFilterBars(filter, makerDown, applicationDown, DealerProfile());
        QCOMPARE(MakerFilterSql(filter), makers);
        QCOMPARE(CategoryFilterSql(filter), categories);
        // The same maker and category fragments must appear in all three list forms.
        for (PatternListForm form :
             {PatternListForm::Exists, PatternListForm::SizesJoined, PatternListForm::Reference}) {
            const QString sql = PatternListSql(filter, form);
            QVERIFY(sql.contains(makers) && sql.contains(categories));
        }
    }

    // With the group map, category 31 gives its group's key and an ungrouped category gives an
    // empty string. Without a map, the category's own number is used: 1 gives "u1-txt".
    void groupsPlaceholdersAndLogosOfADealer() {
        const CatalogProfile p = DealerProfile();
        const QHash<int, int> groups = p.GroupOfCategory();
        QCOMPARE(DescrGroupKey(31, groups), QStringLiteral("u3-txt"));
        QCOMPARE(DescrGroupKey(1, groups), QString());
        QCOMPARE(DescrGroupKey(1), QStringLiteral("u1-txt"));
        // Category 1 is in no group and is dropped. Categories 30 and 31 share group 3 and become
        // one row: the repeated "Порт" appears once, and distinct texts are joined by a blank CRLF
        // line.
        const QVector<DescriptionGroupRow> rows =
            GroupDescriptions({{1, "hidden"}, {30, "Порт"}, {31, "Порт"}, {31, "Склад"}}, groups);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().key, QStringLiteral("u3-txt"));
        QCOMPARE(rows.first().text, QStringLiteral("Порт\r\n\r\nСклад"));

        // A slot's placeholder file is taken as given, under picture/.
        QCOMPARE(PlaceholderFile(7, p), QStringLiteral("picture/ph/seven.jpg"));
        QCOMPARE(PlaceholderFile(1, p), QStringLiteral("picture/no_pic_one.jpg"));
        // A maker without a slot keeps the built-in rule.
        QCOMPARE(PlaceholderFile(4, p), QStringLiteral("picture/no_pic_M.jpg"));

        // Brand 12 yields an id-based logo name and brand 2 a name-based one. An unknown id, a
        // null variant or a call without a brand map all give an empty name.
        QMap<int, CatalogBrand> brands;
        brands.insert(12, {QStringLiteral("Нордика"), QImage(4, 4, QImage::Format_RGB32)});
        brands.insert(2, {QStringLiteral("Fulda"), QImage(4, 4, QImage::Format_RGB32)});
        QCOMPARE(BrandLogoName(12, brands), QStringLiteral("imgBrand12"));
        QCOMPARE(BrandLogoName(2, brands), QStringLiteral("imgFulda"));
        QCOMPARE(BrandLogoName(13, brands), QString());
        QCOMPARE(BrandLogoName(QVariant(), brands), QString());
        QCOMPARE(BrandLogoName(12), QString());
    }
};

QTEST_GUILESS_MAIN(TestCatalogProfile)
#include "tst_catalog_profile.moc"
