// The program's message dialog through the program-wide ShowMessageDlg: layout, answers, restyling.
#include "common/Errors.h"
#include "common/uGlobal.h"
#include "data/MessagePresenter.h"
#include "shell/uMain.h"
#include "widgets/KalveroApplication.h"
#include "widgets/uMesageDlg7.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>

#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Test object for the shared message dialog: initTestCase builds it once, so every case, the
// restyling case above all, works on the same instance.
class TestMessageDlg : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void buttonLayoutAndAnswer_data();
    void buttonLayoutAndAnswer();
    void longTextIsCutNotGrown();
    void restylingPersistsAcrossCalls();
    void errorBoxSpeaksRussian();
    void standardButtonsSpeakRussian();

private:
    // Runs ShowMessageDlg; act is done to the dialog once it is up in its modal loop.
    bool show(const QString& text, const QString& caption, bool oneButton,
              const std::function<void(TfMesageDlg*)>& act);
    // Set by the shown hook only if the dialog was visible and modal when the hook ran; reset at
    // each show.
    bool m_appeared = false;
};

void TestMessageDlg::initTestCase() {
    // CreateMesageDlg sets the program-wide fMesageDlg, which every case then reads.
    CreateMesageDlg();
    QVERIFY(fMesageDlg);
}

void TestMessageDlg::cleanupTestCase() {
    DestroyMesageDlg();
    // Destroying must also reset the program-wide pointer.
    QVERIFY(!fMesageDlg);
}

void TestMessageDlg::cleanup() {
    // The hook captures show's locals by reference, so it is removed after each case before
    // anything else can show the dialog.
    TfMesageDlg::SetShownHook(nullptr);
}

bool TestMessageDlg::show(const QString& text, const QString& caption, bool oneButton,
                          const std::function<void(TfMesageDlg*)>& act) {
    m_appeared = false;
    // The hook runs while ShowMessageDlg is blocked in its modal loop; act has to close the dialog
    // or press a button, or the call never returns.
    TfMesageDlg::SetShownHook([&](TfMesageDlg* dlg) {
        m_appeared = dlg->isVisible() && dlg->isModal();
        act(dlg);
    });
    return ShowMessageDlg(text, caption, oneButton);
}

void TestMessageDlg::buttonLayoutAndAnswer_data() {
    QTest::addColumn<bool>("oneButton");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("answer");
    // Only the first button answers true; the close box, the second button and Escape all answer
    // false.
    QTest::newRow("one button, first pressed") << true << "first" << true;
    QTest::newRow("one button, close box") << true << "close" << false;
    QTest::newRow("two buttons, first pressed") << false << "first" << true;
    QTest::newRow("two buttons, second pressed") << false << "second" << false;
    QTest::newRow("two buttons, close box") << false << "close" << false;
    QTest::newRow("two buttons, escape") << false << "escape" << false;
}

void TestMessageDlg::buttonLayoutAndAnswer() {
    QFETCH(bool, oneButton);
    QFETCH(QString, action);
    QFETCH(bool, answer);
    QPoint first, second;
    bool secondShown = true;
    QString title, text;
    const bool result = show(QStringLiteral("Не указан engine"), QStringLiteral("Подтверждение"), oneButton,
                             [&](TfMesageDlg* dlg) {
                                 // Positions and texts are read inside the hook, while the dialog
                                 // is still showing with the layout for this call.
                                 first = dlg->cxButton1->pos();
                                 second = dlg->cxButton2->pos();
                                 secondShown = dlg->cxButton2->isVisible();
                                 title = dlg->windowTitle();
                                 text = dlg->Label1->text();
                                 if (action == QLatin1String("first"))
                                     QTest::mouseClick(dlg->cxButton1, Qt::LeftButton);
                                 else if (action == QLatin1String("second"))
                                     QTest::mouseClick(dlg->cxButton2, Qt::LeftButton);
                                 else if (action == QLatin1String("escape"))
                                     QTest::keyClick(dlg, Qt::Key_Escape);
                                 else
                                     dlg->close();
                             });
    QVERIFY(m_appeared);
    QCOMPARE(result, answer);
    // After any of the actions the dialog is hidden again, not destroyed, so fMesageDlg can still
    // be queried.
    QVERIFY(!fMesageDlg->isVisible());
    QCOMPARE(title, QStringLiteral("Подтверждение"));
    QCOMPARE(text, QStringLiteral("Не указан engine"));
    if (oneButton) {
        // With one button the first button is at x 29 and the second hidden; with two they sit at
        // x 0 and 49.
        QCOMPARE(first.x(), 29);
        QVERIFY(!secondShown);
    } else {
        QCOMPARE(first.x(), 0);
        QCOMPARE(second.x(), 49);
        QVERIFY(secondShown);
    }
    // The dialog keeps one size for both layouts and stays on top of other windows.
    QCOMPARE(fMesageDlg->size(), QSize(200, 86));
    QVERIFY(fMesageDlg->windowFlags() & Qt::WindowStaysOnTopHint);
}

