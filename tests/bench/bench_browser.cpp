// Benchmark, not a test. On a made-up catalogue of N patterns (S sizes each) it prints:
// - the start: a fresh process of this program creates the windows as the catalogue does and shows the main
//   window (the 1.5 s pause left out), with the time of each part;
// - each step as the program runs it, beside its reference statement run bare and the statement the program
//   runs, run bare (medians);
// - peak memory, and the growth over 500 refresh and detail cycles.
//
//   bench_browser [patterns] [sizes per pattern]       (default 10000 20)
//   bench_browser --start-of CATALOGUE_FOLDER           (the start only, on a given catalogue)
//   bench_browser --startup CATALOGUE_FOLDER            (the start, in a process of its own; used by the
//   above)
//   bench_browser --server HOST/PORT [patterns] [sizes] (the program's refresh and detail load on the
//   embedded engine beside the same over a Firebird server that reads the catalogue's file where this
//   program built it)
//   bench_browser --link HOST/PORT [patterns] [sizes]  (a seat of that server behind a slow link: a relay in
//   this process holds each direction BENCH_LINK_DELAY_MS (25) ms; the start, a refresh, the value lists and
//   a pattern's details, each with its statements and the round trips the link carried; BENCH_LINK_TRACE=1
//   also prints each piece the link carries with its first words, which name the protocol's operations
//   where the server's WireCrypt is off)
//   bench_browser --seats HOST/PORT [patterns] [sizes]  (1, 5, 20 and 50 seats, each a process of its own
//   clicking filters and patterns for 10 s: operations a second, p50 and p95; then the server's memory for
//   100 idle seats, as the program leaves them and with the pattern list's cursor held open as it once was.
//   The seat user KALVERO_SEAT with KALVERO_SEAT_PASSWORD; the server's pid in KALVERO_SERVER_PID)
//
// The catalogue opens as the program opens it: its engine prepared before the client library loads (the
// builder program beside this one makes the catalogue), with the program's connection settings. An error the
// program would show in a box goes to stderr and ends the benchmark with exit code 1; SIGTERM, SIGINT and
// SIGHUP end it (and the process it waits for) at once, whatever it is doing.
#include "../browser/ReferenceStatements.h"
#include "DelayedLink.h"
#include "browser/PatternBrowser.h"
#include "common/Errors.h"
#include "common/uGlobal.h"
#include "data/CatalogSettings.h"
#include "data/DataSet.h"
#include "data/EmbeddedEngine.h"
#include "data/StatementExec.h"
#include "data/uPDB.h"
#include "order/Basket.h"
#include "platform/RuntimeDir.h"
#include "platform/TerminationSignals.h"
#include "query/PatternQuery.h"
#include "query/StoredPatternList.h"
#include "query/TechnicalQuery.h"
#include "shell/StartSequence.h"
#include "shell/uMain.h"
#include "tyres/PatternDetails.h"
#include "tyres/SizeLists.h"
#include "widgets/FormStyles.h"
#include "widgets/FormWidgets.h"
#include "widgets/KalveroApplication.h"
#include "windows/uAbout.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Ends the processes this one started (a start measured, a catalogue built, seats), also one that is just
// being started: the kernel lists them for each thread of this process.
void EndChildren() {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& word : children.readAll().split(' '))
            if (const qint64 pid = word.trimmed().toLongLong(); pid > 0)
                ::kill(pid_t(pid), SIGTERM);
    }
}

// Ends the benchmark: its children first, then this process without its static destructors (the engine may
// be in the middle of a statement).
[[noreturn]] void EndBenchmark(int code) {
    EndChildren();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

// The termination signals stay held back in every thread (the database client puts handlers of its own in
// place, and the measurements run without an event loop); one thread takes them and ends the benchmark.
void EndOnTerminationSignals() {
    std::thread([] {
        sigset_t set;
        sigemptyset(&set);
        for (int number : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&set, number);
        int number = 0;
        while (sigwait(&set, &number) != 0) {
        }
        std::fprintf(stderr, "bench_browser: SIG%s\n", sigabbrev_np(number));
        EndBenchmark(128 + number);
    }).detach();
}

// What the program would show in an error box ends the benchmark: offscreen nobody could close the box.
void ErrorsEndTheBenchmark() {
    TKalveroApplication::SetErrorBoxHook([](const QString& message) {
        std::fprintf(stderr, "bench_browser: %s\n", qUtf8Printable(message));
        EndBenchmark(1);
    });
}

void StartChild(QProcess& child, const QString& program, const QStringList& arguments) {
    child.start(program, arguments);
    if (!child.waitForStarted()) {
        std::fprintf(stderr, "bench_browser: cannot start %s\n", qUtf8Printable(arguments.join(u' ')));
        EndBenchmark(1);
    }
}

double Ms(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

double TimeMs(const std::function<void()>& fn) {
    QElapsedTimer t;
    t.start();
    fn();
    return Ms(t);
}

// A pause before each measured run, as a user's between two clicks: what an action leaves to finish in the
// background (a seat's commit) is done by the next one. 0: none.
int g_settleMs = 0;

double MedianMs(int runs, const std::function<void()>& fn) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (g_settleMs > 0)
            QTest::qWait(g_settleMs);
        times.push_back(TimeMs(fn));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A statement run bare: executed and every row fetched, nothing else.
void RunBare(const SqlStatement& sql) {
    QSqlQuery q(pDB->database());
    q.setForwardOnly(true);
    if (!ExecStatement(q, sql))
        std::printf("statement failed: %s\n", qPrintable(q.lastError().text()));
    while (q.next()) {
    }
}

// kB of the process's resident set: "VmRSS" now, "VmHWM" its peak.
long StatusKb(const char* key, const QString& process = QStringLiteral("self")) {
    QFile f(QStringLiteral("/proc/%1/status").arg(process));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key) + 1).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Bytes the process read and wrote through system calls ("rchar", "wchar" of /proc/self/io): what the
// engine reads of the database file, whether the kernel's cache held it or the drive gave it.
std::pair<qint64, qint64> IoBytes() {
    QFile f(QStringLiteral("/proc/self/io"));
    qint64 read = 0, written = 0;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith("rchar:"))
                read = line.mid(6).trimmed().toLongLong();
            else if (line.startsWith("wchar:"))
                written = line.mid(6).trimmed().toLongLong();
        }
    return {read, written};
}

