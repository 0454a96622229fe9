#pragma once

#include <QColor>

class QHBoxLayout;
class QTableView;
class QVBoxLayout;
class QWidget;

// The panels and grids the forms are built of.
namespace FormPanels {

// A plain panel under its design name, painted in color (none: the parent's) and of a fixed height when
// given.
QWidget* MakePanel(QWidget* parent, const char* name, const QColor& color = QColor(), int height = -1);

// Box layouts without margins or spacing: the panels' own sizes place them.
QVBoxLayout* VBox(QWidget* w);
QHBoxLayout* HBox(QWidget* w);

// The catalogue's grid look: no frame or lines, whole rows chosen one at a time, wrapped text, no row header
// (rows as tall as their text), fixed centred column headers, light text on the background colour.
void SetupGrid(QTableView* grid);

} // namespace FormPanels
