#include "HintController.h"

#include "HintWindow.h"
#include "common/IniFile.h"
#include "widgets/GridColumns.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTextEdit>

void SetShowHint(QWidget* control, bool on) {
    if (control)
        control->setProperty(kShowHintProperty, on);
}

QWidget* HintEnabledControl(QWidget* w) {
    for (; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QVariant v = w->property(kShowHintProperty);
        if (v.isValid())
            return v.toBool() ? w : nullptr;
    }
    return nullptr;
}

namespace {

bool IsTextEditor(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

// The grid (a table view) that w lies inside, not counting w itself; null outside grids.
QTableView* EnclosingGrid(QWidget* w) {
    for (QWidget* p = w->isWindow() ? nullptr : w->parentWidget(); p;
         p = p->isWindow() ? nullptr : p->parentWidget())
        if (auto* grid = qobject_cast<QTableView*>(p))
            return grid;
    return nullptr;
}

} // namespace

HintTarget FindHintTarget(QWidget* w, const QPoint& globalPos) {
    HintTarget t;
    QWidget* enabled = w ? HintEnabledControl(w) : nullptr;
    if (!enabled)
        return t;
    t.widget = w;
    if (QTableView* grid = EnclosingGrid(w)) {
        // Inside a grid, three kinds matter: its editors and scroll bars (no hint), and the rest, which is
        // the grid's data area with its headers, keyed by the view's name.
        t.control.kind = HintControlKind::GridDataArea;
        for (QWidget* p = w; p && p != grid; p = p->parentWidget()) {
            if (IsTextEditor(p)) {
                t.control.kind = HintControlKind::GridTextEditor;
                break;
            }
            if (qobject_cast<QScrollBar*>(p)) {
                t.control.kind = HintControlKind::GridScrollBar;
                break;
            }
        }
        if (t.control.kind == HintControlKind::GridDataArea) {
            t.control.name = GridViewName(grid);
            if (t.control.name.isEmpty())
                t.control.name = grid->viewport()->objectName();
            // A cell that explains itself (the decoded load and speed of a size) says so instead of the
            // grid's hint.
            if (w == grid->viewport()) {
                const QModelIndex cell = grid->indexAt(w->mapFromGlobal(globalPos));
                const QString own = cell.isValid() ? cell.data(Qt::ToolTipRole).toString() : QString();
                if (!own.isEmpty()) {
                    t.proposedText = own;
                    return t;
                }
            }
        }
    } else {
        t.control.kind = HintControlKind::Other;
        t.control.name = enabled->objectName();
    }
    for (QWidget* p = w; p; p = p->isWindow() ? nullptr : p->parentWidget())
        if (!p->toolTip().isEmpty()) {
            t.proposedText = p->toolTip();
            break;
        }
    return t;
}

THintStyleController::THintStyleController(std::function<HintSources()> sources, QObject* parent)
    : QObject(parent), m_sources(std::move(sources)), m_window(std::make_unique<THintWindow>()) {
    qApp->installEventFilter(this);
}

THintStyleController::~THintStyleController() {
    if (qApp)
        qApp->removeEventFilter(this);
}

void THintStyleController::HideHint() {
    disconnect(m_shownForGone);
    m_shownFor = nullptr;
    if (m_window)
        m_window->HideHint();
}

void THintStyleController::ShowHintFor(QWidget* w, const QPoint& globalPos) {
    bool show = false;
    QString text;
    try {
        const HintTarget target = FindHintTarget(w, globalPos);
        if (target.widget) {
            const HintSources sources = m_sources ? m_sources() : HintSources{};
            // Without a hints file every key reads as missing and every write fails (and is swallowed).
            IniFile none{QString()};
            const HintDecision d =
                DecideHint(target.control, target.proposedText, sources.descrOverflowHeight,
                           sources.descrOverflowText, sources.hints ? *sources.hints : none);
            show = d.canShow && !d.text.isEmpty();
            text = d.text;
        }
    } catch (...) {
        show = false; // a hint is never worth a message
    }
    if (!show) {
        HideHint();
        return;
    }
    // The same hint over the same control stays where it is, as a tool tip does.
    if (m_window->isVisible() && m_shownFor == w && m_window->text() == text)
        return;
    disconnect(m_shownForGone);
    m_shownFor = w;
    m_shownForGone = connect(w, &QObject::destroyed, this, &THintStyleController::HideHint);
    m_window->ShowHint(text, globalPos);
}

bool THintStyleController::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip:
        // Every hint of the program is decided here; Qt's own tool tips never show.
        if (watched->isWidgetType() && watched != m_window.get()) {
            ShowHintFor(static_cast<QWidget*>(watched), static_cast<QHelpEvent*>(event)->globalPos());
            return true;
        }
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        if (watched == m_shownFor)
            HideHint();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::WindowDeactivate:
    case QEvent::ApplicationDeactivate:
        if (m_window && m_window->isVisible())
            HideHint();
        break;
    default:
        break;
    }
    return false;
}
