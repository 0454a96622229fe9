// The start sequence in this process: window order, AppStarted around creation and the loop, the pause, the
// first showing, and a catalogue that cannot be opened.
#include "TestSupport.h"
#include "WindowTestMain.h"
#include "common/uGlobal.h"
#include "data/uPDB.h"
#include "order/Basket.h"
#include "shell/StartSequence.h"
#include "shell/uMain.h"
#include "widgets/FormWidgets.h"
#include "widgets/GridColumns.h"
#include "widgets/KalveroApplication.h"
#include "widgets/uMesageDlg7.h"
#include "windows/uAbout.h"

#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

// Runs the start sequence inside the test process, with error boxes captured by a hook instead of
// shown.
class TestStartSequence : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void runsWindowsInOrderThenPauseThenLoop();
    void missingDatabaseShowsErrorThenEmptyWindow();

private:
    QTemporaryDir m_dir;
    QString m_catalog;
    QStringList m_errors;
    // A basket shared by the slots, which outlives the windows that CreateProgramWindows builds
    // from it.
    TBasket m_basket;
};

void TestStartSequence::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_catalog = TestSupport::BuildFixture(m_dir.filePath(QStringLiteral("fixture")),
                                          TestSupport::SmallCatalogSource());
    // The instance lock of this test lives in a folder of its own, away from running catalogues.
    QDir().mkpath(m_dir.filePath(QStringLiteral("run")));
    // Set in this process's own environment, because RunCatalog takes the instance lock here and
    // not in a child process.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.filePath(QStringLiteral("run"))));
    // The default hook only collects messages. missingDatabaseShowsErrorThenEmptyWindow replaces
    // it for a moment and then restores it.
    TKalveroApplication::SetErrorBoxHook([this](const QString& message) { m_errors << message; });
}

// Each slot starts with a fresh database module and with AppStarted false, which the expected
// "AppStarted=0" events rely on.
void TestStartSequence::init() {
    m_errors.clear();
    ReleaseDatabaseModule();
    InitDatabaseModule();
    AppStarted = false;
}

void TestStartSequence::cleanup() {
    // The check below requires DestroyProgramWindows to reset the three globals, so the next slot
    // starts with no windows left over.
    DestroyProgramWindows();
    QVERIFY(!fMain && !fMesageDlg && !fAbout);
}

void TestStartSequence::runsWindowsInOrderThenPauseThenLoop() {
    SetProgramDir(m_catalog);
    QStringList events;
    TStartSteps steps;
    steps.windowCreated = [&](const char* name) {
        events << QStringLiteral("%1 AppStarted=%2").arg(QLatin1String(name)).arg(AppStarted);
    };
    int pauseMs = -1;
    bool inLoopStarted = false, maximised = false, aboutShown = false, visible = false;
    // The pause hook only records the delay. The timer it queues fires as the first event of
    // RunCatalog's loop, and closing fMain there ends the loop so RunCatalog returns.
    steps.pause = [&](int ms) {
        pauseMs = ms;
        events << QStringLiteral("pause windows=%1 AppStarted=%2")
                      .arg(fMain && fMesageDlg && fAbout)
                      .arg(AppStarted);
        // The first thing the message loop runs.
        QTimer::singleShot(0, [&] {
            // These captures of stack locals are safe because the timer fires inside RunCatalog,
            // before this function returns.
            inLoopStarted = AppStarted;
            visible = fMain && fMain->isVisible();
            maximised = fMain && fMain->isMaximized();
            aboutShown = fMain && fMain->AboutPanelShown();
            events << QStringLiteral("loop");
            fMain->close();
        });
    };
    QCOMPARE(RunCatalog(*static_cast<TKalveroApplication*>(qApp), steps), 0);

    // All five windows are created in this order with AppStarted still false. The pause comes
    // after the last of them, and AppStarted becomes true only once the loop runs.
    const QStringList expected{QStringLiteral("fMain AppStarted=0"),
                               QStringLiteral("fMesageDlg AppStarted=0"),
                               QStringLiteral("fZakaz AppStarted=0"),
                               QStringLiteral("fAbout AppStarted=0"),
                               QStringLiteral("fShadow AppStarted=0"),
                               QStringLiteral("pause windows=1 AppStarted=0"),
                               QStringLiteral("loop")};
    QCOMPARE(events, expected);
    QCOMPARE(pauseMs, 1500);
    QVERIFY(inLoopStarted);
    QVERIFY(visible);
    QVERIFY(maximised);
    QVERIFY(aboutShown);
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(QLatin1Char('\n'))));
    QVERIFY(pDB->isConnected());
}

void TestStartSequence::missingDatabaseShowsErrorThenEmptyWindow() {
    QTemporaryDir empty;
    SetProgramDir(empty.path());
    bool windowExistedAtError = true;
    // Records whether fMain had already been assigned when the error box appeared.
    TKalveroApplication::SetErrorBoxHook([&](const QString& message) {
        m_errors << message;
        windowExistedAtError = fMain != nullptr;
    });
    CreateProgramWindows(m_basket);
    // Restored at once, because the hook above captures the local windowExistedAtError by
    // reference and would dangle after this slot returns.
    TKalveroApplication::SetErrorBoxHook([this](const QString& message) { m_errors << message; });

    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.first().contains(QStringLiteral("KALVERO.FDB")), qPrintable(m_errors.first()));
    QVERIFY(!windowExistedAtError); // shown while the window was still being created
    QVERIFY(fMain && fMesageDlg && fAbout);
    // Creation stopped after the connection: the labels were set before it, the rest stays as designed.
    QCOMPARE(fMain->Controls().lblOn20->text(), QStringLiteral("не показывать"));
    QCOMPARE(fMain->windowTitle(), MainCaption());

    fMain->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(fMain));
    // With no catalogue opened, the grid has no rows and both combo boxes are empty, showing only
    // their placeholder.
    QCOMPARE(fMain->Controls().grPict->model()->rowCount(), 0);
    QCOMPARE(fMain->Controls().sComboBox1->count(), 0);
    QCOMPARE(fMain->Controls().sComboBox2->count(), 0);
    QCOMPARE(fMain->Controls().sComboBox1->placeholderText(), QStringLiteral("Все"));
    QVERIFY(fMain->AboutPanelShown());
    // Showing the window raised no second error box.
    QCOMPARE(m_errors.size(), 1);
}

KALVERO_WINDOW_TEST_MAIN(TestStartSequence)

#include "tst_start_sequence.moc"