// A maker button clicked as a user does (mouse press and release), to the pattern list painted anew: the
// refresh it asks for runs from the event queue, then the list's paint. Both ways of the toggle, medians.
void MeasureClickToRepaint(int runs) {
    QTableView* grid = fMain->Controls().grPict;
    QToolButton* maker = fMain->findChild<QToolButton*>(QStringLiteral("ToolButton10"));
    if (!maker)
        return;
    fMain->show();
    if (!QTest::qWaitForWindowExposed(fMain))
        return;
    struct PaintSeen final : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                seen = true;
            return false;
        }
    } paints;
    grid->viewport()->installEventFilter(&paints);
    const double median = MedianMs(runs * 2, [&] {
        paints.seen = false;
        QTest::mouseClick(maker, Qt::LeftButton);
        // The paint's own event has ended once the loop is back here with it seen.
        while (!paints.seen)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    });
    grid->viewport()->removeEventFilter(&paints);
    std::printf("  a maker button clicked to the list repainted (in the program, offscreen): %.2f ms\n",
                median);
}

// The start in this (fresh) process, in the catalogue's order; prints "shown" once the window is exposed.
int Startup(int argc, char** argv, const QString& catalog) {
    QElapsedTimer total;
    total.start();
    TKalveroApplication app(argc, argv);
    InitGlobals();
    SetProgramDir(catalog);
    InitDatabaseModule();
    InstallFontSubstitutes();
    ApplySkin(QLatin1String(kSkinName));
    const double qt = Ms(total);
    // The engine's load and first attachment, on a connection of its own; the window's connection after it
    // is an attachment only. A seat has no engine of its own to load.
    const CatalogSettings settings = LoadCatalogSettings(ProgramDir);
    const double engine = !settings.embedded ? 0 : TimeMs([&] {
        PrepareEmbeddedEngine(PrivateRuntimeSubDir(QStringLiteral("firebird")), settings.database);
        TpDB probe;
        probe.Engine = QStringLiteral("firebird");
        probe.Database = settings.database;
        probe.UserName = settings.userName;
        probe.Connect(true);
    });
    TPatternBrowser::SetAnimationPauseFunction({}); // the real pauses: the guard is what is measured
    TBasket basket;
    const double windows = TimeMs([&basket] { CreateProgramWindows(basket); });
    const double show = TimeMs([] {
        fMain->showMaximized();
        (void)QTest::qWaitForWindowExposed(fMain);
    });
    const TpDB::StatementCounts counts = pDB->Counts();
    std::printf("shown\n");
    std::fflush(stdout);
    const double all = Ms(total);
    // The parts of the window creation, measured again on the running program.
    const double connect = !settings.embedded ? 0 : TimeMs([] {
        TpDB again;
        again.Engine = pDB->Engine;
        again.Database = pDB->Database;
        again.UserName = pDB->UserName;
        again.Connect(true);
    });
    // Measured on the hidden window, as the window's creation runs them.
    fMain->hide();
    AppStarted = false;
    const double refresh = TimeMs([] { fMain->Browser()->RefreshPatternList(); });
    const double lists = TimeMs([] { fMain->Browser()->FillSizeLists(); });
    std::printf("  start, in-process parts (the 1.5 s pause left out):\n");
    std::printf("    Qt, fonts and skin                         %8.1f ms\n", qt);
    std::printf("    engine load and first attachment           %8.1f ms\n", engine);
    std::printf("    windows created                            %8.1f ms\n", windows);
    std::printf("      of it: connect                           %8.1f ms\n", connect);
    std::printf("      of it: first refresh                     %8.1f ms\n", refresh);
    std::printf("      of it: both value lists                  %8.1f ms\n", lists);
    std::printf("      of it: forms, artwork, hints (the rest)  %8.1f ms\n",
                windows - connect - refresh - lists);
    std::printf("    main window shown                          %8.1f ms\n", show);
    std::printf("    main() to window shown                     %8.1f ms\n", all);
    std::printf(
        "    statements to window shown                 %8d (table list reads %d, table descriptions %d)\n",
        counts.Total(), counts.tableListReads, counts.tableDescriptionReads);
    std::printf("    peak RSS at window shown                   %8.1f MB\n", StatusKb("VmHWM:") / 1024.0);
    DestroyProgramWindows();
    ReleaseDatabaseModule();
    return 0;
}

