#pragma once

#include <QRgb>
#include <QString>
#include <array>

// The brands whose logo the detail area shows, by p_brand code: the name, the logo control's objectName and
// the logo's drawing (size, colours, lettering). Codes without an entry show no logo.
struct Brand {
    int code;
    const char* name;
    const char* logoControl;
    int logoWidth, logoHeight;
    QRgb background, text, accent;
    bool italic;
    int fontPixels; // 0: the size that fits the logo's height
};

inline constexpr std::array<Brand, 8> kBrands{{
    {2, "Fulda", "imgFulda", 94, 17, qRgb(0, 60, 130), qRgb(255, 255, 255), qRgb(255, 200, 0), true, 0},
    {3, "SAVA", "imgSAVA", 55, 17, qRgb(230, 0, 30), qRgb(255, 255, 255), qRgb(255, 255, 255), false, 0},
    {4, "MasterSolid", "imgMasterSolid", 163, 65, qRgb(25, 25, 25), qRgb(255, 200, 0), qRgb(255, 200, 0),
     false, 20},
    {5, "Rota", "imgRota", 163, 65, qRgb(240, 240, 240), qRgb(200, 20, 30), qRgb(40, 40, 40), false, 0},
    {7, "Elite", "imgElite", 163, 65, qRgb(20, 60, 40), qRgb(255, 255, 255), qRgb(120, 200, 80), false, 0},
    {8, "Orca", "imgOrca", 163, 65, qRgb(10, 40, 90), qRgb(255, 255, 255), qRgb(80, 170, 230), false, 0},
    {9, "Dunlop", "imgDunlop", 94, 17, qRgb(250, 210, 0), qRgb(0, 0, 0), qRgb(0, 0, 0), true, 0},
    {10, "Maximo", "imgMaximo", 94, 17, qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 128, 0), true, 0},
}};

// The entry of a brand code, null for codes without a logo.
inline const Brand* FindBrand(int code) {
    for (const Brand& brand : kBrands)
        if (brand.code == code)
            return &brand;
    return nullptr;
}
