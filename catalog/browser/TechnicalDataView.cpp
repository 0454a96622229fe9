/*
 * Fills the technical data panel for one size of the sizes table. SetPresence records which parts
 * the open catalogue carries, shows or hides the panel and its loads grid to match, and empties
 * the panel. ShowSize remembers the size id and, only when the catalogue carries anything, takes
 * the given data or reads it, then hands it to Fill. Fill writes the caption and fact lines into
 * the labels and rebuilds the loads model with pressures across and load lines down.
 */
#include "TechnicalDataView.h"

#include "data/uPDB.h"

#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>

TTechnicalDataView::TTechnicalDataView(TTechnicalDataControls controls, QObject* parent)
    : QObject(parent), m_view(controls) {
    // The panel stays hidden until SetPresence reports that the catalogue carries technical data.
    m_view.panel->hide();
}

void TTechnicalDataView::SetPresence(const TechnicalDataPresence& presence) {
    m_presence = presence;
    m_view.panel->setVisible(presence.any());
    m_view.loadsGrid->setVisible(presence.loads);
    // Size 0 makes Fill work on an empty TechnicalData, so no earlier catalogue's size stays on
    // show.
    ShowSize(0, QString(), QString());
}

void TTechnicalDataView::ShowSize(int sizeId, const QString& size, const QString& parameters,
                                  const TechnicalData* known) {
    m_sizeId = sizeId;
    // m_sizeId is stored before this return, so ShownSizeId follows the last request even in a
    // catalogue without data.
    if (!m_presence.any())
        return;
    Fill(sizeId > 0 ? (known ? *known : ReadTechnicalData(*pDB, sizeId)) : TechnicalData{}, size, parameters);
}

void TTechnicalDataView::Fill(const TechnicalData& data, const QString& size, const QString& parameters) {
    const QString caption =
        size.isEmpty() ? QStringLiteral("Технические данные") : QStringLiteral("Технические данные: ") + size;
    m_view.caption->setText(caption);

    QStringList lines;
    for (const TechnicalFact& fact : TechnicalFacts(data, parameters))
        lines << fact.caption + QStringLiteral(": ") + fact.value;
    // Only a real size gets the "no data" line; for size 0 the label is left empty.
    if (lines.isEmpty() && m_sizeId > 0)
        lines << QStringLiteral("Для этого размера технических данных нет");
    m_view.facts->setText(lines.join(QLatin1Char('\n')));
    // The panel is read as one text: its caption, then the facts.
    m_view.facts->setAccessibleName(caption);
    m_view.facts->setAccessibleDescription(lines.join(QStringLiteral("; ")));

    QStandardItemModel* model = m_view.loads;
    // clear() also drops the header labels and column count, so an empty grid leaves a bare model
    // behind.
    model->clear();
    const LoadGrid grid = MakeLoadGrid(data.loads);
    if (m_presence.loads) {
        m_view.loadsGrid->setVisible(!grid.IsEmpty());
        // The note takes the grid's place only for a real size without rows; for size 0 both stay
        // hidden.
        m_view.noLoads->setVisible(grid.IsEmpty() && m_sizeId > 0);
    }
    if (grid.IsEmpty())
        return;
    model->setColumnCount(int(grid.pressures.size()));
    QStringList pressures;
    for (double bar : grid.pressures)
        pressures << PressureText(bar) + QStringLiteral(" бар");
    model->setHorizontalHeaderLabels(pressures);
    for (const LoadGrid::Line& line : grid.lines) {
        QList<QStandardItem*> items;
        for (int c = 0; c < line.loads.size(); ++c) {
            const std::optional<int>& load = line.loads[c];
            // A line without a load at this pressure gets an empty cell and no accessible text; a
            // filled cell reads as "<load> кг при <pressure> бар, <line caption>".
            auto* item = new QStandardItem(load ? QString::number(*load) : QString());
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (load)
                item->setData(
                    QStringLiteral("%1 кг при %2, %3").arg(*load).arg(pressures[c], LoadLineCaption(line)),
                    Qt::AccessibleTextRole);
            items << item;
        }
        model->appendRow(items);
        model->setVerticalHeaderItem(model->rowCount() - 1, new QStandardItem(LoadLineCaption(line)));
    }
    m_view.loadsGrid->resizeColumnsToContents();
}
