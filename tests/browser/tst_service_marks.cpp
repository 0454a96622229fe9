// Load indices and speed symbols decoded from the marks the sizes table shows, and the note made of them.
#include "tyres/ServiceMarks.h"

#include <QtTest>

// Registers ServicePoint with QMetaType, which QTest needs so that a QVector<ServicePoint> can
// serve as a data column in marks_data and be read back with QFETCH.
Q_DECLARE_METATYPE(ServicePoint)

class TestServiceMarks final : public QObject {
    Q_OBJECT
private slots:
    void speedSymbols_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("kmh");
        const std::pair<const char*, int> table[] = {
            {"A1", 5},  {"A2", 10}, {"A3", 15}, {"A4", 20}, {"A5", 25}, {"A6", 30}, {"A7", 35}, {"A8", 40},
            {"B", 50},  {"C", 60},  {"D", 65},  {"E", 70},  {"F", 80},  {"G", 90},  {"J", 100}, {"K", 110},
            {"L", 120}, {"M", 130}, {"N", 140}, {"P", 150}, {"Q", 160}, {"R", 170}, {"S", 180}, {"T", 190},
            {"U", 200}, {"H", 210}, {"V", 240}, {"W", 270}, {"Y", 300},
        };
        for (const auto& [symbol, kmh] : table)
            QTest::newRow(symbol) << QString::fromLatin1(symbol) << kmh;
        // Each symbol string is unique, so it can serve as its own row name. The lower-case row
        // checks that lookup ignores case.
        QTest::newRow("lower case") << "a8" << 40;
    }
    void speedSymbols() {
        QFETCH(QString, symbol);
        QFETCH(int, kmh);
        // The expected value is wrapped in std::optional, so a symbol that yields nullopt fails
        // the comparison instead of being dereferenced.
        QCOMPARE(SpeedSymbolKmh(symbol), std::optional<int>(kmh));
    }

    void unknownSpeedSymbols() {
        // None of these may decode: the empty string, A with no digit or with a digit outside 1–8,
        // letters missing from the table, and multi-letter, bracketed or reversed forms. The
        // string itself is the failure message.
        for (const char* s : {"", "A", "A0", "A9", "I", "O", "X", "Z", "ZR", "(Y)", "8A", "BB"})
            QVERIFY2(!SpeedSymbolKmh(QString::fromLatin1(s)), s);
    }

    void loadIndices_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("kg");
        // Both ends, the fractional loads of the low indices, and the middle where the catalogue's tyres lie.
        const std::pair<int, double> table[] = {
            {0, 45},      {1, 46.2},    {2, 47.5},     {19, 77.5},    {35, 121},    {61, 257},
            {79, 437},    {99, 775},    {100, 800},    {114, 1180},   {121, 1450},  {139, 2430},
            {143, 2725},  {146, 3000},  {149, 3250},   {153, 3650},   {156, 4000},  {165, 5150},
            {170, 6000},  {179, 7750},  {195, 12150},  {199, 13600},  {200, 14000}, {217, 23000},
            {234, 37500}, {250, 60000}, {278, 132000}, {279, 136000},
        };
        for (const auto& [index, kg] : table)
            QTest::newRow(QByteArray::number(index)) << index << kg;
    }
    void loadIndices() {
        QFETCH(int, index);
        QFETCH(double, kg);
        // The optionals compare with ==, so each load must come back as exactly the double in the
        // table.
        QCOMPARE(LoadIndexKg(index), std::optional<double>(kg));
    }

    // The table is a geometric series: eighty indices on, the load is ten times as much, exactly from index
    // 100 on and within the rounding to whole kilograms below it; and it always rises.
    void loadTableIsConsistent() {
        // Valid indices run from 0 to 279; one step past either end must give nullopt.
        QVERIFY(!LoadIndexKg(-1));
        QVERIFY(!LoadIndexKg(280));
        // Every index from 1 to 279 has a load, so the dereferences hold. Each load must be
        // strictly above the one before it.
        for (int i = 1; i < 280; ++i)
            QVERIFY2(*LoadIndexKg(i) > *LoadIndexKg(i - 1), qPrintable(QString::number(i)));
        // For example, index 19 is 77.5 kg, ten times which is 775 kg, exactly index 99. Below
        // index 100 the check allows 5 kg either way.
        for (int i = 0; i < 100; ++i)
            QVERIFY2(qAbs(*LoadIndexKg(i + 80) - *LoadIndexKg(i) * 10) <= 5, qPrintable(QString::number(i)));
        // Index 199 plus 80 reaches 279, the last index. For example, 13600 kg × 10 = 136000 kg,
        // and 6000 kg at index 170 × 10 = 60000 kg at index 250.
        for (int i = 100; i < 200; ++i)
            QCOMPARE(*LoadIndexKg(i + 80), *LoadIndexKg(i) * 10);
    }

    void marks_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVector<ServicePoint>>("points");
        // The kind is stored as an int column, so the enum is cast here and again in marks()
        // before comparing.
        const int single = int(ServiceMark::Kind::Single);
        const int twoSpeeds = int(ServiceMark::Kind::TwoSpeeds);
        const int singleDual = int(ServiceMark::Kind::SingleDual);
        // Each point is given as index, kilograms, symbol and km/h, in the order the initializer
        // lists them.
        QTest::newRow("165D") << "165D" << single << QVector<ServicePoint>{{165, 5150, "D", 65}};
        QTest::newRow("159A8") << "159A8" << single << QVector<ServicePoint>{{159, 4375, "A8", 40}};
        // The text stays "140d", but the point's symbol comes back upper case as "D".
        QTest::newRow("lower case") << "140d" << single << QVector<ServicePoint>{{140, 2500, "D", 65}};
        QTest::newRow("two speeds") << "153A8/149B" << twoSpeeds
                                    << QVector<ServicePoint>{{153, 3650, "A8", 40}, {149, 3250, "B", 50}};
        QTest::newRow("two speeds, A2") << "155A2/148B" << twoSpeeds
                                        << QVector<ServicePoint>{{155, 3875, "A2", 10}, {148, 3150, "B", 50}};
        // Here one speed symbol closes both indices, so both points carry A8 and 40 km/h. The
        // first index is the single load and the second the dual one.
        QTest::newRow("single and dual")
            << "146/143A8" << singleDual
            << QVector<ServicePoint>{{146, 3000, "A8", 40}, {143, 2725, "A8", 40}};
        QTest::newRow("single and dual, truck")
            << "156/150L" << singleDual
            << QVector<ServicePoint>{{156, 4000, "L", 120}, {150, 3350, "L", 120}};
    }
    void marks() {
        QFETCH(QString, word);
        QFETCH(int, kind);
        QFETCH(QVector<ServicePoint>, points);
        const std::optional<ServiceMark> mark = DecodeServiceMark(word);
        QVERIFY(mark);
        // The mark keeps the word exactly as given, lower case included.
        QCOMPARE(mark->text, word);
        QCOMPARE(int(mark->kind), kind);
        QCOMPARE(mark->points, points);
        // No mark word on its own sets cyclic; in the notes, CFO comes as a separate word.
        QVERIFY(!mark->cyclic);
    }

    void malformedMarks() {
        // DecodeServiceMark takes a single word, so whole parameter strings such as "165D TL" must
        // fail too. Splitting into words belongs to ParameterNote.
        for (const char* w : {"",           "TL",      "TT",       "16PR",      "165",        "D",
                              "165Z",       "165X",    "280D",     "1650D",     "165D8",      "165A9",
                              "165A",       "165DD",   "153A8/",   "/149B",     "153A8/149",  "153/149",
                              "153A8/149Z", "146/143", "146/143Z", "146/300A8", "153A8-149B", "153A8 /149B",
                              "(153A8)",    "R-1W",    "3PMSF",    "M+S",       "165D TL"})
            QVERIFY2(!DecodeServiceMark(QString::fromLatin1(w)), w);
    }

    // The sizes table's parameter text: prop with its load/speed mark, ply rating, TL/TT and markings.
    void parameterNotes_data() {
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<QString>("note");
        // A note has the form "<mark>: <kg> кг, <km/h> км/ч". Words that are not a mark, such as
        // TL, leave the note unchanged.
        QTest::newRow("mark and TL") << "165D TL" << QString::fromUtf8("165D: 5150 кг, 65 км/ч");
        QTest::newRow("mark alone") << "165D" << QString::fromUtf8("165D: 5150 кг, 65 км/ч");
        // Two speeds give two load and speed pairs joined by "; ". The ply rating and the marking
        // add nothing.
        QTest::newRow("two speeds, ply rating, marking")
            << "153A8/149B 16PR TL R-1W"
            << QString::fromUtf8("153A8/149B: 3650 кг, 40 км/ч; 3250 кг, 50 км/ч");
        // A single-and-dual mark names both loads and gives its one speed last.
        QTest::newRow("single and dual")
            << "146/143A8 TT" << QString::fromUtf8("146/143A8: 3000 кг одинарно, 2725 кг сдвоенно, 40 км/ч");
        // CFO adds its own clause after the mark's, separated by "; ".
        QTest::newRow("cyclic") << "142D TL CFO"
                                << QString::fromUtf8("142D: 2650 кг, 65 км/ч; CFO: циклическая работа");
        QTest::newRow("cyclic, two speeds")
            << "149A8/146B TL CFO"
            << QString::fromUtf8("149A8/146B: 3250 кг, 40 км/ч; 3000 кг, 50 км/ч; CFO: циклическая работа");
        // With no decodable mark, the note is a null QString, and the accessible text is then the
        // trimmed parameters alone.
        QTest::newRow("no mark, ply rating first") << "12PR TT" << QString();
        QTest::newRow("TL only") << "TL" << QString();
        QTest::newRow("TT only") << "TT" << QString();
        QTest::newRow("empty") << "" << QString();
        // A word shaped like a mark but with an unknown symbol yields no note at all, instead of a
        // partial one.
        QTest::newRow("malformed mark is no guess") << "165X TL" << QString();
        // Only the outer blanks go. The accessible text here is "165D  TL, 165D: 5150 кг, 65
        // км/ч", keeping the inner double blank.
        QTest::newRow("blanks as prop leaves them")
            << "  165D  TL  " << QString::fromUtf8("165D: 5150 кг, 65 км/ч");
    }
    void parameterNotes() {
        QFETCH(QString, parameters);
        QFETCH(QString, note);
        // The C locale writes a decimal point and no group separator, which the expected notes
        // assume.
        const QLocale c(QLocale::C);
        QCOMPARE(ParameterNote(parameters, c), note);
        QCOMPARE(ParameterAccessibleText(parameters, c),
                 note.isEmpty() ? parameters.trimmed() : parameters.trimmed() + QStringLiteral(", ") + note);
    }

    // Kilograms use the locale's decimal separator and no group separator.
    void kilogramsFollowTheLocale() {
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        // Index 1 is 46.2 kg, which the Russian locale writes as "46,2".
        QCOMPARE(ParameterNote(QStringLiteral("1A1"), russian), QString::fromUtf8("1A1: 46,2 кг, 5 км/ч"));
        // 12150 must come out with no digit grouping, even though the Russian locale groups digits
        // by default.
        QCOMPARE(ParameterNote(QStringLiteral("195B"), russian),
                 QString::fromUtf8("195B: 12150 кг, 50 км/ч"));
        QCOMPARE(ParameterNote(QStringLiteral("1A1"), QLocale(QLocale::C)),
                 QString::fromUtf8("1A1: 46.2 кг, 5 км/ч"));
    }
};

// Runs the tests under a QCoreApplication, since no widgets are involved.
QTEST_GUILESS_MAIN(TestServiceMarks)

#include "tst_service_marks.moc"
