#pragma once

#include "query/TechnicalQuery.h"

#include <QObject>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QWidget;

// The "Технические данные" panel of the detail area as the technical data view fills it.
struct TTechnicalDataControls {
    QWidget* panel = nullptr;        // pnlTechData
    QLabel* caption = nullptr;       // lblTechDataCaption: "Технические данные: 460/85R38"
    QLabel* facts = nullptr;         // lblTechFacts: the decoded mark and the dimensions
    QTableView* loadsGrid = nullptr; // grTechLoads
    QStandardItemModel* loads = nullptr; // grTechLoadsView: speeds down, pressures across, loads in kg
    QLabel* noLoads = nullptr;           // lblTechNoLoads: shown in the grid's place for a size without rows
};

// Fills the panel for the focused size of the sizes table. The panel shows only in catalogues that carry
// technical data; in others the decoded mark stays the parameter cell's tool tip.
class TTechnicalDataView final : public QObject {
    Q_OBJECT
public:
    explicit TTechnicalDataView(TTechnicalDataControls controls, QObject* parent = nullptr);

    // Read once per opened catalogue.
    void SetPresence(const TechnicalDataPresence& presence);
    const TechnicalDataPresence& Presence() const { return m_presence; }
    // The size's data from the catalogue (or known: read already with other things); sizeId 0 empties the
    // panel.
    void ShowSize(int sizeId, const QString& size, const QString& parameters,
                  const TechnicalData* known = nullptr);
    int ShownSizeId() const { return m_sizeId; }

private:
    void Fill(const TechnicalData& data, const QString& size, const QString& parameters);

    TTechnicalDataControls m_view;
    TechnicalDataPresence m_presence;
    int m_sizeId = 0;
};
