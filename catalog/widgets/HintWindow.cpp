#include "HintWindow.h"

#include "widgets/FormStyles.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>

namespace {

constexpr int kPadX = 8;
constexpr int kPadY = 5;
constexpr int kRadius = 6;
constexpr int kCalloutHeight = 10;
constexpr int kCalloutWidth = 12;
constexpr int kTipFromSide = 14; // the tip's usual distance from the window's right edge
constexpr int kTipGap = 2;       // between the mouse's hot spot and the tip

const QColor kBorder(150, 154, 165);
const QColor kTop(255, 255, 255);
const QColor kBottom(228, 232, 242);

bool LeftSide(Qt::Corner c) {
    return c == Qt::TopLeftCorner || c == Qt::BottomLeftCorner;
}
bool TopSide(Qt::Corner c) {
    return c == Qt::TopLeftCorner || c == Qt::TopRightCorner;
}

} // namespace

THintWindow::THintWindow()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("HintWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // "MS Sans Serif", 11 pixels (8 points), or its installed stand-ins.
    QFont f;
    f.setFamilies(
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(11);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, KalveroColors::WindowText);
    p.setColor(QPalette::Window, kTop);
    setPalette(p);

    m_fade = new QPropertyAnimation(this, "windowOpacity", this);
    m_fade->setDuration(kFadeInMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &THintWindow::HideHint);
}

THintWindow::~THintWindow() = default;

void THintWindow::ShowHint(const QString& text, const QPoint& mouseGlobalPos) {
    const bool appearing = !isVisible();
    m_text = text;
    setAccessibleName(text);
    Layout(mouseGlobalPos);
    update();
    m_hideTimer.start(HideAfterMs(text));
    if (appearing) {
        setWindowOpacity(0.0);
        show();
        m_fade->start();
    }
}

void THintWindow::HideHint() {
    m_hideTimer.stop();
    m_fade->stop();
    hide();
}

QPoint THintWindow::calloutTip() const {
    const int x = LeftSide(m_corner) ? m_tipInset : width() - m_tipInset;
    const int y = TopSide(m_corner) ? 0 : height();
    return mapToGlobal(QPoint(x, y));
}

QPainterPath THintWindow::outline(qreal inset) const {
    // Drawn with the pointer at the top right, then mirrored to the pointer's corner.
    const qreal w = width();
    const qreal h = height();
    QPainterPath body;
    body.addRoundedRect(QRectF(inset, kCalloutHeight + inset, w - 2 * inset, h - kCalloutHeight - 2 * inset),
                        kRadius, kRadius);
    const qreal tipX = w - m_tipInset;
    QPainterPath pointer; // reaches into the body so that the two merge into one outline
    pointer.moveTo(tipX, inset);
    pointer.lineTo(tipX, kCalloutHeight + kRadius);
    pointer.lineTo(tipX - kCalloutWidth, kCalloutHeight + kRadius);
    pointer.closeSubpath();
    const QPainterPath path = body.united(pointer).simplified();
    QTransform mirror;
    if (LeftSide(m_corner))
        mirror = QTransform(-1, 0, 0, 1, w, 0);
    if (!TopSide(m_corner))
        mirror = mirror * QTransform(1, 0, 0, -1, 0, h);
    return mirror.map(path);
}

void THintWindow::Layout(const QPoint& mouseGlobalPos) {
    const QFontMetrics fm(font());
    const QRect textBounds =
        fm.boundingRect(QRect(0, 0, kMaxTextWidth, 100000), Qt::AlignLeft | Qt::TextWordWrap, m_text);
    const int w = qMax(textBounds.width() + 2 * kPadX, 2 * kTipFromSide + kRadius);
    int h = textBounds.height() + 2 * kPadY + kCalloutHeight;

    QScreen* screen = QGuiApplication::screenAt(mouseGlobalPos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect avail =
        screen ? screen->availableGeometry() : QRect(mouseGlobalPos - QPoint(2000, 2000), QSize(4000, 4000));

    // The pointer goes where the hint fits: top right as designed, else the left or bottom side.
    const bool left = mouseGlobalPos.x() - (w - kTipFromSide) < avail.left();
    bool bottom = mouseGlobalPos.y() + kTipGap + h > avail.bottom() + 1;
    // A hint taller than the room on either side of the pointer takes the roomier side and is cut to it: a
    // hint pushed over the pointer would be hidden at once.
    const int roomBelow = avail.bottom() + 1 - (mouseGlobalPos.y() + kTipGap);
    const int roomAbove = mouseGlobalPos.y() - kTipGap - avail.top();
    if (h > roomBelow && h > roomAbove) {
        bottom = roomAbove > roomBelow;
        h = qMax(kCalloutHeight + 2 * kPadY + fm.height(), qMax(roomAbove, roomBelow));
    }
    m_corner = bottom ? (left ? Qt::BottomLeftCorner : Qt::BottomRightCorner)
                      : (left ? Qt::TopLeftCorner : Qt::TopRightCorner);

    const int tipX = left ? kTipFromSide : w - kTipFromSide;
    QPoint topLeft(mouseGlobalPos.x() - tipX,
                   bottom ? mouseGlobalPos.y() - kTipGap - h : mouseGlobalPos.y() + kTipGap);
    topLeft.setX(qBound(avail.left(), topLeft.x(), qMax(avail.left(), avail.right() + 1 - w)));
    topLeft.setY(qBound(avail.top(), topLeft.y(), qMax(avail.top(), avail.bottom() + 1 - h)));
    setGeometry(QRect(topLeft, QSize(w, h)));
    // A hint pushed back onto the screen moves its pointer instead, so that it still points at the mouse.
    const int localTip = mouseGlobalPos.x() - topLeft.x();
    m_tipInset = left ? qBound(kRadius, localTip, w - kRadius - kCalloutWidth)
                      : qBound(kRadius, w - localTip, w - kRadius - kCalloutWidth);

    const int bodyTop = bottom ? 0 : kCalloutHeight;
    m_textRect = QRect(kPadX, bodyTop + kPadY, w - 2 * kPadX,
                       qMin(textBounds.height(), h - 2 * kPadY - kCalloutHeight));
    // The window's own shape: a rounded body and its pointer; nothing square shows around them.
    setMask(QRegion(outline().toFillPolygon().toPolygon(), Qt::WindingFill));
}

void THintWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = outline(0.5);
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, kTop);
    fill.setColorAt(1, kBottom);
    p.fillPath(shape, fill);
    p.setPen(QPen(kBorder, 1));
    p.drawPath(shape);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    p.drawText(m_textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_text);
}
