#pragma once

#include "data/MessagePresenter.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QWidget;

// The catalogue's own message window: one instance, reused for every message, so that what one caller changes
// on it (colour, text colour, button caption, icon area) stays for the next caller.
class TfMesageDlg final : public QDialog, public IMessagePresenter {
    Q_OBJECT
public:
    explicit TfMesageDlg(QWidget* parent = nullptr);
    ~TfMesageDlg() override;

    // Fills, shows modally and returns whether cxButton1 was pressed.
    bool showMessage(const QString& text, const QString& caption, bool oneButton) override;

    // The window's colour (callers restyle the shared dialog with it).
    void SetColor(const QColor& color);

    // Tests: called once the dialog is up in its modal loop, instead of a user (press a button or close it).
    static void SetShownHook(std::function<void(TfMesageDlg*)> hook);

    QWidget* Panel3;
    QWidget* Panel1;
    QWidget* Panel4;
    QLabel* Image1;
    QLabel* Label1;
    QWidget* Panel2;
    QWidget* pnButtons;
    QPushButton* cxButton1;
    QPushButton* cxButton2;

    void cxButton1Click();
    void cxButton2Click();

private:
    bool m_answer = false; // the answer flag: true only after cxButton1
};

extern TfMesageDlg* fMesageDlg;

// Creates fMesageDlg when it does not exist yet and installs it as the program's message presenter.
TfMesageDlg* CreateMesageDlg();
void DestroyMesageDlg();
