#include "uShadow.h"

#include "widgets/FormStyles.h"

#include <QtMath>

TfShadow* fShadow = nullptr;

TfShadow::TfShadow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fShadow"));
    // A window of its own even when given a parent, so it can cover the main window's frame too.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // It only dims; the order form above it takes the input.
    setAttribute(Qt::WA_ShowWithoutActivating);
    SetPanelColor(this, Qt::black);
    SetAlphaBlendValue(kShadowCreatedAlpha);
}

TfShadow::~TfShadow() {
    if (fShadow == this)
        fShadow = nullptr;
}

void TfShadow::SetAlphaBlendValue(int alpha) {
    setWindowOpacity(qBound(0, alpha, 255) / 255.0);
}

int TfShadow::AlphaBlendValue() const {
    return qRound(windowOpacity() * 255);
}

void TfShadow::SetBorderless() {
    // Changing the flags of a shown window would hide it; the flags are set before it is shown.
    if (!windowFlags().testFlag(Qt::FramelessWindowHint))
        setWindowFlag(Qt::FramelessWindowHint);
}
