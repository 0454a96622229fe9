// Benchmark, not a test: the pattern refresh (grow animation excluded) against the bare statement, the two
// value-list fills and the detail load, on a large made-up catalogue. Prints medians.
#include "CatalogBuilder.h"
#include "browser/PatternBrowser.h"
#include "browser/PatternQuery.h"
#include "browser/SizeLists.h"
#include "common/uGlobal.h"
#include "data/uPDB.h"
#include "shell/uMain.h"
#include "widgets/KalveroApplication.h"
#include "windows/uAbout.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double MedianMs(int runs, const std::function<void()>& fn) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TKalveroApplication app(argc, argv);
    InitGlobals();
    const int patterns = argc > 1 ? atoi(argv[1]) : 10000;
    const int sizes = argc > 2 ? atoi(argv[2]) : 20;
    const int runs = 15;
    const QString catalog =
        QDir::tempPath() + QStringLiteral("/kalvero-bench-%1x%2/").arg(patterns).arg(sizes);
    if (!QFile::exists(catalog + QStringLiteral("KALVERO.FDB"))) {
        std::printf("building a catalogue of %d patterns and %d sizes in %s ...\n", patterns,
                    patterns * sizes, qPrintable(catalog));
        BuildCatalog(SyntheticCatalog(patterns, sizes), QString(), catalog, {true, true});
    }
    SetProgramDir(catalog);
    InitDatabaseModule();
    TPatternBrowser::SetAnimationPauseFunction([](int) {});
    fAbout = new TfAbout;
    fMain = new TfMain;
    AppStarted = true;

    const QString sql = BuildPatternQuery(PatternFilterState{}).Sql;
    const double floor = MedianMs(runs, [&] {
        QSqlQuery q(pDB->database());
        q.setForwardOnly(true);
        q.exec(sql);
        while (q.next()) {
        }
    });
    const double refresh = MedianMs(runs, [] { fMain->RefreshPatternList(); });
    const double widths = MedianMs(runs, [] { LoadWidthEntries(*pDB); });
    const double diameters = MedianMs(runs, [] { LoadDiameterEntries(*pDB); });
    const double fill = MedianMs(runs, [] { fMain->FillSizeLists(); });
    const double details = MedianMs(runs, [] {
        fMain->Controls().grPict->setCurrentIndex(QModelIndex());
        fMain->Controls().grPict->setCurrentIndex(fMain->Controls().grPict->model()->index(1, 2));
    });

    std::printf("patterns %d, sizes %d, median of %d runs\n", patterns, patterns * sizes, runs);
    std::printf("pattern statement, bare engine (all rows fetched): %8.2f ms\n", floor);
    std::printf("pattern refresh, animation excluded:              %8.2f ms  (%.2fx the bare statement)\n",
                refresh, refresh / floor);
    std::printf("width list statement and entries:                 %8.2f ms\n", widths);
    std::printf("diameter list statement and entries:              %8.2f ms\n", diameters);
    std::printf("both value lists filled:                          %8.2f ms\n", fill);
    std::printf("detail load (sizes, pictures, descriptions):      %8.2f ms\n", details);
    delete fMain;
    delete fAbout;
    ReleaseDatabaseModule();
    return 0;
}
