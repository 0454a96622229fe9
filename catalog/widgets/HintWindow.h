#pragma once

#include <QPainterPath>
#include <QString>
#include <QTimer>
#include <QWidget>

class QPropertyAnimation;

// The program's hint window: a rounded call-out whose pointer at the top right points at the mouse, a soft
// border, black text in the forms' small font on a light background, one line per "\n". It fades in when it
// appears, hides like a tool tip (the controller hides it on leave, click, key and wheel; a timer ends it)
// and never takes the focus. Near a screen edge the pointer moves to the left or bottom so that the hint
// stays on the screen.
class THintWindow final : public QWidget {
    Q_OBJECT
public:
    THintWindow();
    ~THintWindow() override;

    // Shows text with the pointer's tip at mouseGlobalPos; an already visible hint takes the new text and
    // place without fading in again.
    void ShowHint(const QString& text, const QPoint& mouseGlobalPos);
    void HideHint();

    QString text() const { return m_text; }
    // Where the pointer is (Qt::TopRightCorner unless a screen edge was in the way) and its tip on the
    // screen.
    Qt::Corner calloutCorner() const { return m_corner; }
    QPoint calloutTip() const;
    // The text's area inside the window.
    QRect textRect() const { return m_textRect; }
    // The hint's outline in window coordinates (pointer included), inset by the given width.
    QPainterPath outline(qreal inset = 0) const;

    static constexpr int kFadeInMs = 150;
    static constexpr int kMaxTextWidth = 480; // longer lines wrap at word boundaries
    static int HideAfterMs(const QString& text) { return 10000 + 40 * int(text.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Layout(const QPoint& mouseGlobalPos);

    QString m_text;
    Qt::Corner m_corner = Qt::TopRightCorner;
    int m_tipInset = 0; // the tip's distance from the side of its corner
    QRect m_textRect;
    QPropertyAnimation* m_fade;
    QTimer m_hideTimer;
};