// The start, in fresh processes: from a process's start to its "shown" line; with a link, the round trips it
// carried until then. One start varies by a fifth from run to run: the median of kStarts, with the parts of
// that run.
void MeasureStart(const QString& catalog, TDelayedLink* link = nullptr) {
    constexpr int kStarts = 5;
    struct Start {
        double shown = -1;
        int roundTrips = -1;
        QByteArray out;
    };
    QVector<Start> starts;
    for (int run = 0; run < kStarts; ++run) {
        if (link)
            link->resetRoundTrips();
        Start start;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer t;
        t.start();
        StartChild(child, QCoreApplication::applicationFilePath(), {QStringLiteral("--startup"), catalog});
        while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
            child.waitForReadyRead(100);
            start.out += child.readAll();
            if (start.shown < 0 && start.out.contains("shown\n")) {
                start.shown = Ms(t);
                start.roundTrips = link ? link->roundTrips() : -1;
            }
        }
        child.waitForFinished();
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "bench_browser: the start failed (exit code %d)\n", child.exitCode());
            EndBenchmark(1);
        }
        starts.append(std::move(start));
    }
    std::sort(starts.begin(), starts.end(), [](const Start& a, const Start& b) { return a.shown < b.shown; });
    const Start& median = starts.at(kStarts / 2);
    std::printf("  start to visible window (pause left out):     %8.1f ms (median of %d; %.0f-%.0f ms)\n",
                median.shown, kStarts, starts.front().shown, starts.back().shown);
    if (median.roundTrips >= 0)
        std::printf("  round trips to visible window:                %8d\n", median.roundTrips);
    std::fputs(median.out.mid(median.out.indexOf("shown\n") + 6).constData(), stdout);
}

struct ProgramSteps {
    double connect = 0;
    double refresh = 0;
    double refreshNarrowed = 0;
    double lists = 0;
    double details = 0;
};

// What one run of an operation asked of the connection, and the round trips a link carried for it.
struct OperationCost {
    int statements = 0;
    int roundTrips = -1;
};

OperationCost CostOf(TDelayedLink* link, const char* name, const std::function<void()>& operation) {
    if (qEnvironmentVariableIsSet("BENCH_LINK_TRACE")) // the link then prints what passes, under this name
        std::fprintf(stderr, "== %s\n", name);
    if (g_settleMs > 0)
        QTest::qWait(g_settleMs);
    pDB->ResetCounts();
    if (link)
        link->resetRoundTrips();
    operation();
    return {pDB->Counts().Total(), link ? link->roundTrips() : -1};
}

// The program's own steps on the catalogue that programDir names (its database beside it, or the one its
// KalveroCatalog.ini names), medians of `runs`.
ProgramSteps MeasureProgram(const QString& programDir, int runs,
                            const std::function<void()>& whileOpen = {}) {
    ProgramSteps steps;
    SetProgramDir(programDir);
    InitDatabaseModule();
    TBasket basket;
    fAbout = new TfAbout;
    steps.connect = TimeMs([&basket] { fMain = new TfMain(basket); });
    fMain->SetPeers({fAbout});
    AppStarted = true;
    auto choose = [](int row) {
        fMain->Controls().grPict->setCurrentIndex(QModelIndex());
        fMain->Controls().grPict->setCurrentIndex(fMain->Controls().grPict->model()->index(row, 2));
    };
    for (int i = 0; i < 5; ++i) { // warm both sides' caches
        fMain->Browser()->RefreshPatternList();
        choose(1 + i);
    }
    steps.refresh = MedianMs(runs, [] { fMain->Browser()->RefreshPatternList(); });
    steps.lists = MedianMs(runs, [] { fMain->Browser()->FillSizeLists(); });
    int next = 0;
    steps.details = MedianMs(runs, [&] { choose(1 + next++ % 5); });
    const int widths = fMain->Controls().sComboBox1->count();
    const int diameters = fMain->Controls().sComboBox2->count();
    fMain->Controls().sComboBox1->setCurrentIndex(widths > 3 ? 3 : 0);
    fMain->Controls().sComboBox2->setCurrentIndex(diameters > 5 ? 5 : 0);
    steps.refreshNarrowed = MedianMs(runs, [] { fMain->Browser()->RefreshPatternList(); });
    if (whileOpen)
        whileOpen();
    AppStarted = false;
    delete fMain;
    fMain = nullptr;
    delete fAbout;
    fAbout = nullptr;
    ReleaseDatabaseModule();
    return steps;
}

