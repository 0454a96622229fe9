// The order form: its two layouts and its place, the contact checks with the restyled message dialog, the
// hand-over of the composed order to a registered mail program or the fallback view without one, "Удалить
// заказ", "Закрыть", and the captions that the main window's first showing sets.
#include "OrderTestSupport.h"
#include "WindowTestMain.h"

#include "common/Dealer.h"
#include "mail/OrderMail.h"
#include "widgets/GridColumns.h"

#include <QAccessible>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <csignal>

using namespace OrderTest;

// Each test opens new windows on the "TM900 High Power" pattern with no mail program registered.
// Tests that need one call Register themselves.
class TestOrderForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layouts_data();
    void layouts();
    void placement_data();
    void placement();
    void fieldChecks_data();
    void fieldChecks();
    void sendHandsOrderToMailProgram();
    void noMailProgramShowsFallback_data();
    void noMailProgramShowsFallback();
    void runningMailProgramDoesNotBlock();
    void longOrderGoesAsTextToCopy();
    void enterMovesToTheNextField();
    void deleteOrderEmptiesBasketAndShownTicks();
    void closeKeepsEverything();
    void unsentOrderShownBeforeTheEnd();
    void firstShowingSetsCaptions();

private:
    // Ticks the ids in the given order and checks that the basket lists them in that same order.
    void tick(const QStringList& ids);
    // Fills the four contact fields with values that the expected mail body and fallback text
    // repeat: a name with quotes and an ampersand, and a two-line message.
    void fillContact();

    QTemporaryDir m_dir;
    QString m_catalog;
    // Created once in initTestCase; init unregisters it before every test.
    std::unique_ptr<MailWorld> m_mail;
    std::unique_ptr<Windows> m_windows;
};

void TestOrderForm::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_mail = std::make_unique<MailWorld>();
    // The mail tests need xdg-utils; without it the whole class is skipped.
    if (!MailWorld::Usable())
        QSKIP("xdg-utils is not installed");
    m_catalog = TestSupport::BuildFixture(m_dir.path(), Source(), {true, true});
}

void TestOrderForm::init() {
    // Each test starts with no mail program, so a leftover registration cannot change the next
    // test's path.
    m_mail->Unregister();
    m_windows = std::make_unique<Windows>(m_catalog);
    fMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(fMain));
    QVERIFY(ChoosePattern(QStringLiteral("TM900 High Power")));
}

void TestOrderForm::cleanup() {
    // The errors are copied first because the reset destroys the object that holds them.
    const QStringList errors = m_windows->errors;
    m_windows.reset();
    QVERIFY(!fZakaz && !fShadow);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
}

void TestOrderForm::tick(const QStringList& ids) {
    for (const QString& id : ids)
        ClickTick(SizesRowOf(id));
    QCOMPARE(BasketIds(), ids);
}

void TestOrderForm::fillContact() {
    fZakaz->Controls().eFIO->setText(QStringLiteral("ООО \"Поле & Ко\""));
    fZakaz->Controls().eeMail->setText(QStringLiteral("ivan@mail.ru"));
    fZakaz->Controls().sEdit1->setText(QStringLiteral("+7 473 200-00-00"));
    fZakaz->Controls().sMemo1->setPlainText(QStringLiteral("Line 1\nLine 2"));
}

void TestOrderForm::layouts_data() {
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<int>("height");
    // 448 = 176 for the contact panel + 231 for the basket grid + 41 for the buttons; with an
    // empty basket the 66-pixel empty-basket text takes the grid's place, which gives 176 + 66 +
    // 41 = 283.
    QTest::newRow("basket with rows") << QStringList{QStringLiteral("1"), QStringLiteral("11")} << 448;
    QTest::newRow("empty basket") << QStringList{} << 283;
}

