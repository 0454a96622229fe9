/*
 * Keeps one global presenter pointer; without one, ShowMessageDlg prints caption and text to
 * stderr and returns false, as if the first button was not pressed.
 */
#include "MessagePresenter.h"

#include <cstdio>

namespace {
IMessagePresenter* g_presenter = nullptr;
}

void InstallMessagePresenter(IMessagePresenter* presenter) {
    g_presenter = presenter;
}

bool ShowMessageDlg(const QString& text, const QString& caption, bool oneButton) {
    if (g_presenter)
        return g_presenter->showMessage(text, caption, oneButton);
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(caption), qUtf8Printable(text));
    return false;
}