// The same catalogue through the embedded engine and through a server: a second program folder holds
// everything but the database and a KalveroCatalog.ini that names the server.
// The replacement finder and the load filter, on the technical data the builder generated for every size.
void MeasureTechnicalData(int runs) {
    if (!ReadTechnicalDataPresence(*pDB).loads) {
        std::printf("  (no technical data in this catalogue: finder and load filter not measured)\n");
        return;
    }
    int next = 0;
    int answered = 0;
    // The question and the first page, as the finder shows them.
    const double finder = MedianMs(runs, [&] {
        // A different size each time, spread over the catalogue.
        const int sizeId = 1 + (next++ * 7919) % 1000;
        if (const std::optional<ReplacementQuestion> q =
                QuestionForSize(*pDB, sizeId, ReplacementTolerances{}))
            answered = std::max(answered, ReadReplacementPage(*pDB, *q, 0, kReplacementPageRows).total);
    });
    std::printf("  %-38s %9s    %12.2f ms  (%s; up to %d sizes a question)\n",
                "replacement finder (one size)", "", finder,
                ReadsStoredReplacements(*pDB) ? "stored rows" : "statement", answered);
    // A typed size: its question (the first size of that designation) and the first page.
    const double typed = MedianMs(runs, [&] {
        if (const std::optional<ReplacementQuestion> q =
                QuestionForTypedSize(*pDB, QStringLiteral("420/70R28"), ReplacementTolerances{}))
            ReadReplacementPage(*pDB, *q, 0, kReplacementPageRows);
    });
    std::printf("  %-38s %9s    %12.2f ms\n", "replacement finder (typed 420/70R28)", "", typed);
    // A load every pattern of the made-up catalogue carries (the list stays whole) and one none carries; the
    // statement as the program writes it (the stored list's first page where it answers, else the list
    // statement with each pattern's highest loads), and the refresh.
    const TfMainControls& ui = fMain->Controls();
    const bool stored = ReadsStoredPatternList(*pDB);
    const StoredListReach reach = stored ? StoredListReachOf(*pDB) : StoredListReach{};
    for (const int kg : {2000, 4000}) {
        ui.edLoadSpeed->setValue(40);
        ui.edMinLoad->setValue(kg);
        const double program = MedianMs(runs, [] { fMain->Browser()->RefreshPatternList(); });
        // The filter as the refresh read it from the window.
        const PatternFilter filter = fMain->Browser()->Filter();
        const int listed =
            fMain->Browser()->PatternSource() ? fMain->Browser()->PatternSource()->model()->rowCount() : 0;
        // The stored list's count, then its first page in the form the count chooses.
        const bool fromStored = stored && StoredListAnswers(filter, reach);
        const QString countSql = fromStored ? StoredPatternCountSql(filter, reach) : QString();
        const FetchedRows counted = countSql.isEmpty() ? FetchedRows{} : pDB->FetchRows(countSql);
        const QVariant reaching = counted.rows.isEmpty() ? QVariant() : counted.rows.front().value(1);
        const StoredLoadRows loadRows = StoredLoadRowsOf(
            listed, reaching.isValid() ? std::optional<int>(reaching.toInt()) : std::nullopt);
        const QString formSql =
            fromStored ? StoredPatternPageSql(filter, reach, 0, 0, TPatternBrowser::kStoredPageRows, loadRows)
                       : PatternListSql(filter, PatternListForm::Exists);
        const double bare = MedianMs(runs, [&] {
            if (!countSql.isEmpty())
                RunBare(countSql);
            RunBare(formSql);
        });
        std::printf(
            "  %-38s %9s    %12.2f ms %14.2f ms\n",
            qPrintable(QStringLiteral("load filter, %1 kg at 40 km/h (%2 listed)").arg(kg).arg(listed)), "",
            bare, program);
    }
    ui.edMinLoad->setValue(0);
}

int CompareServer(const QString& server, const QString& catalog, int runs) {
    const QString seat = QDir::cleanPath(catalog) + QStringLiteral("-seat/");
    QDir(seat).removeRecursively();
    QDir().mkpath(seat);
    const QString database = catalog + QStringLiteral("KALVERO.FDB");
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), catalog + QStringLiteral("."), seat});
    QFile::remove(seat + QStringLiteral("KALVERO.FDB"));
    QFile ini(seat + QLatin1String(kSettingsFileName));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    // A server takes only the credentials it is given: the administrator's from the environment (the
    // benchmark's own server writes them to a file the script reads).
    ini.write(QStringLiteral("[database]\ndatabase=%1:%2\nuser=%3\npassword=%4\n")
                  .arg(server, database, qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA")),
                       qEnvironmentVariable("ISC_PASSWORD"))

                  .toUtf8());
    ini.close();
    TPatternBrowser::SetAnimationPauseFunction([](int) {});
    // The embedded engine first, as a catalogue on a disc prepares it; the server connection after it goes
    // through the same client library.
    // Alternating rounds, the best median of each kept: a busy machine slows one side or the other for a
    // while, not both for good.
    ProgramSteps local = MeasureProgram(catalog, runs);
    ProgramSteps remote = MeasureProgram(seat, runs);
    auto keepBest = [](ProgramSteps& best, const ProgramSteps& now) {
        best.connect = std::min(best.connect, now.connect);
        best.refresh = std::min(best.refresh, now.refresh);
        best.refreshNarrowed = std::min(best.refreshNarrowed, now.refreshNarrowed);
        best.lists = std::min(best.lists, now.lists);
        best.details = std::min(best.details, now.details);
    };
    for (int round = 1; round < 3; ++round) {
        keepBest(local, MeasureProgram(catalog, runs));
        keepBest(remote, MeasureProgram(seat, runs));
    }
    std::printf("  best of 3 rounds' medians of %d runs     embedded       server %s\n", runs,
                qPrintable(server));
    auto row = [](const char* what, double a, double b) {
        std::printf("  %-38s %9.2f ms %12.2f ms\n", what, a, b);
    };
    row("connect and first refresh (window made)", local.connect, remote.connect);
    row("refresh, all makers and applications", local.refresh, remote.refresh);
    row("refresh, a width and a diameter", local.refreshNarrowed, remote.refreshNarrowed);
    row("both value lists", local.lists, remote.lists);
    row("detail load (sizes, pictures, texts)", local.details, remote.details);
    return 0;
}