void TestOrderForm::layouts() {
    QFETCH(QStringList, ticked);
    QFETCH(int, height);
    tick(ticked);
    const bool rows = !ticked.isEmpty();
    QRect form, panel4, panel2, empty, panel3;
    QWidget* focus = nullptr;
    // Each starts at the opposite of its expected value, so a lambda that never ran fails the
    // checks.
    bool deleteShown = true, legendShown = true, marksShown = false, sendShown = false;
    int panel9Width = -1;
    const bool appeared = RunOrder(
        [] { fMain->ToolButton21Click(); },
        [&] {
            form = fZakaz->geometry();
            panel4 = fZakaz->Controls().Panel4->geometry();
            // A hidden panel is recorded as a null rect, which the checks below tell apart from a
            // real geometry.
            panel2 = fZakaz->Controls().Panel2->isVisible() ? fZakaz->Controls().Panel2->geometry() : QRect();
            empty = fZakaz->Controls().pnlIFEmpty->isVisible() ? fZakaz->Controls().pnlIFEmpty->geometry()
                                                               : QRect();
            panel3 = fZakaz->Controls().Panel3->geometry();
            focus = fZakaz->focusWidget();
            deleteShown = fZakaz->Controls().sButton2->isVisible();
            panel9Width = fZakaz->Controls().Panel9->width();
            legendShown = fZakaz->Controls().Label4->isVisible() && fZakaz->Controls().Label5->isVisible();
            marksShown = fZakaz->Controls().Label1->isVisible() && fZakaz->Controls().Label2->isVisible();
            sendShown = fZakaz->Controls().sButton1->isVisible() && fZakaz->Controls().sButton3->isVisible();
            QVERIFY(!fZakaz->Controls().Panel7->isVisible());
            QVERIFY(!fZakaz->Controls().memoAlt->isVisible());
        });
    QVERIFY(appeared);
    QVERIFY(fZakaz->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(form.size(), QSize(505, height));
    // A stack of full-width panels: the contact fields, the basket or the empty-basket text, the buttons.
    QCOMPARE(panel4, QRect(0, 0, 505, 176));
    if (rows) {
        QCOMPARE(panel2, QRect(0, 176, 505, 231));
        QVERIFY(empty.isNull());
    } else {
        QVERIFY(panel2.isNull());
        QCOMPARE(empty, QRect(0, 176, 505, 66));
    }
    // The button panel always sits at the bottom: 448 − 41 = 407 = 176 + 231 with rows, and 283 −
    // 41 = 242 = 176 + 66 without.
    QCOMPARE(panel3, QRect(0, height - 41, 505, 41));
    QCOMPARE(deleteShown, rows);
    QCOMPARE(panel9Width, rows ? 88 : 0);
    QCOMPARE(legendShown, rows);
    QVERIFY(marksShown);
    QVERIFY(sendShown);
    // With rows the focus starts in the basket grid; with an empty basket it starts on sButton3.
    QCOMPARE(focus, rows ? static_cast<QWidget*>(fZakaz->Controls().grZakaz) : fZakaz->Controls().sButton3);
    QCOMPARE(
        fZakaz->Controls().sLabel5->text(),
        QStringLiteral("Чтобы сделать заказ \r\n  - отметьте нужные типоразмеры в колонке \"Заказать\", \r\n"
                       "  - нажмите кнопку Заказать в правом верхнем углу.\r\nили просто отправьте сообщение "
                       "в Кальверо"));
    QCOMPARE(fZakaz->Controls().Label5->text(), QStringLiteral("Поле обязательно для заполнения"));
    // By the time RunOrder returns, the form has closed and the shadow window is hidden again.
    QVERIFY(!fShadow->isVisible());
}

void TestOrderForm::placement_data() {
    QTest::addColumn<int>("mainHeight");
    QTest::addColumn<int>("top");
    // The expected top is (main height − 448) / 2: 900 gives 452 / 2 = 226; 901 gives 226.5, which
    // goes down to the even 226; 903 gives 227.5, which goes up to the even 228.
    QTest::newRow("even difference") << 900 << 226;
    QTest::newRow("half, down to even") << 901 << 226;
    QTest::newRow("half, up to even") << 903 << 228;
}

void TestOrderForm::placement() {
    QFETCH(int, mainHeight);
    QFETCH(int, top);
    tick({QStringLiteral("1")});
    QPoint first, second;
    // The first opening centres the 505×448 form on the screen's available area.
    QVERIFY(RunOrder([] { fMain->ToolButton21Click(); }, [&] { first = fZakaz->pos(); }));
    const QRect screen = fMain->screen()->availableGeometry();
    QRect centred(QPoint(0, 0), QSize(505, 448));
    centred.moveCenter(screen.center());
    QCOMPARE(first, centred.topLeft());

    // The main window's height is its outer height, frame included.
    fMain->resize(1400, mainHeight - (fMain->frameGeometry().height() - fMain->height()));
    QCOMPARE(fMain->frameGeometry().height(), mainHeight);
    // The second opening, through ToolButton11Click, keeps the x from the first opening and takes
    // its y from the main window's height.
    QVERIFY(RunOrder([] { fMain->ToolButton11Click(); }, [&] { second = fZakaz->pos(); }));
    QCOMPARE(second, QPoint(first.x(), top));
}

void TestOrderForm::fieldChecks_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");
    const QString nameMissing = QStringLiteral("Не заполнено \"Компания/ФИО\"");
    const QString emailMissing = QStringLiteral("Не заполнено \"eMail\"");
    const QString emailWrong = QStringLiteral("Неправильно заполнено \"eMail\"");
    // Cases in check order: a missing name is reported before anything about the e-mail, blanks
    // count as a name, and a lone blank counts as a filled e-mail that fails validation.
    QTest::newRow("both empty: the name first") << ""
                                                << "" << nameMissing << "eFIO";
    QTest::newRow("name empty, e-mail valid") << ""
                                              << "ivan@mail.ru" << nameMissing << "eFIO";
    QTest::newRow("e-mail empty") << "Ivan"
                                  << "" << emailMissing << "eeMail";
    QTest::newRow("blanks count as a name") << "   "
                                            << "" << emailMissing << "eeMail";
    QTest::newRow("e-mail rejected") << "Ivan"
                                     << "ivan@mail" << emailWrong << "eeMail";
    QTest::newRow("blank e-mail is filled but rejected") << "Ivan"
                                                         << " " << emailWrong << "eeMail";
}

