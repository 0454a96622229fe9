/*
 * Checks the SQL text that the pattern-list query code builds from the filter bar: the maker and
 * category in-lists, the width and diameter clauses read from locale-dependent entries, and the
 * archive and size-search clauses. It also checks which statement form a catalogue's column layout
 * needs. Most cases fill a FilterBar, turn it into a PatternFilter with FilterOf under a locale,
 * and compare each clause alone and then at its place inside the reference form of the whole
 * statement. That form must also equal ReferencePatternListSql for the same bar, so both builders
 * have to change together. The last cases check the captions and notes shown beside the size
 * search and in place of an empty list.
 */
#include "ReferenceStatements.h"
#include "common/Errors.h"
#include "query/PatternQuery.h"

#include <QtTest>

namespace {
// Russian locale, whose decimal separator is a comma; size entries typed under it use "16,9".
const QLocale kComma(QLocale::Russian, QLocale::Russia);
// US English locale with a decimal point, so the same entries are typed as "16.9".
const QLocale kPoint(QLocale::English, QLocale::UnitedStates);
} // namespace

class TestPatternQuery final : public QObject {
    Q_OBJECT
private slots:
    // A default filter has every maker and category down, no width or diameter, and discontinued
    // patterns excluded, which gives the full reference statement below.
    void typicalStateQuery() {
        const QString expected = QString::fromUtf8(
            "  select p_picture.narchive,cNM_maker_short as cnm_maker, p_picture.cnm_protector, "
            "p_picture.narchive, "
            "nid_brand   , iif(p_picture.narchive=1, '*'||p_picture.cnm_protector, p_picture.cnm_protector) "
            "cnm_protector0   , p_picture.cnm_protector, p_picture.nID_maker as nID_maker  , "
            "p_picture.cnm_protector "
            "as cnm_protector   from p_makers, p_picture, p_site, p_pictinparts, p_partscat, p_size    where "
            "p_makers.nid_site = p_picture.nid_maker     and p_pictinparts.nid_picture = "
            "p_picture.nid_picture     "
            "and p_makers.nid_site = p_site.nid_site     and p_pictinparts.nid_partscat= "
            "p_partscat.nid_partscat     "
            "and p_size.nid_picture = p_picture.nid_picture      and p_makers.nid_site in (0,2,3,4,6,5)     "
            "and "
            "p_partscat.nid_category in (0,1,9,13,16,2,5,20,4,10,14,17,21,11,3,19,12,15,18)                "
            "and "
            "p_picture.narchive is null   group by cNM_maker_short, p_site.nid_site, "
            "p_picture.cnm_protector, "
            "p_picture.narchive, nid_brand, p_picture.nID_maker  order by "
            "p_picture.narchive,p_site.nid_site, "
            "p_picture.cnm_protector ");
        // The program writes it for a catalogue only the reference fits; the tests compare with theirs.
        QCOMPARE(PatternListSql(PatternFilter{}, PatternListForm::Reference), expected);
        QCOMPARE(ReferencePatternListSql(FilterBar{}, kComma), expected);
        // With no width or diameter chosen, both size clauses are empty strings rather than an
        // always-true condition.
        QVERIFY(WidthFilterSql(PatternFilter{}).isEmpty());
        QVERIFY(DiameterFilterSql(PatternFilter{}).isEmpty());
    }

