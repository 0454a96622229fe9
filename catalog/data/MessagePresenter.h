#pragma once

#include <QString>

// The data layer asks the user through this interface; the shell installs the program's message dialog.
class IMessagePresenter {
public:
    virtual ~IMessagePresenter() = default;
    // Returns true when the user pressed the first button.
    virtual bool showMessage(const QString& text, const QString& caption, bool oneButton) = 0;
};

// Installs the presenter (not owned); nullptr restores the fallback, which writes the text to stderr.
void InstallMessagePresenter(IMessagePresenter* presenter);

// Shows text and caption with one or two buttons; true when the first button was pressed.
bool ShowMessageDlg(const QString& text, const QString& caption, bool oneButton);