void TestOrderForm::fieldChecks() {
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    // A mail program is registered so that a check that wrongly passed would leave a recorded
    // address.
    m_mail->Register();
    tick({QStringLiteral("2")});
    // Another caller's look, which the form replaces with its own.
    fMesageDlg->SetColor(Qt::white);
    fMesageDlg->cxButton1->setText(QStringLiteral("Да"));
    fMesageDlg->Panel4->show();

    QStringList texts, captions;
    QColor colour, textColour;
    QString button;
    bool iconArea = true, secondButton = true;
    // The hook runs each time the dialog shows. It records what the dialog looks like, then clicks
    // cxButton1 to dismiss it, so the send click can return.
    TfMesageDlg::SetShownHook([&](TfMesageDlg* dlg) {
        texts << dlg->Label1->text();
        captions << dlg->windowTitle();
        colour = dlg->palette().color(QPalette::Window);
        textColour = dlg->Label1->palette().color(QPalette::WindowText);
        button = dlg->cxButton1->text();
        iconArea = dlg->Panel4->isVisible();
        secondButton = dlg->cxButton2->isVisible();
        QTest::mouseClick(dlg->cxButton1, Qt::LeftButton);
    });
    QString focus;
    bool stillOpen = false;
    QVERIFY(RunOrder([] { fMain->ToolButton21Click(); },
                     [&] {
                         fZakaz->Controls().eFIO->setText(name);
                         fZakaz->Controls().eeMail->setText(email);
                         QTest::mouseClick(fZakaz->Controls().sButton1, Qt::LeftButton);
                         stillOpen = fZakaz->isVisible();
                         focus = fZakaz->focusWidget() ? fZakaz->focusWidget()->objectName() : QString();
                     }));
    // One send attempt gives exactly one message, for the first failed check only.
    QCOMPARE(texts, QStringList{message});
    QCOMPARE(captions, QStringList{QStringLiteral("Необходимо заполнить")});
    QCOMPARE(colour, QColor(72, 72, 72));
    QCOMPARE(textColour, QColor(Qt::white));
    QCOMPARE(button, QStringLiteral("Ок"));
    QVERIFY(!iconArea);
    QVERIFY(!secondButton);
    // After a failed check the form stays open with the focus in the field at fault.
    QVERIFY(stillOpen);
    QCOMPARE(focus, focused);
    QVERIFY(m_mail->Recorded().isEmpty());
    QVERIFY(!fZakaz->FallbackViewShown());
}