    // Each row gives the five maker buttons and the five application buttons as down (true) or up
    // (false), with the clauses they must yield.
    void makerAndCategoryClauses_data() {
        QTest::addColumn<QVector<bool>>("makers");
        QTest::addColumn<QVector<bool>>("applications");
        QTest::addColumn<QString>("makerClause");
        QTest::addColumn<QString>("categoryClause");
        const QVector<bool> all{true, true, true, true, true};
        const QVector<bool> none{false, false, false, false, false};
        const QString allCategories = QStringLiteral(
            " and p_partscat.nid_category in (0,1,9,13,16,2,5,20,4,10,14,17,21,11,3,19,12,15,18)");
        // Each in-list starts with 0 and then lists the down slots' ids in button order, not
        // sorted: here 0 followed by 2,3,4,6,5.
        QTest::newRow("all down, ids in button order")
            << all << all << QStringLiteral(" and p_makers.nid_site in (0,2,3,4,6,5)") << allCategories;
        // Raising the fourth maker button drops only its id, 6, and keeps the order of the rest.
        QTest::newRow("Nokian up") << QVector<bool>{true, true, true, false, true} << all
                                   << QStringLiteral(" and p_makers.nid_site in (0,2,3,4,5)")
                                   << allCategories;
        // With only the third application button down, the category list is 0 plus that slot's
        // single category, 11.
        QTest::newRow("only Грузовые") << all << QVector<bool>{false, false, true, false, false}
                                       << QStringLiteral(" and p_makers.nid_site in (0,2,3,4,6,5)")
                                       << QStringLiteral(" and p_partscat.nid_category in (0,11)");
        // With every button up the lists keep only the leading 0, so the IN clause stays valid SQL
        // and matches no real id.
        QTest::newRow("nothing down") << none << none << QStringLiteral(" and p_makers.nid_site in (0)")
                                      << QStringLiteral(" and p_partscat.nid_category in (0)");
        // The fifth slots map to maker id 5 and to the three categories 12,15,18, which shows that
        // one button can stand for several categories.
        QTest::newRow("Belshina and КГШ") << QVector<bool>{false, false, false, false, true}
                                          << QVector<bool>{false, false, false, false, true}
                                          << QStringLiteral(" and p_makers.nid_site in (0,5)")
                                          << QStringLiteral(" and p_partscat.nid_category in (0,12,15,18)");
    }
    void makerAndCategoryClauses() {
        QFETCH(QVector<bool>, makers);
        QFETCH(QVector<bool>, applications);
        QFETCH(QString, makerClause);
        QFETCH(QString, categoryClause);
        FilterBar bar;
        // FilterBar holds five slots per bar, which matches the five entries in each data row.
        for (int i = 0; i < 5; ++i) {
            bar.makerDown[i] = makers[i];
            bar.applicationDown[i] = applications[i];
        }
        const PatternFilter filter = FilterOf(bar, kComma);
        QCOMPARE(MakerFilterSql(filter), makerClause);
        QCOMPARE(CategoryFilterSql(filter), categoryClause);
        const QString reference = PatternListSql(filter, PatternListForm::Reference);
        // The maker and category clauses must sit next to each other in the reference statement,
        // each preceded by four spaces.
        QVERIFY(reference.contains(QStringLiteral("    ") + makerClause + QStringLiteral("    ") +
                                   categoryClause));
        QCOMPARE(reference, ReferencePatternListSql(bar, kComma));
    }

    // A catalogue's own bars: each slot's maker id and categories, an unused slot's button counting as up.
    void catalogueBars() {
        // The builtin profile's maker ids are 2,3,4,6,5 by slot. After setting slot 0 to 12,
        // disabling slot 3 and raising button 4, only 12,3,4 remain.
        CatalogProfile profile = CatalogProfile::Builtin();
        profile.makers[0].id = 12;
        profile.makers[3].used = false;
        // Slot 1's categories are replaced by 40 and 7, which come out first because slot 0's
        // button is up. Slot 4 is disabled, so its categories are left out even though its button
        // is down.
        profile.applications[1].categories = {40, 7};
        profile.applications[4].used = false;
        PatternFilter filter;
        SetFilterBars(filter, {true, true, true, true, false}, {false, true, true, true, true}, profile);
        QCOMPARE(filter.makers, (QVector<int>{12, 3, 4}));
        QCOMPARE(filter.categories, (QVector<int>{40, 7, 11, 3, 19}));
        QCOMPARE(MakerFilterSql(filter), QStringLiteral(" and p_makers.nid_site in (0,12,3,4)"));
        QCOMPARE(CategoryFilterSql(filter),
                 QStringLiteral(" and p_partscat.nid_category in (0,40,7,11,3,19)"));
    }

