#pragma once

#include "widgets/Captions.h"

#include <QPixmap>
#include <QVector>

class CloseUpComboBox;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTableView;
class QToolButton;
class QWidget;
class TFieldColumnsModel;
class TGridColumn;
class TTickColumnDelegate;

// The main window's controls, each under its design name as objectName (hints.ini and the tests find them by
// it). The window owns them; only the window itself works on them.
struct TfMainControls {
    // Title bar.
    QWidget* pnTop;
    QWidget* pnTop1;
    QWidget* Panel27;
    QLabel* Image5;
    QLabel* Image4;
    QLabel* sLabel1;
    // Legacy bar (never shown).
    QWidget* sPanel4;
    QLabel* sPanel17;
    QLabel* sPanel18;
    QWidget* sToolBar3;
    QWidget* sToolBar4;
    QWidget* sToolBar1;
    QToolButton *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton4, *ToolButton5;
    QToolButton *ToolButton6, *ToolButton7, *ToolButton8, *ToolButton9, *ToolButton11;
    // Filter area.
    QWidget* Panel11;
    QWidget* Panel16;
    QWidget* Panel15;
    QFrame *Shape1, *Shape2, *Shape3, *Shape4;
    QLabel* Image6;
    CloseUpComboBox* sComboBox1;
    CloseUpComboBox* sComboBox2;
    QWidget* sToolBar2;
    QToolButton *ToolButton10, *ToolButton12, *ToolButton13, *ToolButton14, *ToolButton15;
    QWidget* sToolBar5;
    QToolButton *ToolButton16, *ToolButton17, *ToolButton18, *ToolButton19, *ToolButton20;
    QLabel *lblOn10, *lblOn12, *lblOn13, *lblOn14, *lblOn15, *lblOn16, *lblOn17, *lblOn18, *lblOn19, *lblOn20;
    // Size search under the application buttons: caption, field, and the note for a text that is no size.
    QLabel* lblSizeSearch;
    QLineEdit* edSizeSearch;
    QLabel* lblSizeSearchState;
    QLabel* lblSizeSearchFound; // the count in the state label's place, once a size is searched
    QCheckBox* cbDismissed;
    QLabel* JvPanel1;
    QWidget* sToolBar6;
    QToolButton* ToolButton21;
    QWidget* Panel3;
    // Pattern list.
    QWidget* Panel9;
    QLabel* Panel2;
    QTableView* grPict;
    TFieldColumnsModel* grPictDBTableView1;
    TGridColumn *grPictDBTableView1Column1, *grPictDBTableView1Column2, *grPictDBTableView1Column3;
    QWidget* Panel18;
    QLabel* Label1;
    QLabel* lblFoundCount; // "Найдено рисунков: n" under the list
    QWidget* pnlLoadFilter; // "нагрузка не менее … кг при … км/ч", for catalogues with load rows
    QSpinBox* edMinLoad;
    QSpinBox* edLoadSpeed;
    QWidget* Panel5;
    // Detail area: Panel10, or the about panel in its place, inside DetailHost.
    QWidget* DetailHost;
    QWidget* Panel10;
    QWidget* Panel6;
    QWidget* Panel19;
    QWidget* Panel20;
    QWidget* sPanel21;
    QLabel* imgPict;
    QLabel* pnlPictName;
    QTableView* cxGrid1;
    QStandardItemModel* cxGrid1TableView1;
    TGridColumn *cxGrid1TableView1Column1, *cxGrid1TableView1Column2, *cxGrid1TableView1Column3,
        *cxGrid1TableView1Column4, *cxGrid1TableView1Column5, *cxGrid1TableView1Column6,
        *cxGrid1TableView1Column7, *cxGrid1TableView1Column8;
    QWidget* pnlMessArhive;
    QLabel* Label6;
    QLabel* Panel28;
    QPushButton* btnPrintSheet; // prints the pattern's sheet or saves it as PDF
    QTableView* cxGrid2;
    // "Технические данные" of the focused size, for catalogues that carry them.
    QWidget* pnlTechData;
    QLabel* lblTechDataCaption;
    QLabel* lblTechFacts;
    QLabel* lblTechNoLoads;
    QTableView* grTechLoads;
    QStandardItemModel* grTechLoadsView;
    QPushButton* btnFindReplacement;
    QPushButton* btnCompare;
    QStandardItemModel* cxGridTableView1;
    TGridColumn *cxGridTableView1Column1, *cxGridTableView1Column2;
    QWidget* Panel26;
    QWidget* Panel8;
    QLabel* Image2;
    // Bottom banner, with the edition of the catalogue opened at its right ("Выпуск 5 от 13.12.2026").
    QLabel* Panel4;
    QLabel* lblEdition;
    // The brand logos in brand table order (imgFulda, imgSAVA, ...) over the pattern picture, then those of
    // the catalogue's own brand codes that the profile view adds.
    QVector<QLabel*> brandLogos;
    // The tick column's delegate of cxGrid1: its toggles are the customer's, not the program's.
    TTickColumnDelegate* cxGrid1Ticks;
};

// The pictures the frame's buttons show; the window makes them before its frame and keeps them.
struct TMainWindowImages {
    const QVector<QPixmap>& filterOff; // ImageList_Off1, 60 × 60
    const QVector<QPixmap>& filterOn;  // ImageList_On1
    const QVector<QPixmap>& legacyOff; // ImageList_Off, 80 × 80 (legacy bar)
    const QVector<QPixmap>& legacyOn;  // ImageList_On
    const QVector<QPixmap>& order;     // imglistUpDown
};

// The captions that the window builds with and shows again, through the round trip, whenever it is shown.
extern const CaptionTable kMainWindowCaptions;

// The main window's frame: creates the regions' controls inside the window (each owned by its parent, under
// its design name, at its designed geometry, font and colours) and fills ui with them. It connects nothing
// and installs no event filter: the window wires its handlers to the controls afterwards.
class TMainWindowFrame final {
public:
    TMainWindowFrame(QWidget* window, const TMainWindowImages& images, TfMainControls& ui);

    // The window's Tab order in reading order, for the window to set once its views exist.
    static QVector<QWidget*> TabOrder(const TfMainControls& ui);

private:
    void BuildTitleBar(QWidget* parent);
    void BuildLegacyBar(QWidget* parent);
    void BuildFilterArea(QWidget* parent);
    void BuildPatternList(QWidget* parent);
    void BuildDetailArea(QWidget* parent);
    void BuildTechnicalPanel(QWidget* parent);
    void BuildLoadFilter(QWidget* parent);
    QToolButton* FilterButton(QWidget* bar, const char* name, const QString& caption, int tag, int imageIndex,
                              int slot);
    QLabel* ToggleLabel(QWidget* parent, const char* name, const QWidget* button);

    QWidget* m_window;
    const TMainWindowImages& m_images;
    TfMainControls* m_ui;
};
