#pragma once

#include <QWidget>

// The dimming overlay: a borderless black window, partly transparent, that the order buttons lay exactly over
// the main window while the order form is open. It has no controls and no behaviour of its own.
class TfShadow final : public QWidget {
    Q_OBJECT
public:
    explicit TfShadow(QWidget* parent = nullptr);
    ~TfShadow() override;

    // The alpha value (of 255) of the layered window.
    void SetAlphaBlendValue(int alpha);
    int AlphaBlendValue() const;
    // Border style none: the whole window area is the black surface.
    void SetBorderless();
};

extern TfShadow* fShadow;

inline constexpr int kShadowCreatedAlpha = 50;
inline constexpr int kShadowOrderAlpha = 150;