    void sizeClauses_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("diameter");
        QTest::addColumn<QString>("widthClause");
        QTest::addColumn<QString>("diameterClause");
        // Every row is added twice, once per locale, with the decimal comma turned into a point
        // for the point locale.
        for (const QLocale& l : {kComma, kPoint}) {
            const bool comma = l.decimalPoint() == QLatin1String(",");
            auto n = [comma](const char* text) {
                QString s = QString::fromUtf8(text);
                if (!comma)
                    s.replace(QLatin1Char(','), QLatin1Char('.'));
                return s;
            };
            const QByteArray tag = comma ? "comma: " : "point: ";
            // Inch widths are converted to millimetres and rounded to hundredths, then printed
            // with three decimals: 16.9 × 2.54 = 42.926, which becomes 42.93 and is printed as
            // 42.930. The diameter keeps its typed value, 24.5.
            QTest::newRow(tag + "16,9 inch, 24,5 inch")
                << l << n("16,9\"") << n("24,5\"") << QStringLiteral(" and p_size.nprotwidth = 42.930")
                << QStringLiteral(" and p_size.nDiskSize = 24.5");
            // An entry ending in "мм" is already in millimetres and is used unconverted, still
            // with three decimals. A whole-inch diameter prints without a fraction.
            QTest::newRow(tag + "405 mm, 24 inch")
                << l << n("405 мм") << n("24\"") << QStringLiteral(" and p_size.nprotwidth = 405.000")
                << QStringLiteral(" and p_size.nDiskSize = 24");
            QTest::newRow(tag + "100 mm is not converted")
                << l << n("100 мм") << n("15,3\"") << QStringLiteral(" and p_size.nprotwidth = 100.000")
                << QStringLiteral(" and p_size.nDiskSize = 15.3");
            // 99.5 × 2.54 = 252.73 exactly, so no rounding takes place.
            QTest::newRow(tag + "99,5 inch")
                << l << n("99,5\"") << n("22,5\"") << QStringLiteral(" and p_size.nprotwidth = 252.730")
                << QStringLiteral(" and p_size.nDiskSize = 22.5");
            // "1250" must parse as one thousand two hundred fifty under both locales, so the
            // parser does not depend on a thousands separator.
            QTest::newRow(tag + "1250 mm, no thousands separator")
                << l << n("1250 мм") << n("24\"") << QStringLiteral(" and p_size.nprotwidth = 1250.000")
                << QStringLiteral(" and p_size.nDiskSize = 24");
        }
    }
    void sizeClauses() {
        QFETCH(QLocale, locale);
        QFETCH(QString, width);
        QFETCH(QString, diameter);
        QFETCH(QString, widthClause);
        QFETCH(QString, diameterClause);
        FilterBar bar;
        // Any non-zero index counts as a chosen size and makes FilterOf parse the entry text.
        // Index 0 is "all" (see allEntryAndArchive).
        bar.widthIndex = 3;
        bar.widthEntry = width;
        bar.diameterIndex = 2;
        bar.diameterEntry = diameter;
        const PatternFilter filter = FilterOf(bar, locale);
        QCOMPARE(WidthFilterSql(filter), widthClause);
        QCOMPARE(DiameterFilterSql(filter), diameterClause);
        const QString reference = PatternListSql(filter, PatternListForm::Reference);
        // The order inside the statement is fixed: the width clause, then the diameter clause,
        // then the discontinued filter, each after its own run of spaces.
        QVERIFY(reference.contains(QStringLiteral("    ") + widthClause + QStringLiteral("    ") +
                                   diameterClause +
                                   QStringLiteral("        and p_picture.narchive is null ")));
        QCOMPARE(reference, ReferencePatternListSql(bar, locale));
        // The shown pattern's sizes follow the same two clauses.
        QVERIFY(ShownPatternSizesSql(QStringLiteral("X"), filter, QString())
                    .text.contains(QStringLiteral("    ") + widthClause + QStringLiteral("    ") +
                                   diameterClause));
    }

    void roundsHalfToEven_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("clause");
        // v * 2.54 / 0.01 lands exactly on a half for these: the tie goes to the even hundredth.
        QTest::newRow("1,25 -> 317.5 -> 318") << "1,25\""
                                              << " and p_size.nprotwidth = 3.180";
        // 0.75 × 2.54 = 1.905, which is 190.5 hundredths; the tie goes down to the even 190,
        // printed as 1.900.
        QTest::newRow("0,75 -> 190.5 -> 190") << "0,75\""
                                              << " and p_size.nprotwidth = 1.900";
        QTest::newRow("1,75 -> 444.5 -> 444") << "1,75\""
                                              << " and p_size.nprotwidth = 4.440";
    }
    void roundsHalfToEven() {
        QFETCH(QString, entry);
        QFETCH(QString, clause);
        PatternFilter filter;
        // The first argument is the list index, as in FilterBar.widthIndex, so 1 selects the typed
        // entry.
        filter.treadWidth = ChosenTreadWidth(1, entry, kComma);
        QCOMPARE(WidthFilterSql(filter), clause);
    }

    void allEntryAndArchive() {
        FilterBar bar;
        // Index 0 leaves treadWidth and rimDiameter unset, so even valid entry text adds no
        // clause.
        bar.widthEntry = QStringLiteral("16,9\""); // index 0 ("Все"): the text is never read
        bar.diameterEntry = QStringLiteral("24\"");
        bar.includeDiscontinued = true;
        const PatternFilter filter = FilterOf(bar, kComma);
        QVERIFY(!filter.treadWidth && !filter.rimDiameter);
        QVERIFY(WidthFilterSql(filter).isEmpty());
        QVERIFY(DiameterFilterSql(filter).isEmpty());
        // When discontinued patterns are included, the "narchive is null" clause is dropped
        // completely, not turned into a condition that is always true.
        QVERIFY(ArchiveFilterSql(filter).isEmpty());
        const QString reference = PatternListSql(filter, PatternListForm::Reference);
        QVERIFY(!reference.contains(QLatin1String("narchive is null")));
        // With no size or archive clause, the category list runs straight into "group by" after
        // the leftover spacing, which is pinned here character for character.
        QVERIFY(reference.contains(QStringLiteral("15,18)              group by")));
        QCOMPARE(reference, ReferencePatternListSql(bar, kComma));
    }

    void malformedWidthThrows() {
        // Text that does not parse as a number raises ECatalogError instead of producing a zero
        // clause, for both width and diameter.
        QVERIFY_THROWS_EXCEPTION(ECatalogError, ChosenTreadWidth(1, QStringLiteral("abc\""), kComma));
        QVERIFY_THROWS_EXCEPTION(ECatalogError, ChosenRimDiameter(1, QStringLiteral("abc\""), kComma));
    }

    // A size search adds its clause after the diameter's, in both statement forms; a text that is no size
    // leaves the statements as they are.
    void sizeSearchClauseInBothForms() {
        FilterBar bar;
        const PatternFilter plain = FilterOf(bar, kComma);
        const QString plainReference = PatternListSql(plain, PatternListForm::Reference);
        // A search that parses as no size leaves the filter inactive, so neither statement form
        // changes at all.
        bar.sizeSearch = QStringLiteral("abc");
        QCOMPARE(PatternListSql(FilterOf(bar, kComma), PatternListForm::Reference), plainReference);
        QCOMPARE(PatternListSql(FilterOf(bar, kComma)), PatternListSql(plain));
        bar.sizeSearch = QStringLiteral("16.9R28");
        const PatternFilter filter = FilterOf(bar, kComma);
        QVERIFY(filter.search.active());
        // The size-search clause goes in after the diameter's place and before the archive clause.
        // Removing it must give back the plain statement exactly.
        const QString inserted = QStringLiteral("    ") + SizeSearchClause(MakeSizeSearch(bar.sizeSearch));
        const QString reference = PatternListSql(filter, PatternListForm::Reference);
        QVERIFY(reference.contains(inserted + QStringLiteral("    ") + ArchiveFilterSql(filter)));
        QCOMPARE(QString(reference).remove(inserted), plainReference);
        QCOMPARE(reference, ReferencePatternListSql(bar, kComma));
        // The program's form joins the sizes, as for a chosen width.
        const QString form = PatternListSql(filter);
        // The default form must join p_size so that the search clause can refer to its columns.
        QVERIFY(form.contains(QStringLiteral("p_site, p_size")));
        QVERIFY(form.contains(inserted));
    }

    // Which statement form fits where a catalogue keeps the two columns the list names without a table.
    void listFormFromLayout_data() {
        // Each row lists the tables that hold the maker short-name column and the brand column.
        // Table names are matched without regard to case.
        QTest::addColumn<QStringList>("makerShort");
        QTest::addColumn<QStringList>("brand");
        QTest::addColumn<int>("form");
        const int exists = int(PatternListForm::Exists), joined = int(PatternListForm::SizesJoined),
                  reference = int(PatternListForm::Reference);
        // When each column is found in exactly one of p_makers, p_picture or p_site, the Exists
        // form is chosen.
        QTest::newRow("as the builder writes")
            << QStringList{"P_MAKERS"} << QStringList{"P_PICTURE"} << exists;
        QTest::newRow("both on the site") << QStringList{"p_site"} << QStringList{"p_site"} << exists;
        // A column in p_size, with the other in p_makers or p_picture, needs the SizesJoined form.
        QTest::newRow("brand per size") << QStringList{"p_makers"} << QStringList{"P_SIZE"} << joined;
        QTest::newRow("maker name per size") << QStringList{"p_size"} << QStringList{"p_picture"} << joined;
        // A column in p_pictinparts or p_partscat, a missing column, or a column found in two
        // tables falls back to the Reference form.
        QTest::newRow("brand per section link")
            << QStringList{"p_site"} << QStringList{"p_pictinparts"} << reference;
        QTest::newRow("brand per section")
            << QStringList{"p_makers"} << QStringList{"p_partscat"} << reference;
        QTest::newRow("maker name per section")
            << QStringList{"p_partscat"} << QStringList{"p_size"} << reference;
        QTest::newRow("brand nowhere") << QStringList{"p_makers"} << QStringList{} << reference;
        QTest::newRow("brand twice") << QStringList{"p_makers"} << QStringList{"p_picture", "p_size"}
                                     << reference;
    }
    void listFormFromLayout() {
        QFETCH(QStringList, makerShort);
        QFETCH(QStringList, brand);
        QFETCH(int, form);
        QCOMPARE(int(ChoosePatternListForm(makerShort, brand)), form);
        // The reference form is the reference statement itself.
        QCOMPARE(PatternListSql(PatternFilter{}, PatternListForm::Reference),
                 ReferencePatternListSql(FilterBar{}, kComma));
    }

    void toggleLabel() {
        // The caption for true hides discontinued patterns, and the caption for false shows them.
        QCOMPARE(ToggleLabelCaption(true), QStringLiteral("не показывать"));
        QCOMPARE(ToggleLabelCaption(false), QStringLiteral("показать"));
    }

    // Beside the size search field and in place of an empty list, after a refresh.
    void sizeSearchNotes_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("includeDiscontinued");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("discontinued"); // what the same search finds with the box ticked
        QTest::addColumn<QString>("beside");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("hint");
        // Columns: the search text, whether discontinued patterns are included, the count found,
        // the count the same search finds with discontinued ones, the text shown beside the field,
        // and whether the empty-list note should ask about discontinued finds or give the hint.
        QTest::newRow("no search") << "" << false << 0 << 3 << "" << false << false;
        // "16.9R" has no rim diameter, so the search is inactive and nothing is shown beside the
        // field.
        QTest::newRow("no size") << "16.9R" << false << 0 << 3 << "" << false << false;
        QTest::newRow("found") << "16.9R28" << false << 4 << 0 << "Найдено рисунков: 4" << false << false;
        // A millimetre size with a rim range such as 1200х500-508 is accepted as a size search.
        QTest::newRow("mm rim found") << QString::fromUtf8("1200х500-508") << false << 2 << 0
                                      << "Найдено рисунков: 2" << false << false;
        // An active search that finds 0 with discontinued patterns excluded asks for the
        // discontinued count. Because that count is 3, the note names the checkbox.
        QTest::newRow("only discontinued")
            << "16.9R28" << false << 0 << 3 << "Найдено рисунков: 0" << true << true;
        QTest::newRow("none at all") << "16.9R28" << false << 0 << 0 << "Найдено рисунков: 0" << true
                                     << false;
        // With discontinued patterns already included, there is nothing more to ask, so the plain
        // note is shown.
        QTest::newRow("box ticked, none")
            << "16.9R28" << true << 0 << 0 << "Найдено рисунков: 0" << false << false;
    }
    void sizeSearchNotes() {
        QFETCH(QString, search);
        QFETCH(bool, includeDiscontinued);
        QFETCH(int, count);
        QFETCH(int, discontinued);
        QFETCH(QString, beside);
        QFETCH(bool, asks);
        QFETCH(bool, hint);
        PatternFilter filter;
        filter.search = MakeSizeSearch(search);
        filter.includeDiscontinued = includeDiscontinued;
        QCOMPARE(SizeSearchFoundText(filter, count), beside);
        QCOMPARE(AsksForDiscontinuedFinds(filter, count), asks);
        const QString bare =
            QStringLiteral("Ничего не найдено. \nПопробуйте повторить поиск \nс другими параметрами");
        const QString note = EmptyListNote(filter, discontinued);
        // The hint replaces the plain note and starts with its own sentence. Without the hint, the
        // note must match the plain text exactly.
        if (hint) {
            QVERIFY(note.contains(QStringLiteral("«включая снятые с производства»")));
            QVERIFY(note.startsWith(QStringLiteral("Этот размер есть только у снятых")));
        } else {
            QCOMPARE(note, bare);
        }
    }
};

// Runs the tests without creating a GUI application, because only strings and filters are checked.
QTEST_GUILESS_MAIN(TestPatternQuery)
#include "tst_pattern_query.moc"