// A seat's program folder: the catalogue's files but the database, and settings naming the server and the
// seat user.
QString SeatFolder(const QString& server, const QString& catalog) {
    const QString seat = QDir::cleanPath(catalog) + QStringLiteral("-seats/");
    QDir(seat).removeRecursively();
    QDir().mkpath(seat);
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-rL"), catalog + QStringLiteral("."), seat});
    QFile::remove(seat + QStringLiteral("KALVERO.FDB"));
    QFile ini(seat + QLatin1String(kSettingsFileName));
    if (ini.open(QIODevice::WriteOnly))
        // A loaded server answers slowly; the benchmark measures how slowly rather than ask a user.
        ini.write(QStringLiteral("[database]\ndatabase=%1:%2\nuser=KALVERO_SEAT\npassword=%3\n"
                                 "role=KALVERO_READER\ntimeout=600\n")
                      .arg(server, QFileInfo(catalog + QStringLiteral("KALVERO.FDB")).canonicalFilePath(),
                           qEnvironmentVariable("KALVERO_SEAT_PASSWORD"))
                      .toUtf8());
    return seat;
}

// A seat of the server behind a slow link: the start in a fresh process, then the steps of the running
// program, each with its statements and the round trips the link carried.
int MeasureLink(const QString& server, const QString& catalog, int runs) {
    const int delayMs = qEnvironmentVariableIntValue("BENCH_LINK_DELAY_MS") > 0
                            ? qEnvironmentVariableIntValue("BENCH_LINK_DELAY_MS")
                            : 25;
    const QString host = server.section(QLatin1Char('/'), 0, 0);
    TDelayedLink link(host, quint16(server.section(QLatin1Char('/'), 1, 1).toUInt()), delayMs);
    const QString seat = SeatFolder(QStringLiteral("%1/%2").arg(host).arg(link.listenPort()), catalog);
    std::printf("  a seat behind a link of %d ms each way (%d ms a round trip), relayed on 127.0.0.1:%d\n",
                delayMs, 2 * delayMs, link.listenPort());
    MeasureStart(seat, &link);
    TPatternBrowser::SetAnimationPauseFunction([](int) {});
    // Each action measured after a pause of a few round trips, far shorter than a user's between clicks.
    g_settleMs = 4 * delayMs;
    OperationCost refresh, lists, details;
    const ProgramSteps steps = MeasureProgram(seat, runs, [&] {
        fMain->Controls().sComboBox1->setCurrentIndex(0);
        fMain->Controls().sComboBox2->setCurrentIndex(0);
        refresh = CostOf(&link, "refresh", [] { fMain->Browser()->RefreshPatternList(); });
        lists = CostOf(&link, "value lists", [] { fMain->Browser()->FillSizeLists(); });
        QTableView* grid = fMain->Controls().grPict;
        grid->setCurrentIndex(QModelIndex());
        details = CostOf(&link, "details", [grid] { grid->setCurrentIndex(grid->model()->index(2, 2)); });
    });
    std::printf("  medians of %d runs                       time    statements  round trips\n", runs);
    auto row = [](const char* what, double ms, const OperationCost& cost) {
        std::printf("  %-36s %9.1f ms %8d %12d\n", what, ms, cost.statements, cost.roundTrips);
    };
    row("click to details (sizes, picture, texts)", steps.details, details);
    row("refresh, all makers and applications", steps.refresh, refresh);
    row("both value lists", steps.lists, lists);
    std::printf("  %-36s %9.1f ms\n", "window made (connect, first refresh)", steps.connect);
    return 0;
}

// One seat (a process of its own): the main window on the server, then for `seconds` a maker button
// toggled (a refresh) and a pattern chosen (a detail load), in turn; each operation's time on stdout.
// The main window of a seat, made as the program makes it from the seat's folder.
void OpenSeatWindow(const QString& programDir, TBasket& basket) {
    SetProgramDir(programDir);
    InitDatabaseModule();
    TPatternBrowser::SetAnimationPauseFunction([](int) {});
    fAbout = new TfAbout;
    fMain = new TfMain(basket);
    fMain->SetPeers({fAbout});
    AppStarted = true;
}

int SeatWorker(const QString& programDir, double seconds) {
    TBasket basket; // the seat works until the process ends
    OpenSeatWindow(programDir, basket);
    // All seats start clicking together, once every window is up.
    std::printf("ready\n");
    std::fflush(stdout);
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 1;
    QToolButton* const makers[] = {fMain->Controls().ToolButton10, fMain->Controls().ToolButton12,
                                   fMain->Controls().ToolButton13};
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; clock.elapsed() < seconds * 1000; ++i) {
        const double ms = TimeMs([&] {
            if (i % 2 == 0) {
                makers[(i / 2) % 3]->toggle();
                fMain->Browser()->RefreshPatternList();
            } else {
                QTableView* grid = fMain->Controls().grPict;
                const int rows = grid->model()->rowCount();
                grid->setCurrentIndex(QModelIndex());
                if (rows > 0)
                    grid->setCurrentIndex(grid->model()->index((i * 7) % rows, 2));
            }
        });
        std::printf("%.3f\n", ms);
    }
    std::fflush(stdout);
    std::_Exit(0); // the seats end together; nothing of theirs needs tidying
}