void TestOrderForm::sendHandsOrderToMailProgram() {
    m_mail->Register();
    // Ticked in the order 11 then 1. The second quantity is cleared, so the body below has to show
    // it as 0.
    tick({QStringLiteral("11"), QStringLiteral("1")});
    const QString line11 = BasketCell(0, BasketColumn::LineText);
    const QString line1 = BasketCell(1, BasketColumn::LineText);
    fZakaz->Controls().grZakazView->item(0, BasketColumn::Quantity)->setText(QStringLiteral("3"));
    fZakaz->Controls().grZakazView->item(1, BasketColumn::Quantity)->setText(QString());
    fillContact();

    bool closedBySend = false;
    QVERIFY(RunOrder(
        [] { fMain->ToolButton21Click(); },
        [&] {
            // The display sorted the other way round; the order keeps the order of ticking.
            const TShownColumnsModel* display = fZakaz->Controls().grZakazDisplay;
            fZakaz->Controls().grZakaz->sortByColumn(display->viewColumn(BasketColumn::LineText),
                                                     Qt::AscendingOrder);
            // Confirms the sort took effect: "1" is now shown first, although it was ticked
            // second.
            QVERIFY(display->mapToSource(display->index(0, 0)).siblingAtColumn(BasketColumn::SizeId).data() ==
                    "1");
            QTest::mouseClick(fZakaz->Controls().sButton1, Qt::LeftButton);
            // The form closes only once the hand-over has finished, so the check retries until
            // then.
            QTRY_VERIFY(!fZakaz->isVisible());
            closedBySend = true;
        }));
    QVERIFY(closedBySend);
    QVERIFY(!fShadow->isVisible());

    const QString recorded = m_mail->Recorded();
    // The recorded argument equals OrderMailto, so the mail program got the built string
    // unchanged.
    QCOMPARE(recorded, OrderMailto);
    const ParsedMailto mail = ParseMailto(recorded);
    QCOMPARE(mail.address, Dealer::Email());
    QCOMPARE(mail.address, OrderAddress);
    QCOMPARE(mail.fields.value(QStringLiteral("subject")), QStringLiteral("Заказ шин по каталогу Кальверо"));
    // The contact lines end in \n, the message keeps \r\n between its lines, each order line is
    // followed by \n\r except the last, and the lines follow the order of ticking despite the
    // sorted display.
    QCOMPARE(
        mail.fields.value(QStringLiteral("body")),
        QStringLiteral("Компания/ФИО: ООО \"Поле & Ко\"\neMail: ivan@mail.ru\nТелефон: +7 473 200-00-00\n"
                       "Сообщение: Line 1\r\nLine 2\r\n\nЗаказ шин по каталогу Кальверо:\n\r") +
            line11 + QStringLiteral("\t\t кол-во= 3 шт.\n\r") + line1 +
            QStringLiteral("\t\t кол-во= 0 шт.\n"));
    // The order text ends at the last line's quantity, with no line break after it.
    QVERIFY(OrderText.endsWith(QStringLiteral("\t\t кол-во= 0 шт.")));

    // The erased quantity now shows "0"; basket and fields stay for another send.
    QCOMPARE(BasketCell(1, BasketColumn::Quantity), QStringLiteral("0"));
    QCOMPARE(BasketIds(), (QStringList{QStringLiteral("11"), QStringLiteral("1")}));
    QCOMPARE(fZakaz->Controls().eeMail->text(), QStringLiteral("ivan@mail.ru"));
    QCOMPARE(fZakaz->Controls().sMemo1->toPlainText(), QStringLiteral("Line 1\nLine 2"));
}

void TestOrderForm::noMailProgramShowsFallback_data() {
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<int>("normalHeight");
    // Normal heights as in the layouts test, used to check that the next opening returns to the
    // normal view.
    QTest::newRow("basket with rows") << QStringList{QStringLiteral("12")} << 448;
    QTest::newRow("empty basket") << QStringList{} << 283;
}

