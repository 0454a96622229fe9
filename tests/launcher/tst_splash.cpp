/*
 * Drives TfSplash with its seams replaced, so no real catalogue starts and no pause sleeps: Attach
 * points the catalogue start, the pause between fade steps and the error box at lambdas that
 * record into a Trace. Tests check the window's form at creation, that showing it only arms the
 * single-shot Timer1, and that Timer1Timer starts the catalogue before shaping and fading the
 * window. They also check that an unreadable mask shows one error and stops, when catalogueGone is
 * emitted, and how the bare catalogue name is found.
 */
#include "CatalogStart.h"
#include "RegionFromBitmap.h"
#include "SplashArtwork.h"
#include "uSplash.h"

#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>

namespace {

// What the launch sequence did through its seams.
struct Trace {
    int starts = 0;
    // Size at the moment of the start; still 499x499 proves the start came before the mask resized
    // the window.
    QSize sizeAtStart;
    QList<int> opacities; // in 1/255, as seen at each pause
    QStringList errors;
};

// The lambdas hold splash and trace by reference, so both must outlive every seam call; pid is
// what the start returns, std::nullopt standing for a catalogue that could not be started.
void Attach(TfSplash& splash, Trace& trace, const QString& maskDir,
            std::optional<qint64> pid = std::nullopt) {
    splash.seams.maskDir = maskDir;
    splash.seams.startCatalog = [&splash, &trace, pid] {
        ++trace.starts;
        trace.sizeAtStart = splash.size();
        return pid;
    };
    splash.seams.wait = [&splash, &trace](int ms) {
        // Each pause must ask for 35 ms; QCOMPARE here only leaves the lambda, so a failure is
        // recorded while the sequence goes on.
        QCOMPARE(ms, 35);
        // windowOpacity() runs from 0 to 1; scaling by 255 and rounding turns 250/255 back into
        // 250.
        trace.opacities.append(qRound(splash.windowOpacity() * 255));
    };
    splash.seams.showError = [&trace](QWidget*, const QString& text) { trace.errors.append(text); };
}

// 26 values, 0, 10, ... 250: one pause at each opacity the fade sets, the first at 0.
QList<int> FullFade() {
    QList<int> values;
    for (int step = 0; step <= 25; ++step)
        values.append(step * 10);
    return values;
}

void MakeExecutable(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
}

} // namespace