// One idle seat: the window on the server, a refresh and a pattern's details, then nothing until stdin
// closes. hold: the pattern list's statement left open with its first rows fetched, as a list model that
// fetches on demand leaves it.
int IdleSeat(const QString& programDir, bool hold) {
    TBasket basket; // the seat works until the process ends
    OpenSeatWindow(programDir, basket);
    QTableView* grid = fMain->Controls().grPict;
    if (grid->model()->rowCount() > 1)
        grid->setCurrentIndex(grid->model()->index(1, 2));
    std::unique_ptr<QSqlQuery> held;
    if (hold) {
        const CatalogSettings settings = LoadCatalogSettings(programDir);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("held"));
        db.setDatabaseName(settings.database);
        db.setUserName(settings.userName);
        db.setPassword(settings.password);
        db.setConnectOptions(QStringLiteral("ISC_DPB_SQL_ROLE_NAME=") + settings.role);
        if (db.open()) {
            held = std::make_unique<QSqlQuery>(db);
            held->exec(QStringLiteral("select p_picture.*, p_makers.* from p_picture join p_makers "
                                      "on p_makers.nid_site = p_picture.nid_maker order by cnm_protector"));
            for (int i = 0; i < 256 && held->next(); ++i) {
            }
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16];
    while (std::fgets(line, sizeof line, stdin)) {
    }
    std::_Exit(0);
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

int MeasureSeats(const QString& server, const QString& catalog) {
    const QString seat = SeatFolder(server, catalog);
    const QString self = QCoreApplication::applicationFilePath();
    constexpr double kSeconds = 10;
    std::printf(
        "  seats  operations/s   p50 ms   p95 ms   (a maker toggled and a pattern chosen in turn, %g s)\n",
        kSeconds);
    for (int seats : {1, 5, 20, 50}) {
        std::vector<std::unique_ptr<QProcess>> workers;
        for (int i = 0; i < seats; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(self, {QStringLiteral("--seat-worker"), seat, QString::number(kSeconds)});
            workers.push_back(std::move(p));
        }
        for (auto& p : workers)
            while (!p->canReadLine() && p->waitForReadyRead(300000)) {
            }
        for (auto& p : workers) {
            p->readLine(); // "ready"
            p->write("go\n");
        }
        std::vector<double> times;
        for (auto& p : workers) {
            p->waitForFinished(int(kSeconds * 1000) + 300000);
            for (const QByteArray& line : p->readAllStandardOutput().split('\n'))
                if (!line.isEmpty())
                    times.push_back(line.toDouble());
        }
        std::printf("  %5d  %12.1f  %7.1f  %7.1f\n", seats, double(times.size()) / kSeconds,
                    Percentile(times, 0.5), Percentile(times, 0.95));
        std::fflush(stdout);
    }
    const QString serverPid = qEnvironmentVariable("KALVERO_SERVER_PID");
    if (serverPid.isEmpty())
        return 0;
    constexpr int kIdle = 100;
    for (bool hold : {false, true}) {
        const long before = StatusKb("VmRSS:", serverPid);
        std::vector<std::unique_ptr<QProcess>> idle;
        for (int i = 0; i < kIdle; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(self, QStringList{QStringLiteral("--seat-idle"), seat} +
                               (hold ? QStringList{QStringLiteral("hold")} : QStringList()));
            idle.push_back(std::move(p));
        }
        int ready = 0;
        for (auto& p : idle)
            if (p->waitForReadyRead(300000) && p->readAllStandardOutput().contains("ready"))
                ++ready;
        const long after = StatusKb("VmRSS:", serverPid);
        std::printf("  %d idle seats (%d ready), %s: server RSS %.0f MB -> %.0f MB, %.2f MB a seat\n", kIdle,
                    ready, hold ? "list cursor held open (as before)" : "statements ended (now)",
                    before / 1024.0, after / 1024.0, (after - before) / 1024.0 / kIdle);
        std::fflush(stdout);
        for (auto& p : idle) {
            p->closeWriteChannel();
            if (!p->waitForFinished(30000)) {
                p->terminate();
                p->waitForFinished(5000);
            }
        }
    }
    return 0;
}

// Builds the made-up catalogue with the builder program beside this one. The builder's code is not linked
// in: the client library would load with this program, before the catalogue's engine is prepared.
bool BuildSynthetic(int patterns, int sizes, const QString& catalog) {
    QStringList arguments{QStringLiteral("--synthetic"), QString::number(patterns),
                          QStringLiteral("--sizes-per-pattern"), QString::number(sizes),
                          QStringLiteral("--draw-artwork")};
    if (::geteuid() == 0) // the builder refuses root unless told; a container runs this as root
        arguments << QStringLiteral("--allow-root");
    arguments << QStringLiteral("unused") << catalog;
    QProcess builder;
    builder.setProcessChannelMode(QProcess::ForwardedChannels);
    StartChild(builder, QCoreApplication::applicationDirPath() + QStringLiteral("/KalveroCatalogBuilder"),
               arguments);
    builder.waitForFinished(-1);
    return builder.exitStatus() == QProcess::NormalExit && builder.exitCode() == 0;
}

// The catalogue's engine as the program prepares it before its first connection.
void PrepareEngineAsTheProgram(const QString& catalog) {
    const CatalogSettings settings = LoadCatalogSettings(catalog);
    PrepareEmbeddedEngine(PrivateRuntimeSubDir(QStringLiteral("firebird")), settings.database);
}

int Run(int argc, char** argv);

} // namespace