void TestOrderForm::noMailProgramShowsFallback() {
    QFETCH(QStringList, ticked);
    QFETCH(int, normalHeight);
    tick(ticked);
    fillContact();
    struct View {
        int height = 0;
        QRect panel7, panel2, panel3;
        // Defaults are the opposite of what is expected, so a lambda that never ran fails the
        // checks.
        bool contacts = true, empty = true, grid = true, memo = false, send = true, legend = true,
             copy = false;
        QString memoText;
    } fallback;
    QVERIFY(RunOrder([] { fMain->ToolButton21Click(); },
                     [&] {
                         QTest::mouseClick(fZakaz->Controls().sButton1, Qt::LeftButton);
                         // No mail program is registered, so the hand-over fails and the fallback
                         // view appears once that failure is known; the check retries until then.
                         QTRY_VERIFY(fZakaz->FallbackViewShown());
                         QVERIFY(fZakaz->isVisible()); // no message, the form stays open
                         fallback.legend =
                             fZakaz->Controls().Label4->isVisible() || fZakaz->Controls().Label5->isVisible();
                         fallback.copy = fZakaz->Controls().btnCopy->isVisible();
                         fallback.height = fZakaz->height();
                         fallback.panel7 = fZakaz->Controls().Panel7->isVisible()
                                               ? fZakaz->Controls().Panel7->geometry()
                                               : QRect();
                         fallback.panel2 = fZakaz->Controls().Panel2->isVisible()
                                               ? fZakaz->Controls().Panel2->geometry()
                                               : QRect();
                         fallback.panel3 = fZakaz->Controls().Panel3->geometry();
                         fallback.contacts = fZakaz->Controls().Panel4->isVisible();
                         fallback.empty = fZakaz->Controls().pnlIFEmpty->isVisible();
                         fallback.grid = fZakaz->Controls().grZakaz->isVisible();
                         fallback.memo = fZakaz->Controls().memoAlt->isVisible();
                         fallback.send = fZakaz->Controls().sButton1->isVisible();
                         fallback.memoText = fZakaz->Controls().memoAlt->toPlainText();
                         // Closing with sButton3 ends the form, so RunOrder can return.
                         QTest::mouseClick(fZakaz->Controls().sButton3, Qt::LeftButton);
                     }));
    QVERIFY(m_mail->Recorded().isEmpty());
    // 322 = 50 for the header panel + 231 for Panel2 + 41 for the buttons. The same layout is used
    // whether or not the basket has rows.
    QCOMPARE(fallback.height, 322);
    QCOMPARE(fallback.panel7, QRect(0, 0, 505, 50));
    QCOMPARE(fallback.panel2, QRect(0, 50, 505, 231));
    QCOMPARE(fallback.panel3, QRect(0, 281, 505, 41));
    QVERIFY(!fallback.contacts);
    QVERIFY(!fallback.empty);
    QVERIFY(!fallback.grid);
    QVERIFY(fallback.memo);
    QVERIFY(!fallback.send);
    QVERIFY(!fallback.legend);
    QVERIFY(fallback.copy);
    // The memo shows the order text with its \r\n line ends turned into \n.
    QCOMPARE(fallback.memoText, QString(OrderText).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    QVERIFY(OrderText.startsWith(QStringLiteral("Кому: ") + Dealer::Email() + QStringLiteral("\r\n")));
    QVERIFY(OrderText.contains(QStringLiteral("\r\nСообщение: Line 1\r\nLine 2\r\n\r\n")));

    // The next opening starts from the normal view, with "Отправить" again.
    bool normal = false;
    QVERIFY(RunOrder([] { fMain->ToolButton21Click(); },
                     [&] {
                         // Every part of the normal view must be back, and the grid is shown only
                         // when the basket has rows.
                         normal = fZakaz->height() == normalHeight &&
                                  fZakaz->Controls().sButton1->isVisible() &&
                                  fZakaz->Controls().Panel4->isVisible() &&
                                  !fZakaz->Controls().memoAlt->isVisible() &&
                                  !fZakaz->Controls().Panel7->isVisible() && !fZakaz->FallbackViewShown() &&
                                  fZakaz->Controls().grZakaz->isVisible() == !ticked.isEmpty();
                     }));
    QVERIFY(normal);
}

// A mail program that stays running: the click returns at once with the busy cursor, the window keeps
// handling events, and the order counts as taken once the opener has not failed for a short while.
void TestOrderForm::runningMailProgramDoesNotBlock() {
    // With Register(true), a process id later turns up in PidFile, which the test uses to end the
    // program.
    m_mail->Register(true);
    tick({QStringLiteral("1")});
    fillContact();
    bool busyWhileAsking = false, sendDisabled = false, eventsHandled = false, closed = false;
    QVERIFY(RunOrder([] { fMain->ToolButton21Click(); },
                     [&] {
                         bool timerRan = false;
                         // A zero timer queued before the click can only run if the event loop
                         // turns after the click has returned, which proves the window keeps
                         // handling events while the mail program is asked.
                         QTimer::singleShot(0, fZakaz, [&] { timerRan = true; });
                         QTest::mouseClick(fZakaz->Controls().sButton1, Qt::LeftButton);
                         // The click has returned while the mail program is still being asked.
                         busyWhileAsking = QApplication::overrideCursor() &&
                                           QApplication::overrideCursor()->shape() == Qt::BusyCursor;
                         // Send stays disabled while the mail program is being asked.
                         sendDisabled = !fZakaz->Controls().sButton1->isEnabled();
                         QTRY_VERIFY(timerRan);
                         eventsHandled = fZakaz->isVisible();
                         // Up to 10 seconds for the form to close once the opener has not failed.
                         QTRY_VERIFY_WITH_TIMEOUT(!fZakaz->isVisible(), 10000);
                         closed = true;
                     }));
    QVERIFY(busyWhileAsking);
    QVERIFY(sendDisabled);
    QVERIFY(eventsHandled);
    QVERIFY(closed);
    // The busy cursor is taken away again after the hand-over.
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!fZakaz->FallbackViewShown());
    QTRY_COMPARE(m_mail->Recorded(), OrderMailto);
    // The mail program goes on running; the test ends the one it caused to start.
    QFile pidFile(m_mail->PidFile());
    QTRY_VERIFY(pidFile.exists() && pidFile.size() > 0);
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    // The pid file holds a decimal process id, possibly with whitespace around it; kill returns 0
    // when the signal was sent.
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toLongLong());
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid, SIGTERM), 0);
}

