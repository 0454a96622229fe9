#include "uSplash.h"

#include "CatalogStart.h"
#include "ProcessWatch.h"
#include "RegionFromBitmap.h"
#include "SplashArtwork.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>

const QString TfSplash::MaskFileName = QStringLiteral("title_nobuttons_bw.bmp");

TfSplash::TfSplash(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("fSplash"));
    setWindowTitle(QStringLiteral("KalveroSplash"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    resize(499, 499);
    // Placed before the first showing, so that the window manager takes the position as asked.
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, SplashSize, SplashSize);
    Image1->setPixmap(QPixmap::fromImage(DrawSplashArtwork()));
    Image1->setAccessibleName(QStringLiteral("Кальверо. Каталог продукции"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TfSplash::Timer1Timer);

    seams.wait = [](int ms) { QThread::msleep(ms); };
    seams.showError = [](QWidget* owner, const QString& text) {
        QMessageBox::critical(owner, QCoreApplication::applicationName(), text);
    };
    seams.startCatalog = &StartCatalog;
    seams.maskDir = QCoreApplication::applicationDirPath();

    FormCreate();
    // Shaped before its first showing: without a compositor the opacity does not apply, and an unshaped
    // window would flash as a white square. The size follows the mask when the shape is loaded; a missing
    // mask is reported then.
    const QImage mask(QDir(seams.maskDir).filePath(MaskFileName));
    if (const std::optional<QRegion> region = RegionFromBitmap(mask, Qt::black); region && !mask.isNull())
        setMask(*region);
}

void TfSplash::FormCreate() {
    setWindowOpacity(0.0);
}

void TfSplash::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TfSplash::FormShow() {
    Timer1->start();
}

void TfSplash::LoadShape() {
    const QString path = QDir(seams.maskDir).filePath(MaskFileName);
    QImageReader reader(path);
    const QImage mask = reader.read();
    if (mask.isNull()) {
        clearMask(); // the shape taken in advance no longer holds
        throw ShapeError{QStringLiteral("Cannot load \"%1\": %2.")
                             .arg(QDir::toNativeSeparators(path), reader.errorString())};
    }
    resize(mask.size()); // keeps the top-left corner
    if (const std::optional<QRegion> region = RegionFromBitmap(mask, Qt::black))
        setMask(*region);
    else
        clearMask();
    update();
}

void TfSplash::Timer1Timer() {
    Timer1->stop();
    const std::optional<qint64> catalog = seams.startCatalog(); // failure is not reported
    try {
        LoadShape();
        // 0, 10, ... 250: the splash stays very slightly translucent.
        for (int step = 0; step <= 25; ++step) {
            setWindowOpacity(step * 10 / 255.0);
            seams.wait(35);
            repaint();
        }
    } catch (const ShapeError& error) {
        seams.showError(this, error.message);
    }
    WatchCatalog(catalog);
}

void TfSplash::WatchCatalog(std::optional<qint64> pid) {
    if (!pid) {
        QTimer::singleShot(0, this, &TfSplash::catalogueGone);
        return;
    }
    delete m_watch;
    m_watch = new ProcessWatch(*pid, this);
    connect(m_watch, &ProcessWatch::ended, this, &TfSplash::catalogueGone);
}
