/*
 * Builds the forms' plain pieces: named panels with an optional fill and fixed height, box layouts
 * that add no gaps, and the catalogue's table-view look. VBox and HBox create the layout on the
 * widget passed in, so that widget owns and applies it. SetupGrid only sets properties and a
 * palette on a view that already exists.
 */
#include "FormPanels.h"

#include "FormStyles.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace FormPanels {

QWidget* MakePanel(QWidget* parent, const char* name, const QColor& color, int height) {
    auto* w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    if (color.isValid())
        SetPanelColor(w, color);
    // -1 by default leaves the height free; 0 is accepted and fixes the panel at zero pixels.
    if (height >= 0)
        w->setFixedHeight(height);
    return w;
}

QVBoxLayout* VBox(QWidget* w) {
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}

QHBoxLayout* HBox(QWidget* w) {
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}

void SetupGrid(QTableView* grid) {
    grid->setFrameShape(QFrame::NoFrame);
    // Tab leaves a grid for the next control; the arrow keys move between its cells.
    grid->setTabKeyNavigation(false);
    grid->setShowGrid(false);
    grid->setWordWrap(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setSectionsMovable(false);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The view's current palette is copied so only these three roles change; cell text is white
    // (ButtonHighlight) on the Background grey.
    QPalette p = grid->palette();
    p.setColor(QPalette::Base, KalveroColors::Background);
    p.setColor(QPalette::Window, KalveroColors::Background);
    p.setColor(QPalette::Text, KalveroColors::ButtonHighlight);
    grid->setPalette(p);
}

} // namespace FormPanels