// An order too long for a safe address: the mail program gets a body that says the order follows as text,
// the full order is shown, and "Копировать" puts it on the clipboard.
void TestOrderForm::longOrderGoesAsTextToCopy() {
    m_mail->Register();
    tick({QStringLiteral("1")});
    // 100 extra rows are appended straight into the stored model, each with only its text,
    // quantity and a "90…" id set, so the order becomes too long for a mailto.
    for (int i = 0; i < 100; ++i) {
        QList<QStandardItem*> row;
        for (int c = 0; c < BasketColumn::Count; ++c)
            row << new QStandardItem;
        row[BasketColumn::LineText]->setText(QStringLiteral("Белшина Бел-89 %1 315/80R22.5 156/150K").arg(i));
        row[BasketColumn::Quantity]->setText(QStringLiteral("2"));
        row[BasketColumn::SizeId]->setText(QStringLiteral("90%1").arg(i));
        fZakaz->Controls().grZakazView->appendRow(row);
    }
    fillContact();
    // The clipboard is cleared so that nothing copied before can satisfy the check.
    QGuiApplication::clipboard()->clear();
    QString clipboard;
    bool fallback = false;
    QVERIFY(RunOrder([] { fMain->ToolButton21Click(); },
                     [&] {
                         QTest::mouseClick(fZakaz->Controls().sButton1, Qt::LeftButton);
                         QTRY_VERIFY(fZakaz->FallbackViewShown());
                         fallback = fZakaz->isVisible() && fZakaz->Controls().btnCopy->isVisible();
                         QTest::mouseClick(fZakaz->Controls().btnCopy, Qt::LeftButton);
                         clipboard = QGuiApplication::clipboard()->text();
                     }));
    QVERIFY(fallback);
    // Even for this long order the address stays within kSafeMailtoLength, because its body is
    // replaced by ShortOrderBody().
    QVERIFY(OrderMailto.size() <= kSafeMailtoLength);
    QTRY_COMPARE(m_mail->Recorded(), OrderMailto);
    QCOMPARE(ParseMailto(m_mail->Recorded()).fields.value(QStringLiteral("body")), ShortOrderBody());
    QCOMPARE(clipboard, QString(OrderText).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    // The last appended row (i = 99) is in the copied text, so the full order was kept.
    QVERIFY(clipboard.contains(QStringLiteral("Белшина Бел-89 99 315/80R22.5 156/150K\t\t кол-во= 2 шт.")));
}

// Enter in a one-line field goes on to the next field and sends nothing.
void TestOrderForm::enterMovesToTheNextField() {
    m_mail->Register();
    tick({QStringLiteral("1")});
    QStringList focusChain;
    bool stillNormal = false;
    QVERIFY(RunOrder([] { fMain->ToolButton21Click(); },
                     [&] {
                         fZakaz->Controls().eFIO->setText(QStringLiteral("Иван"));
                         fZakaz->Controls().eeMail->setText(QStringLiteral("ivan@mail.ru"));
                         fZakaz->Controls().eFIO->setFocus();
                         // Three Returns walk eFIO → eeMail → sEdit1 → sMemo1. Name and e-mail are
                         // valid, so if Enter sent the order a registered program would have
                         // recorded it.
                         for (int i = 0; i < 3; ++i) {
                             QTest::keyClick(fZakaz->focusWidget(), Qt::Key_Return);
                             focusChain << fZakaz->focusWidget()->objectName();
                         }
                         // Gives any queued send a chance to run before the checks.
                         QCoreApplication::processEvents();
                         stillNormal = fZakaz->isVisible() && !fZakaz->FallbackViewShown();
                     }));
    QCOMPARE(focusChain, (QStringList{"eeMail", "sEdit1", "sMemo1"}));
    QVERIFY(stillNormal);
    QVERIFY(m_mail->Recorded().isEmpty());
}

void TestOrderForm::deleteOrderEmptiesBasketAndShownTicks() {
    QVERIFY(ChoosePattern(QStringLiteral("Optitrac DT812")));
    // "3" is the size of the other pattern, so the basket holds a size that is not in the table
    // shown when the order is deleted.
    tick({QStringLiteral("3")});
    QVERIFY(ChoosePattern(QStringLiteral("TM900 High Power")));
    ClickTick(SizesRowOf(QStringLiteral("1")));
    ClickTick(SizesRowOf(QStringLiteral("12")));
    QCOMPARE(BasketIds(), (QStringList{QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("12")}));
    fillContact();

    bool closed = false;
    QVERIFY(RunOrder([] { fMain->ToolButton21Click(); },
                     [&] {
                         // sButton2 is "Удалить заказ". It closes the form after emptying the
                         // basket, the ticks and the contact fields.
                         QTest::mouseClick(fZakaz->Controls().sButton2, Qt::LeftButton);
                         closed = !fZakaz->isVisible();
                     }));
    QVERIFY(closed);
    QVERIFY(!fShadow->isVisible());
    QCOMPARE(fZakaz->Controls().grZakazView->rowCount(), 0);
    for (int r = 0; r < Sizes()->rowCount(); ++r)
        QVERIFY(!Ticked(r));
    for (QLineEdit* field : {fZakaz->Controls().eFIO, fZakaz->Controls().eeMail, fZakaz->Controls().sEdit1})
        QVERIFY(field->text().isEmpty());
    QVERIFY(fZakaz->Controls().sMemo1->toPlainText().isEmpty());

    // The other pattern's size shows unticked because the basket is empty.
    QVERIFY(ChoosePattern(QStringLiteral("Optitrac DT812")));
    // The tick is not restored because the basket no longer lists "3".
    QVERIFY(!Ticked(SizesRowOf(QStringLiteral("3"))));
}

// The program must end (its server stays away): what was ticked and typed shows as text to copy first; with
// nothing ticked or typed nothing shows.
void TestOrderForm::unsentOrderShownBeforeTheEnd() {
    // With nothing ticked or typed KeepUnsentOrder must not show the form. If it did, the guard
    // would close it and set shown.
    bool shown = false;
    {
        // Closes the form should it show (the call would not return otherwise).
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, fZakaz, [&] {
            shown = true;
            fZakaz->reject();
        });
        // A zero timer fires only inside an event loop. The block ends the timer's life, so if
        // KeepUnsentOrder returns without one the pending timeout is dropped and cannot fire
        // during later steps.
        guard.start(0);
        fZakaz->KeepUnsentOrder();
    }
    QVERIFY2(!shown, "an empty order was shown");

    tick({QStringLiteral("2")});
    fZakaz->Controls().eFIO->setText(QStringLiteral("Иван Петров"));
    QString text;
    bool copyOffered = false;
    // Runs inside the event loop that KeepUnsentOrder starts while it shows the form. It records
    // the fallback view, then reject ends that loop.
    QTimer::singleShot(0, fZakaz, [&] {
        shown = fZakaz->isVisible() && fZakaz->FallbackViewShown();
        copyOffered = fZakaz->Controls().btnCopy->isVisible();
        text = fZakaz->Controls().memoAlt->toPlainText();
        fZakaz->reject();
    });
    // Returns only after the timer above has rejected the form.
    fZakaz->KeepUnsentOrder();
    QVERIFY(shown);
    QVERIFY(copyOffered);
    QVERIFY2(text.contains(QStringLiteral("Иван Петров")), qPrintable(text));
    // The unsent text holds both the typed name and the ticked size's basket line.
    QVERIFY2(text.contains(BasketCell(0, BasketColumn::LineText)), qPrintable(text));
}

