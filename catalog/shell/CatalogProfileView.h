#pragma once

#include <QIcon>
#include <QPixmap>
#include <QVector>
#include <array>
#include <functional>

class QLabel;
class QToolButton;
class QWidget;
struct CatalogProfile;

// The main window's controls that show what a catalogue brings of its own.
struct TCatalogProfileControls {
    QWidget* window = nullptr;                        // fMain: caption and icon
    QWidget* titleBar = nullptr;                      // pnTop1
    QLabel* titlePicture = nullptr;                   // Image5
    QLabel* titleLogo = nullptr;                      // Image4
    QLabel* aboutLink = nullptr;                      // sLabel1
    QLabel* banner = nullptr;                         // Panel4
    QLabel* consultation = nullptr;                   // Panel28
    std::array<QToolButton*, 5> makerButtons{};       // ToolButton10, ToolButton12 … ToolButton15
    std::array<QToolButton*, 5> applicationButtons{}; // ToolButton16 … ToolButton20
    QVector<QPixmap>* imagesOff = nullptr;            // ImageList_Off1
    QVector<QPixmap>* imagesOn = nullptr;             // ImageList_On1
    QWidget* logoHolder = nullptr;                    // sPanel21
    QVector<QLabel*>* brandLogos = nullptr;           // the built-in logos, then the catalogue's own
    std::function<QLabel*(const QToolButton*)> toggleLabelOf;
};

// Shows a catalogue's profile in the main window: title, banner, consultation line, the two filter bars
// (caption, what a slot stands for, its pictures; an unused slot hidden with its label) and the brand logos
// (a catalogue's logo of a built-in code replaces its picture; its own codes get controls of their own).
class TCatalogProfileView {
public:
    explicit TCatalogProfileView(TCatalogProfileControls controls);

    void Apply(const CatalogProfile& profile);

private:
    TCatalogProfileControls m_view;
};

// A filter button's icon: the normal picture, the hot one under the mouse, pressed or not.
QIcon FilterButtonIcon(const QPixmap& normal, const QPixmap& hot);
