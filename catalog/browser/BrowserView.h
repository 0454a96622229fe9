#pragma once

#include "TechnicalDataView.h"
#include "query/PatternQuery.h"

#include <QString>
#include <QVector>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStandardItemModel;
class QTableView;
class QToolButton;
class QWidget;
class TBasket;
class TDataSource;
class TFieldColumnsModel;
class TGridColumn;

// The main window as the pattern browser sees it: the filter bar it reads, the list it fills, and the few
// window operations it starts. The window fills one in; the browser does not know the window's type.
struct TPatternListView {
    QWidget* window = nullptr;
    std::array<QToolButton*, 5> makerButtons{};       // in kMakerButtons order
    std::array<QToolButton*, 5> applicationButtons{}; // in kApplicationButtons order
    QComboBox* widths = nullptr;                      // sComboBox1
    QComboBox* diameters = nullptr;                   // sComboBox2
    QCheckBox* archive = nullptr;                     // cbDismissed
    QLineEdit* sizeSearch = nullptr;                  // edSizeSearch
    QLabel* sizeSearchState = nullptr;                // says when the typed text is no size
    QLabel* sizeSearchFound = nullptr; // "Найдено рисунков: n" once a size is searched
    QWidget* focusHome = nullptr;      // takes the focus after a filter change
    QWidget* filterArea = nullptr;     // a focus inside it stays there after a refresh
    QLabel* emptyNote = nullptr;       // "Ничего не найдено", shown while the list is hidden
    QLabel* foundCount = nullptr;      // "Найдено рисунков: n"
    QWidget* loadFilter = nullptr;     // pnlLoadFilter: shown for catalogues with load rows
    QSpinBox* minLoad = nullptr;   // edMinLoad: "нагрузка не менее … кг"; 0 asks no load
    QSpinBox* loadSpeed = nullptr; // edLoadSpeed: "при … км/ч"
    QTableView* patternGrid = nullptr;            // grPict
    TFieldColumnsModel* patternColumns = nullptr; // grPictDBTableView1
    QWidget* patternPanel = nullptr;              // the list's panel, whose layout the list grows in
    QWidget* sizesArea = nullptr;                 // hidden while a refresh runs
    QWidget* detailsWanted = nullptr;             // visible while the user wants the details
    std::function<void()> beforeRefresh;          // the window's check of the program's disc
    std::function<void()> loadDetails;
    std::function<void()> showAboutPanel;
    std::function<void()> showDetails;
    std::function<QLabel*(const QToolButton*)> toggleLabelOf;
};

// The detail area as the detail view fills it.
struct TPatternDetailsControls {
    QWidget* window = nullptr;
    std::function<QVector<QLabel*>()> brandLogos; // named by BrandLogoName
    QWidget* archiveNote = nullptr;               // pnlMessArhive
    QTableView* sizesGrid = nullptr;              // cxGrid1
    QStandardItemModel* sizes = nullptr;          // cxGrid1TableView1
    std::array<TGridColumn*, 4> sizeColumns{};    // Column3..Column6 of the sizes table
    QLabel* heading = nullptr;                    // pnlPictName
    QLabel* picture = nullptr;                    // imgPict
    QTableView* descriptionsGrid = nullptr;       // cxGrid2
    QStandardItemModel* descriptions = nullptr;   // cxGridTableView1
    QWidget* sizesArea = nullptr;                 // Panel19
    QLabel* sidePicture = nullptr;                // Image2
    QWidget* sidePanel = nullptr;                 // Panel8
    const TBasket* basket = nullptr;              // grZakazView: a shown size is ticked when it is there
    std::function<const TDataSource*()> patternSource;
    std::function<const PatternFilter&()> filter;
    TTechnicalDataControls technical; // pnlTechData
};
