#pragma once

#include "widgets/HintDecision.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class IniFile;
class QWidget;
class THintWindow;

// A control shows hints when it, or the nearest enclosing control that says either way, has this property
// set to true (a child inherits its parent's setting unless it sets its own). The hint text of a control is
// its toolTip(): empty for most controls, the placeholder "hint" for the grids.
inline constexpr char kShowHintProperty[] = "showHint";
void SetShowHint(QWidget* control, bool on = true);
// The nearest control, from w up to its window, that decides whether hints show; null when none does or it
// switched them off.
QWidget* HintEnabledControl(QWidget* w);

// What the controller knows about the widget under the mouse: the control description for DecideHint, the
// proposed text, and the widget whose area the hint belongs to (the hint hides when the mouse leaves it).
struct HintTarget {
    QWidget* widget = nullptr;
    HintControl control;
    QString proposedText;
};
// Null widget when hints are off at w. Over a grid's cell that carries a tool tip of its own (globalPos is
// where the mouse is), that text is the proposed one.
HintTarget FindHintTarget(QWidget* w, const QPoint& globalPos = QPoint(-1, -1));

// What a hint decision needs from the main window at the moment of a hint.
struct HintSources {
    int descrOverflowHeight = 0;
    QString descrOverflowText;
    IniFile* hints = nullptr; // null: read as missing, writes fail (and are swallowed)
};

// The one hint controller of the program: an application-wide filter of tool-tip events that decides every
// hint of every window (those created later too) and shows it in a THintWindow. Qt's own tool tips never
// show while it exists. Errors never leave it: a hint is not worth a message.
class THintStyleController final : public QObject {
    Q_OBJECT
public:
    explicit THintStyleController(std::function<HintSources()> sources, QObject* parent = nullptr);
    ~THintStyleController() override;

    THintWindow* hintWindow() const { return m_window.get(); }

    void HideHint();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowHintFor(QWidget* w, const QPoint& globalPos);

    std::function<HintSources()> m_sources;
    std::unique_ptr<THintWindow> m_window;
    QPointer<QWidget> m_shownFor; // the widget under the mouse when the hint showed
    QMetaObject::Connection m_shownForGone;
};