int main(int argc, char** argv) {
    TerminationSignals::holdBack();
    EndOnTerminationSignals();
    ErrorsEndTheBenchmark();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    try {
        return Run(argc, argv);
    } catch (const ECatalogError& e) {
        std::fprintf(stderr, "bench_browser: %s\n", qUtf8Printable(e.message()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_browser: %s\n", e.what());
    }
    EndBenchmark(1);
}

namespace {

int Run(int argc, char** argv) {
    if (argc > 2 && qstrcmp(argv[1], "--startup") == 0)
        return Startup(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc > 3 && qstrcmp(argv[1], "--seat-worker") == 0) {
        TKalveroApplication app(argc, argv);
        InitGlobals();
        return SeatWorker(QString::fromLocal8Bit(argv[2]), atof(argv[3]));
    }
    if (argc > 2 && qstrcmp(argv[1], "--seat-idle") == 0) {
        TKalveroApplication app(argc, argv);
        InitGlobals();
        return IdleSeat(QString::fromLocal8Bit(argv[2]), argc > 3 && qstrcmp(argv[3], "hold") == 0);
    }

    TKalveroApplication app(argc, argv);
    InitGlobals();
    if (argc > 2 && qstrcmp(argv[1], "--start-of") == 0) { // a catalogue of its own: the start only
        std::printf("== %s\n", argv[2]);
        MeasureStart(QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + QLatin1Char('/'));
        return 0;
    }
    QString server;
    bool seats = false;
    int first = 1; // the first of the counts
    bool link = false;
    if (argc > 2 && (qstrcmp(argv[1], "--server") == 0 || qstrcmp(argv[1], "--seats") == 0 ||
                     qstrcmp(argv[1], "--link") == 0)) {
        server = QString::fromLocal8Bit(argv[2]);
        seats = qstrcmp(argv[1], "--seats") == 0;
        link = qstrcmp(argv[1], "--link") == 0;
        first = 3;
    }
    const int patterns = argc > first ? atoi(argv[first]) : 10000;
    const int sizes = argc > first + 1 ? atoi(argv[first + 1]) : 20;
    const int runs = patterns >= 50000 ? 3 : patterns >= 10000 ? 7 : 15;
    const QString catalog =
        QDir::tempPath() + QStringLiteral("/kalvero-bench-%1x%2/").arg(patterns).arg(sizes);
    // A catalogue kept from an earlier run counts only while the builder that made it is still the one beside
    // this program: a newer builder may write other tables.
    const QFileInfo kept(catalog + QStringLiteral("KALVERO.FDB"));
    const QFileInfo builderProgram(QCoreApplication::applicationDirPath() +
                                   QStringLiteral("/KalveroCatalogBuilder"));
    if (!kept.exists() || kept.lastModified() < builderProgram.lastModified()) {
        std::printf("building a catalogue of %d patterns and %d sizes in %s ...\n", patterns,
                    patterns * sizes, qPrintable(catalog));
        std::fflush(stdout);
        bool built = false;
        const double build = TimeMs([&] { built = BuildSynthetic(patterns, sizes, catalog); });
        if (!built) {
            std::fprintf(stderr, "bench_browser: the catalogue was not built\n");
            return 1;
        }
        std::printf("  built in %.1f s\n", build / 1000);
    }
    PrepareEngineAsTheProgram(catalog);
    std::printf("== %d patterns, %d sizes\n", patterns, patterns * sizes);
    if (seats)
        return MeasureSeats(server, catalog);
    if (link)
        return MeasureLink(server, catalog, runs);
    if (!server.isEmpty())
        return CompareServer(server, catalog, runs);

    MeasureStart(catalog);

    SetProgramDir(catalog);
    InitDatabaseModule();
    TPatternBrowser::SetAnimationPauseFunction([](int) {});
    TBasket basket;
    fAbout = new TfAbout;
    fMain = new TfMain(basket);
    if (fMain->StartRefused())
        return 1;
    fMain->SetPeers({fAbout});
    AppStarted = true;
    {
        QSqlQuery q(pDB->database());
        if (q.exec(QStringLiteral("select mon$page_buffers, mon$read_only from mon$database")) && q.next())
            std::printf("  engine: %s, %d page buffers, %s\n",
                        qEnvironmentVariableIsEmpty("FIREBIRD") ? "the installed configuration"
                                                                : "the catalogue's own configuration",
                        q.value(0).toInt(), q.value(1).toInt() ? "read-only" : "read-write");
    }

    auto choose = [](int row) {
        fMain->Controls().grPict->setCurrentIndex(QModelIndex());
        fMain->Controls().grPict->setCurrentIndex(fMain->Controls().grPict->model()->index(row, 2));
    };
    fMain->Browser()->RefreshPatternList();
    // The program's memory, before any reference statement runs in this process: 20 cycles to warm up, then
    // 500 refresh and detail cycles.
    auto cycle = [&](int i) {
        fMain->Browser()->RefreshPatternList();
        choose(1 + i % 7);
    };
    for (int i = 0; i < 20; ++i)
        cycle(i);
    const long before = StatusKb("VmRSS:");
    for (int i = 0; i < 500; ++i)
        cycle(i);
    const long after = StatusKb("VmRSS:");
    std::printf(
        "  program: peak RSS %.1f MB; growth over 500 refresh + detail cycles %.1f MB (%.1f kB a cycle)\n",
        StatusKb("VmHWM:") / 1024.0, (after - before) / 1024.0, (after - before) / 500.0);

    std::printf(
        "  medians of %d runs                      reference  program's form  as the program runs it\n",
        runs);
    // The reference statements at 200,000 patterns take minutes a run: left out above 50,000 ("-").
    const bool references = patterns <= 50000;
    auto row = [](const char* what, double reference, double form, double program) {
        const QByteArray ref = reference < 0 ? QByteArray("-") : QByteArray::number(reference, 'f', 2);
        std::printf("  %-38s %9s ms %12.2f ms %14.2f ms\n", what, ref.constData(), form, program);
    };
    const bool stored = ReadsStoredPatternList(*pDB);
    const StoredListReach reach = stored ? StoredListReachOf(*pDB) : StoredListReach{};
    FilterBar typical;
    FilterBar archive;
    archive.includeDiscontinued = true;
    FilterBar oneWidth; // a width and a diameter chosen
    const QStringList widths = WidthListEntries(*pDB);
    const QStringList diameters = DiameterListEntries(*pDB);
    oneWidth.widthIndex = widths.size() > 3 ? 3 : 0;
    oneWidth.widthEntry = widths.value(oneWidth.widthIndex);
    oneWidth.diameterIndex = diameters.size() > 5 ? 5 : 0;
    oneWidth.diameterEntry = diameters.value(oneWidth.diameterIndex);
    FilterBar sizeSearch; // a size typed in the search field: itself and its metric equivalents
    sizeSearch.sizeSearch = QStringLiteral("16.9R28");
    FilterBar metricSearch;
    metricSearch.sizeSearch = QStringLiteral("420/70R28");
    struct Case {
        const char* name;
        FilterBar state;
    };
    QStringList ioRows;
    for (const Case& c :
         {Case{"refresh, all makers and applications", typical}, Case{"refresh, with discontinued", archive},
          Case{"refresh, a width and a diameter", oneWidth}, Case{"refresh, size search 16.9R28", sizeSearch},
          Case{"refresh, size search 420/70R28", metricSearch}}) {
        const QString referenceSql = ReferencePatternListSql(c.state, QLocale());
        const PatternFilter filter = FilterOf(c.state, QLocale());
        // The program's form: the first page of the stored rows where they answer, else the list statement.
        const QString formSql =
            stored && StoredListAnswers(filter, reach)
                ? StoredPatternPageSql(filter, reach, 0, 0, TPatternBrowser::kStoredPageRows)
                : PatternListSql(filter);
        const double reference = references ? MedianMs(runs, [&] { RunBare(referenceSql); }) : -1;
        const double form = MedianMs(runs, [&] { RunBare(formSql); });
        fMain->Controls().sComboBox1->setCurrentIndex(c.state.widthIndex);
        fMain->Controls().sComboBox2->setCurrentIndex(c.state.diameterIndex);
        fMain->Controls().cbDismissed->setChecked(c.state.includeDiscontinued);
        fMain->Controls().edSizeSearch->setText(c.state.sizeSearch);
        const auto [read0, written0] = IoBytes();
        const double program = MedianMs(runs, [] { fMain->Browser()->RefreshPatternList(); });
        const auto [read1, written1] = IoBytes();
        row(c.name, reference, form, program);
        ioRows.append(QStringLiteral("  %1 %2 kB read, %3 kB written")
                          .arg(QString::fromLatin1(c.name), -38)
                          .arg((read1 - read0) / 1024.0 / runs, 0, 'f', 1)
                          .arg((written1 - written0) / 1024.0 / runs, 0, 'f', 1));
    }
    fMain->Controls().sComboBox1->setCurrentIndex(0);
    fMain->Controls().sComboBox2->setCurrentIndex(0);
    fMain->Controls().cbDismissed->setChecked(false);
    fMain->Controls().edSizeSearch->clear();
    {
        const double reference = !references ? -1 : MedianMs(runs, [] {
            RunBare(WidthListSql());
            RunBare(DiameterListSql());
        });
        const double form = MedianMs(runs, [] {
            RunBare(StoredWidthListSql());
            RunBare(StoredDiameterListSql());
        });
        const double program = MedianMs(runs, [] { fMain->Browser()->FillSizeLists(); });
        row("both value lists", reference, form, program);
    }
    fMain->Browser()->RefreshPatternList();
    {
        const QString key = QStringLiteral("SYN-00002");
        const QString archiveSql = ArchiveMatchSql(QVariant());
        const double reference =
            !references ? -1 : MedianMs(runs, [&] { RunBare(ReferenceSizesSql(key, {}, {}, archiveSql)); });
        const double form = MedianMs(runs, [&] { RunBare(PatternSizesSql(key, {}, {}, archiveSql)); });
        int next = 0; // another row each time: choosing the row already shown loads nothing
        const double program = MedianMs(runs, [&] { choose(1 + next++ % 5); });
        row("detail load (sizes, pictures, texts)", reference, form, program);
    }
    std::printf(
        "  the program's refresh, through system calls per refresh (the engine's reads of the file):\n");
    for (const QString& line : std::as_const(ioRows))
        std::printf("%s\n", qPrintable(line));
    MeasureClickToRepaint(runs);
    MeasureTechnicalData(runs);

    delete fMain;
    delete fAbout;
    ReleaseDatabaseModule();
    return 0;
}

} // namespace