// sButton3 is "Закрыть": it hides the form and leaves the basket, the quantities, the fields and
// the ticks as they were.
void TestOrderForm::closeKeepsEverything() {
    tick({QStringLiteral("2"), QStringLiteral("12")});
    fZakaz->Controls().grZakazView->item(1, BasketColumn::Quantity)->setText(QStringLiteral("8"));
    fillContact();
    QVERIFY(RunOrder([] { fMain->ToolButton21Click(); },
                     [&] { QTest::mouseClick(fZakaz->Controls().sButton3, Qt::LeftButton); }));
    QVERIFY(!fZakaz->isVisible());
    QCOMPARE(BasketIds(), (QStringList{QStringLiteral("2"), QStringLiteral("12")}));
    QCOMPARE(BasketCell(1, BasketColumn::Quantity), QStringLiteral("8"));
    QCOMPARE(fZakaz->Controls().eFIO->text(), QStringLiteral("ООО \"Поле & Ко\""));
    QCOMPARE(fZakaz->Controls().sMemo1->toPlainText(), QStringLiteral("Line 1\nLine 2"));
    QVERIFY(Ticked(SizesRowOf(QStringLiteral("2"))));
}

// New windows are built and their captions set to "x" before the main window's first show, so each
// expected caption must have been set by that show.
void TestOrderForm::firstShowingSetsCaptions() {
    // Windows that were never shown; a later showing keeps what the window shows.
    m_windows.reset();
    m_windows = std::make_unique<Windows>(m_catalog);
    for (QLabel* l : {fZakaz->Controls().sLabel1, fZakaz->Controls().sLabel3, fZakaz->Controls().sLabel4})
        l->setText(QStringLiteral("x"));
    for (QPushButton* b :
         {fZakaz->Controls().sButton1, fZakaz->Controls().sButton2, fZakaz->Controls().sButton3})
        b->setText(QStringLiteral("x"));
    for (TGridColumn* c : {fZakaz->Controls().grZakazViewColumn4, fZakaz->Controls().grZakazViewColumn5,
                           fZakaz->Controls().grZakazViewColumn6})
        c->setCaption(QStringLiteral("x"));
    fMain->show();

    // sLabel2 was not overwritten but is still checked with the others.
    QCOMPARE(fZakaz->Controls().sLabel1->text(), QStringLiteral("Компания/ФИО"));
    QCOMPARE(fZakaz->Controls().sLabel2->text(), QStringLiteral("eMail"));
    QCOMPARE(fZakaz->Controls().sLabel3->text(), QStringLiteral("Телефон"));
    QCOMPARE(fZakaz->Controls().sLabel4->text(), QStringLiteral("Сообщение"));
    QCOMPARE(fZakaz->Controls().sButton1->text(), QStringLiteral("Отправить"));
    QCOMPARE(fZakaz->Controls().sButton2->text(), QStringLiteral("Удалить заказ"));
    QCOMPARE(fZakaz->Controls().sButton3->text(), QStringLiteral("Закрыть"));
    QCOMPARE(fZakaz->Controls().grZakazViewColumn4->caption(), QStringLiteral("Типоразмер"));
    QCOMPARE(fZakaz->Controls().grZakazViewColumn5->caption(), QStringLiteral("Параметры протектора"));
    QCOMPARE(fZakaz->Controls().grZakazViewColumn6->caption(), QStringLiteral("Количество"));
    // The header over the order text, which is the one other column shown besides the quantity.
    const TShownColumnsModel* display = fZakaz->Controls().grZakazDisplay;
    // The header is read through the view's model at the display column mapped from the line-text
    // column.
    QCOMPARE(fZakaz->Controls()
                 .grZakaz->model()
                 ->headerData(display->viewColumn(BasketColumn::LineText), Qt::Horizontal)
                 .toString(),
             QStringLiteral("Параметры протектора"));
    for (int column = 0; column < BasketColumn::Count; ++column)
        QCOMPARE(display->isColumnShown(column),
                 column == BasketColumn::LineText || column == BasketColumn::Quantity);
    // The columns kept out of sight are out of the view's model too: a screen reader meets only these two.
    QCOMPARE(fZakaz->Controls().grZakaz->model()->columnCount(), 2);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(fZakaz->Controls().grZakaz);
    QVERIFY(table && table->tableInterface());
    QCOMPARE(table->tableInterface()->columnCount(), 2);
    // The table's accessible name is "Заказ".
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Заказ"));
    // The order-text column keeps a width of 332.
    QCOMPARE(fZakaz->Controls().grZakazViewColumn5->width(), 332);
    // The designed 70 pixels, or as much more as "Количество" needs to show whole.
    QHeaderView* header = fZakaz->Controls().grZakaz->horizontalHeader();
    // For example, if "Количество" measured 80 pixels with a margin of 4, the width would be 80 +
    // 8 + 2 = 90; a text of 60 pixels would give 70, so the designed 70 is kept.
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    QCOMPARE(fZakaz->Controls().grZakazViewColumn6->width(),
             qMax(70, QFontMetrics(header->font()).horizontalAdvance(QStringLiteral("Количество")) +
                          2 * margin + 2));
}

KALVERO_WINDOW_TEST_MAIN(TestOrderForm)

#include "tst_order_form.moc"