class TestSplash final : public QObject {
    Q_OBJECT
private slots:
    void formAtCreation() {
        TfSplash splash;
        QCOMPARE(splash.objectName(), QStringLiteral("fSplash"));
        QCOMPARE(splash.windowTitle(), QStringLiteral("KalveroSplash"));
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        // The window starts at 499x499 though Image1 is 500x500; only shaping by the mask resizes
        // it, as launchSequence shows.
        QCOMPARE(splash.size(), QSize(499, 499));
        QCOMPARE(splash.palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(splash.windowOpacity(), 0.0);
        QCOMPARE(splash.Image1->objectName(), QStringLiteral("Image1"));
        QCOMPARE(splash.Image1->geometry(), QRect(0, 0, 500, 500));
        QCOMPARE(splash.Image1->pixmap().size(), QSize(500, 500));
        QVERIFY(!splash.Image1->accessibleName().isEmpty());
        QCOMPARE(splash.Timer1->objectName(), QStringLiteral("Timer1"));
        QCOMPARE(splash.Timer1->interval(), 500);
        QVERIFY(splash.Timer1->isSingleShot());
        QVERIFY(!splash.Timer1->isActive());
    }

    void showingStartsTheTimerOnly() {
        TfSplash splash;
        Trace trace;
        // A folder with no mask is enough, since only the timer and the start count are checked
        // here.
        Attach(splash, trace, QStringLiteral("/nonexistent"));
        splash.show();
        QVERIFY(splash.Timer1->isActive());
        QCOMPARE(trace.starts, 0);
        QCOMPARE(splash.windowOpacity(), 0.0);
        QTRY_COMPARE(trace.starts, 1); // the timer runs the launch sequence once
        QVERIFY(!splash.Timer1->isActive());
    }

    // The catalogue is started first, then the window is shaped by the mask and faded in to 250.
    void launchSequence_data() {
        QTest::addColumn<QImage>("mask");
        QTest::addColumn<QSize>("size");
        QTest::newRow("splash mask") << DrawSplashMask() << QSize(500, 500);
        // A lone pixel at x 3 and a run from x 10 to 19 on row 4 make a region of two separate
        // pieces on one row.
        QImage twoPieces(40, 20, QImage::Format_RGB32);
        twoPieces.fill(Qt::white);
        twoPieces.setPixel(3, 4, qRgb(0, 0, 0));
        for (int x = 10; x < 20; ++x)
            twoPieces.setPixel(x, 4, qRgb(0, 0, 0));
        QTest::newRow("two pieces in a row") << twoPieces << QSize(40, 20);
        // No black pixel gives no region, so the window keeps no mask but still takes the image's
        // 300x200 size.
        QImage white(300, 200, QImage::Format_RGB32);
        white.fill(Qt::white);
        QTest::newRow("no black pixel: plain rectangle") << white << QSize(300, 200);
    }
    void launchSequence() {
        QFETCH(QImage, mask);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        QVERIFY(mask.save(dir.filePath(TfSplash::MaskFileName), "BMP"));
        TfSplash splash;
        Trace trace;
        Attach(splash, trace, dir.path());
        // Called directly, the sequence runs to its end before returning, because the wait seam
        // records instead of sleeping.
        splash.Timer1Timer();
        QCOMPARE(trace.starts, 1);
        QCOMPARE(trace.sizeAtStart, QSize(499, 499));
        QVERIFY(trace.errors.isEmpty());
        QCOMPARE(trace.opacities, FullFade());
        QCOMPARE(qRound(splash.windowOpacity() * 255), 250);
        QCOMPARE(splash.size(), size);
        const QRegion expected =
            RegionFromBitmap(QImage(dir.filePath(TfSplash::MaskFileName)), Qt::black).value_or(QRegion());
        QCOMPARE(splash.mask(), expected);
    }

    // A mask that cannot be read: the error box, no shape, no fade; the catalogue was started already.
    void unreadableMask_data() {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
        QTest::newRow("missing") << QByteArray();
        // Starts like a BMP header but cannot be decoded.
        QTest::newRow("not a bitmap") << QByteArray("BM this is not a bitmap");
    }
    void unreadableMask() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        if (!bytes.isEmpty()) {
            QFile file(dir.filePath(TfSplash::MaskFileName));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        TfSplash splash;
        Trace trace;
        Attach(splash, trace, dir.path());
        splash.Timer1Timer();
        QCOMPARE(trace.starts, 1);
        QCOMPARE(trace.errors.size(), 1);
        QVERIFY2(trace.errors.first().contains(TfSplash::MaskFileName), qPrintable(trace.errors.first()));
        // No pause at all means the fade never began.
        QVERIFY(trace.opacities.isEmpty());
        QCOMPARE(splash.windowOpacity(), 0.0);
        QCOMPARE(splash.size(), QSize(499, 499));
        QVERIFY(splash.mask().isEmpty());
    }

    // The launcher ends itself only when its catalogue is gone: never started, or ended.
    void catalogueGone_data() {
        QTest::addColumn<QString>("command"); // empty: the catalogue could not be started
        QTest::newRow("not started") << QString();
        QTest::newRow("ends at once (a second copy)") << QStringLiteral("exit 0");
        QTest::newRow("runs until ended") << QStringLiteral("exec sleep 60");
    }
    void catalogueGone() {
        QFETCH(QString, command);
        std::optional<qint64> pid;
        if (!command.isEmpty()) {
            qint64 started = 0;
            QVERIFY(QProcess::startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}, {},
                                            &started));
            pid = started;
        }
        QTemporaryDir dir;
        QVERIFY(DrawSplashMask().save(dir.filePath(TfSplash::MaskFileName), "BMP"));
        TfSplash splash;
        Trace trace;
        Attach(splash, trace, dir.path(), pid);
        QSignalSpy gone(&splash, &TfSplash::catalogueGone);
        splash.Timer1Timer();
        QCOMPARE(gone.count(), 0); // never before the fade-in has run
        // A catalogue still running must not end the launcher, even after pending events run;
        // SIGTERM then ends it.
        if (command.startsWith(QLatin1String("exec sleep"))) {
            QCoreApplication::processEvents();
            QCOMPARE(gone.count(), 0);
            QCOMPARE(::kill(pid_t(*pid), SIGTERM), 0);
        }
        // The spy's wait runs the event loop, so the signal can arrive for a catalogue never
        // started or already ended without further help.
        QVERIFY(gone.wait(20000));
        QCOMPARE(gone.count(), 1);
    }

    // The bare name is looked up in the current folder first, then along the search path.
    void resolveBareName_data() {
        QTest::addColumn<bool>("inCurrent");
        QTest::addColumn<bool>("currentExecutable");
        QTest::addColumn<bool>("inPath");
        QTest::addColumn<QString>("expected"); // "current", "path" or ""
        QTest::newRow("current folder") << true << true << false << QStringLiteral("current");
        QTest::newRow("search path") << false << false << true << QStringLiteral("path");
        QTest::newRow("current folder wins") << true << true << true << QStringLiteral("current");
        QTest::newRow("not executable in current folder") << true << false << true << QStringLiteral("path");
        QTest::newRow("nowhere") << false << false << false << QString();
    }
    void resolveBareName() {
        QFETCH(bool, inCurrent);
        QFETCH(bool, currentExecutable);
        QFETCH(bool, inPath);
        QFETCH(QString, expected);
        QTemporaryDir current, path;
        const QString name = CatalogExecutableName();
        if (inCurrent) {
            if (currentExecutable) {
                MakeExecutable(current.filePath(name));
            } else {
                QFile file(current.filePath(name));
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        }
        if (inPath)
            MakeExecutable(path.filePath(name));
        // The working folder and PATH belong to the whole process, so both are restored right
        // after the lookup and before any check can fail.
        const QString oldDir = QDir::currentPath();
        const QByteArray oldPath = qgetenv("PATH");
        QDir::setCurrent(current.path());
        qputenv("PATH", QFile::encodeName(path.path()) + ":/usr/bin:/bin");
        const QString found = ResolveBareExecutable(name);
        QDir::setCurrent(oldDir);
        qputenv("PATH", oldPath);
        const QString want = expected == QLatin1String("current") ? current.filePath(name)
                             : expected == QLatin1String("path")  ? path.filePath(name)
                                                                  : QString();
        QCOMPARE(found, want);
    }

    void catalogueName() {
#ifdef Q_OS_WIN
        QCOMPARE(CatalogExecutableName(), QStringLiteral("KalveroCatalog.exe"));
#else
        QCOMPARE(CatalogExecutableName(), QStringLiteral("KalveroCatalog"));
#endif
    }
};

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