void TestMessageDlg::longTextIsCutNotGrown() {
    // 25 characters repeated 12 times gives 300 characters, far more than the label's height can
    // show at its width.
    const QString longText = QStringLiteral("Очень длинное сообщение, ").repeated(12);
    QSize windowSize, labelSize;
    int needed = 0;
    show(longText, QString(), true, [&](TfMesageDlg* dlg) {
        windowSize = dlg->size();
        labelSize = dlg->Label1->size();
        // heightForWidth gives the height the wrapped text would need at the label's current
        // width, compared below with the height the label actually got.
        needed = dlg->Label1->heightForWidth(dlg->Label1->width());
        dlg->close();
    });
    QVERIFY(m_appeared);
    QCOMPARE(windowSize, QSize(200, 86));
    // The label stays 32 pixels high and the window is not enlarged to fit.
    QCOMPARE(labelSize.height(), 32);
    QCOMPARE(labelSize.width(), 200);
    QVERIFY(needed > 32); // wrapped into more lines than the label shows
}

void TestMessageDlg::restylingPersistsAcrossCalls() {
    // The order form's styling before its messages.
    const QColor grey(72, 72, 72);
    // The styling is applied directly to the shared dialog before any show.
    fMesageDlg->SetColor(grey);
    QPalette p = fMesageDlg->Label1->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    fMesageDlg->Label1->setPalette(p);
    fMesageDlg->cxButton1->setText(QStringLiteral("Ок"));
    fMesageDlg->Panel4->hide();
    show(QStringLiteral("Не заполнено \"eMail\""), QStringLiteral("Необходимо заполнить"), true,
         [](TfMesageDlg* dlg) { dlg->close(); });

    // A later caller's message keeps that look.
    QColor background, textColour;
    QString firstCaption;
    // The second call uses two buttons and no caption; the grey background, white text, "Ок"
    // caption and hidden Panel4 must all survive this call's layout.
    show(QStringLiteral("Другое сообщение"), QString(), false, [&](TfMesageDlg* dlg) {
        background = dlg->palette().color(QPalette::Window);
        textColour = dlg->Label1->palette().color(QPalette::WindowText);
        firstCaption = dlg->cxButton1->text();
        QTest::mouseClick(dlg->cxButton1, Qt::LeftButton);
    });
    QVERIFY(m_appeared);
    QCOMPARE(background, grey);
    QCOMPARE(textColour, QColor(Qt::white));
    QCOMPARE(firstCaption, QStringLiteral("Ок"));
    QVERIFY(fMesageDlg->Panel4->isHidden());
}

// The standard error box of a failed action: the program's caption and "Ок", not the executable's name and
// Qt's "OK".
void TestMessageDlg::errorBoxSpeaksRussian() {
    QString title, button, text;
    // The zero-delay timer fires inside the message box's own modal loop, started while RunHandler
    // handles the exception; accept ends that loop so RunHandler returns.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        button = box->buttons().value(0)->text();
        box->accept();
    });
    // RunHandler catches the thrown ECatalogError and shows its message; the locals compared
    // afterwards were filled by the timer.
    TKalveroApplication::RunHandler([] { throw ECatalogError(QStringLiteral("Сбой")); });
    QCOMPARE(text, QStringLiteral("Сбой"));
    // Compared with MainCaption() so the expected title follows the program's caption.
    QCOMPARE(title, MainCaption());
    QCOMPARE(button, QStringLiteral("Ок"));
}

// Qt's own standard buttons, wherever a Qt dialog shows them.
void TestMessageDlg::standardButtonsSpeakRussian() {
    // The check needs Qt's Russian catalogue in the translations path; without that file the case
    // is skipped rather than failed.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm")))
        QSKIP("Qt's Russian translation (qt6-translations-l10n) is not installed");
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    // The '&' mnemonic marker is removed before comparing.
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')),
             QStringLiteral("Отмена"));
}

int main(int argc, char** argv) {
    // The program's own application class, whose RunHandler the error-box case calls, must exist
    // before any widget is made.
    TKalveroApplication app(argc, argv);
    TestMessageDlg test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_message_dlg.moc"
