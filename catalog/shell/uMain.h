#pragma once

#include <QPixmap>
#include <QString>
#include <QVector>
#include <QWidget>
#include <functional>
#include <memory>

#include "CatalogProfileView.h"
#include "MainWindowFrame.h"
#include "browser/BrowserView.h"
#include "order/OrderHost.h"

#include <QPointer>

class CloseUpComboBox;
struct OpeningLists;
class IniFile;
class THintStyleController;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class QToolButton;
class TFieldColumnsModel;
class TGridColumn;
class TBasket;
class TDataSource;
class TfAbout;
class TfCompare;
class TfReplacements;
class TfShadow;
class TfZakaz;
class TPatternBrowser;
class TPatternDetailsView;

// The windows made after the main window that it works with, handed to it by whoever makes them.
struct TMainWindowPeers {
    TfAbout* about = nullptr;     // fAbout: its panel stands in the detail area's place
    TfZakaz* orderForm = nullptr; // fZakaz: opened by the order buttons
    TfShadow* overlay = nullptr;  // fShadow: dims the window behind the order form
};

// The catalogue's main window: its frame (TMainWindowFrame) builds its regions, it owns their controls (each
// under its design name as objectName) and routes their events to the handlers below; the browsing and
// ordering behaviour lives in the browser and order classes that those handlers call (Browser(), Details()).
// The basket it ticks sizes into is made before it and outlives it.
class TfMain final : public QWidget, public IOrderHost {
    Q_OBJECT
public:
    explicit TfMain(TBasket& basket, QWidget* parent = nullptr);
    ~TfMain() override;

    // The about window, the order form and the overlay, once they exist.
    void SetPeers(const TMainWindowPeers& peers);

    // Lifecycle handlers.
    void FormCreate();
    void FormShow();
    void FormResize();
    void FormClose();
    void Panel8Resize();

    TPatternBrowser* Browser() const { return m_browser; }
    TPatternDetailsView* Details() const { return m_details; }
    // The order buttons ToolButton21 and ToolButton11 (on the hidden legacy bar).
    void ToolButton21Click();
    void ToolButton11Click();
    // The customer toggled the "Заказать" tick of a sizes row: the size goes into the basket or out of it.
    void cxGrid1TableView1Column6PropertiesChange(QStandardItem* tick);
    // The order form's host: this window, whose shown sizes lose their ticks when the basket is emptied.
    QWidget* OrderHostWindow() override { return this; }
    void BasketCleared() override;
    // The description text column takes the grid's width less the icon column and 20.
    void cxGrid2Resize();
    // "Печать" of the detail area: the shown pattern's sheet to a printer or a PDF file.
    void btnPrintSheetClick();
    // The sizes table's context menu: "Сравнить" marks the row's size, "Показать сравнение" opens the compare
    // window, "Подобрать замену" the replacement finder for the row's size.
    void cxGrid1ContextMenu(const QPoint& position);
    void btnFindReplacementClick();
    void btnCompareClick();
    // The compare window and the replacement finder, once opened (null before).
    TfCompare* CompareWindow() const { return m_compare; }
    TfReplacements* ReplacementFinder() const { return m_replacements; }

    // The detail area: the about panel in Panel10's place ("about shown"), or Panel10 back ("details shown").
    void PutAboutPanelInPlace();
    void TakeAboutPanelOut();
    bool AboutPanelShown() const;
    // The start could not reach the catalogue on its server (or read the settings that name it): the user
    // has been told, and the program ends rather than show an empty window.
    bool StartRefused() const { return m_startRefused; }

    // The label of a filter button ("lblOn12" for "ToolButton12"); null for the legacy buttons.
    QLabel* ToggleLabelOf(const QToolButton* button) const;
    // The ten visible filter buttons, makers first, in bar order.
    QVector<QToolButton*> FilterButtons() const;

    // Window state kept for the browser, the sizes table and the hints.
    bool MediaPresent = true;
    bool MediaWarned = false; // the removed-disc warning was shown; the program is closing
    // Where the removed-disc warning goes instead of a modal box (tests).
    void SetMediaMessage(std::function<void(const QString&)> tell) { m_mediaMessage = std::move(tell); }
    // The hints file (ProgramDir + "hints.ini") and the one controller that shows the hints of every window.
    std::unique_ptr<IniFile> HintsIni;
    THintStyleController* cxHintStyleController1 = nullptr;

    // Image lists.
    QVector<QPixmap> ImageList_On1, ImageList_Off1; // 60 × 60, ten pictures
    QVector<QPixmap> ImageList_On, ImageList_Off;   // 80 × 80, nine pictures (legacy bars)
    QVector<QPixmap> imglistUpDown;                 // 80 × 80, the order picture

    // The window's controls, for tests; the browser, the detail view and the order form get views of the few
    // they drive.
    const TfMainControls& Controls() const { return *m_ui; }

    // The brand logos in brand table order (imgFulda, imgSAVA, ...), then those of the catalogue's own
    // brand codes, each hidden until its brand is shown.
    const QVector<QLabel*>& BrandLogos() const { return m_ui->brandLogos; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the edition that opened: the catalogue's profile when it changed, then the first list and the
    // edition's caption.
    void ShowOpenedEdition(bool profileChanged, const OpeningLists& opening);
    // Steps of creation: the grids' hints and the hints file.
    void SwitchOnGridHints();
    void OpenHintsIni();
    // The frame's controls to the handlers: signals, and the events this window filters.
    void WireControls();
    void ShowComparedCount();
    void SetUpKeyboard();
    void SizesGridKey(QEvent* event);
    TPatternListView PatternListView();
    TPatternDetailsControls PatternDetailsControls();
    TCatalogProfileControls CatalogProfileControls();

    std::unique_ptr<TfMainControls> m_ui;
    TBasket& m_basket;
    QPointer<TfAbout> m_about;
    QPointer<TfZakaz> m_orderForm;
    QPointer<TfShadow> m_overlay;
    std::unique_ptr<TCatalogProfileView> m_profileView;
    std::function<void(const QString&)> m_mediaMessage;
    TPatternBrowser* m_browser = nullptr;
    bool m_startRefused = false;
    TPatternDetailsView* m_details = nullptr;
    TfCompare* m_compare = nullptr; // children of the window, made on first use
    TfReplacements* m_replacements = nullptr;
    ReplacementTolerances m_tolerances;
    bool m_shownOnce = false;
};

extern TfMain* fMain;

inline constexpr int kMainMinimumWidth = 1147;
