// The hints of the whole program on real windows: tool-tip events sent to the controls of the main window and
// of a window made after it, texts from a real hints.ini beside the program, shown in the hint window.
#include "../common/ReadOnlyPlace.h"
#include "TestSupport.h"
#include "WindowTestMain.h"
#include "browser/PatternBrowser.h"
#include "browser/PatternDetailsView.h"
#include "common/IniFile.h"
#include "common/uGlobal.h"
#include "data/CatalogSettings.h"
#include "data/uPDB.h"
#include "order/Basket.h"
#include "shell/uMain.h"
#include "widgets/FormStyles.h"
#include "widgets/FormWidgets.h"
#include "widgets/GridColumns.h"
#include "widgets/HintController.h"
#include "widgets/HintWindow.h"
#include "widgets/KalveroApplication.h"
#include "windows/uAbout.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

using TestSupport::ReadBytes;
using TestSupport::WriteBytes;

// Sends the tool-tip event that Qt sends when the mouse rests on w (at its centre unless told otherwise).
QPoint Hover(QWidget* w, QPoint local = QPoint(-1, -1)) {
    if (local == QPoint(-1, -1))
        local = w->rect().center();
    const QPoint global = w->mapToGlobal(local);
    QHelpEvent e(QEvent::ToolTip, local, global);
    QCoreApplication::sendEvent(w, &e);
    return global;
}

THintWindow* Hint() {
    return fMain && fMain->cxHintStyleController1 ? fMain->cxHintStyleController1->hintWindow() : nullptr;
}

// The text on the screen: empty when no hint shows.
QString Shown() {
    THintWindow* w = Hint();
    return w && w->isVisible() ? w->text() : QString();
}

} // namespace

class TestHints final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fileDecidesTheHint_data();
    void fileDecidesTheHint();
    void ownHintTextIsShownAsItIs();
    void descriptionOverflowOverEveryGrid_data();
    void descriptionOverflowOverEveryGrid();
    void readOnlyHintsShowTheKeyEveryTime_data();
    void readOnlyHintsShowTheKeyEveryTime();
    void windowsMadeLaterShowHints();

    void hintWindowLook();
    void calloutStaysOnScreen_data();
    void calloutStaysOnScreen();
    void hintHidesLikeAToolTip_data();
    void hintHidesLikeAToolTip();
    void sameHintStaysWhereItIs();

private:
    QString hintsPath() const { return m_program + QStringLiteral("hints.ini"); }
    void WriteHints(const QStringList& lines);
    QWidget* Place(const QString& what);

    QTemporaryDir m_dir;
    QString m_program;
    QString m_readOnly; // a place made read-only by the running test
    QStringList m_errors;
    TBasket m_basket;
};

void TestHints::initTestCase() {
    QVERIFY(m_dir.isValid());
    const QString catalog = TestSupport::BuildFixture(m_dir.path(), TestSupport::SmallCatalogSource());
    // The program folder holds only the settings that name the catalogue and the hints file, so that it can
    // be made read-only on its own.
    m_program = m_dir.filePath(QStringLiteral("program")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(m_program));
    QFile settings(m_program + QLatin1String(kSettingsFileName));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[database]\ndatabase=" + QFile::encodeName(catalog) + "KALVERO.FDB\n");
    settings.close();
    SetProgramDir(m_program);
    InstallFontSubstitutes();
    // Every case makes a window whose first refresh grows the list; the growing is not under test here.
    TPatternBrowser::SetAnimationPauseFunction([](int) {});
    TKalveroApplication::SetErrorBoxHook([this](const QString& message) { m_errors << message; });
}

void TestHints::init() {
    m_errors.clear();
    QFile::remove(hintsPath());
    ReleaseDatabaseModule();
    InitDatabaseModule();
    fMain = new TfMain(m_basket);
    fAbout = new TfAbout;
    fMain->SetPeers({fAbout});
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(QLatin1Char('\n'))));
    QVERIFY(fMain->cxHintStyleController1);
    QVERIFY(fMain->HintsIni);
    QCOMPARE(fMain->HintsIni->fileName(), hintsPath());
    fMain->resize(1300, 800);
    fMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(fMain));
    // The details with the sizes table and the description grid, as after choosing a pattern.
    fMain->TakeAboutPanelOut();
    fMain->Controls().Panel19->show();
}

void TestHints::cleanup() {
    if (!m_readOnly.isEmpty()) {
        ReadOnlyPlace::Undo(m_readOnly);
        m_readOnly.clear();
    }
    delete fMain;
    delete fAbout;
    // No hint of any kind is worth an error box.
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(QLatin1Char('\n'))));
}

void TestHints::WriteHints(const QStringList& lines) {
    IniFile ini(hintsPath());
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        ini.WriteString(QStringLiteral("main"), line.left(eq), line.mid(eq + 1));
    }
}

// A control of the main window by name, or a part of a grid: "<grid>.area" (its data area), ".header",
// ".scroll" (its vertical scroll bar), ".editor" (an open text editor in a cell).
QWidget* TestHints::Place(const QString& what) {
    const QStringList parts = what.split(QLatin1Char('.'));
    QWidget* w = fMain->findChild<QWidget*>(parts[0]);
    if (!w || parts.size() == 1)
        return w;
    auto* grid = qobject_cast<QTableView*>(w);
    if (!grid)
        return nullptr;
    if (parts[1] == QLatin1String("area"))
        return grid->viewport();
    if (parts[1] == QLatin1String("header"))
        return grid->horizontalHeader()->viewport();
    // Rows enough to scroll in the grids that hold their own rows; their cells take text editors.
    // (The sizes table shows its model through a proxy that leaves the hidden columns out.)
    auto* model = qobject_cast<QStandardItemModel*>(grid->model());
    if (const auto* shown = qobject_cast<const QAbstractProxyModel*>(grid->model()))
        model = qobject_cast<QStandardItemModel*>(shown->sourceModel());
    if (model) {
        for (int r = 0; r < 60; ++r) {
            QList<QStandardItem*> row;
            for (int c = 0; c < model->columnCount(); ++c)
                row << new QStandardItem(QStringLiteral("16.9R28"));
            model->appendRow(row);
        }
        QCoreApplication::processEvents();
    }
    if (parts[1] == QLatin1String("scroll")) {
        QScrollBar* bar = grid->verticalScrollBar();
        return !model || bar->isVisible() ? bar : nullptr;
    }
    if (model && parts[1] == QLatin1String("editor")) {
        const QModelIndex cell = grid->model()->index(0, 1);
        grid->openPersistentEditor(cell);
        return qobject_cast<QLineEdit*>(grid->indexWidget(cell));
    }
    return nullptr;
}

void TestHints::fileDecidesTheHint_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<QStringList>("hints"); // empty: no hints.ini at all
    QTest::addColumn<QString>("shown");     // empty: no hint
    QTest::addColumn<QString>("addedKey");  // empty: the file stays as it was

    const QStringList ordinary{QStringLiteral("ToolButton21=Заказ=!сейчас"),
                               QStringLiteral("sComboBox1=*"),
                               QStringLiteral("ToolButton16="),
                               QStringLiteral("SCOMBOBOX2=Диаметр диска"),
                               QStringLiteral("cxGrid1TableView1=Отметьте=!нужные размеры"),
                               QStringLiteral("cxGridTableView1=Описание рисунка")};
    QTest::newRow("=! gives two lines") << "ToolButton21" << ordinary << "Заказ\nсейчас"
                                        << "";
    QTest::newRow("* gives no hint") << "sComboBox1" << ordinary << ""
                                     << "";
    QTest::newRow("keys ignore case") << "sComboBox2" << ordinary << "Диаметр диска"
                                      << "";
    QTest::newRow("missing key shows itself and is added") << "ToolButton14" << ordinary << "ToolButton14"
                                                           << "ToolButton14";
    QTest::newRow("empty value is overwritten") << "ToolButton16" << ordinary << "ToolButton16"
                                                << "ToolButton16";
    QTest::newRow("size search field: a key of its own") << "edSizeSearch" << ordinary << "edSizeSearch"
                                                         << "edSizeSearch";
    QTest::newRow("missing file is created") << "sLabel1" << QStringList() << "sLabel1"
                                             << "sLabel1";
    QTest::newRow("sizes table by its view") << "cxGrid1.area" << ordinary << "Отметьте\nнужные размеры"
                                             << "";
    QTest::newRow("sizes table's header is its data area")
        << "cxGrid1.header" << ordinary << "Отметьте\nнужные размеры"
        << "";
    QTest::newRow("description grid by its view") << "cxGrid2.area" << ordinary << "Описание рисунка"
                                                  << "";
    QTest::newRow("pattern list's view key is added") << "grPict.area" << ordinary << "grPictDBTableView1"
                                                      << "grPictDBTableView1";
    QTest::newRow("grid scroll bar: none") << "cxGrid1.scroll" << ordinary << ""
                                           << "";
    QTest::newRow("pattern list scroll bar: none, no file made") << "grPict.scroll" << QStringList() << ""
                                                                 << "";
    QTest::newRow("text editor in a grid: none") << "cxGrid1.editor" << ordinary << ""
                                                 << "";
    QTest::newRow("control without hints: none") << "JvPanel1" << ordinary << ""
                                                 << "";
    QTest::newRow("filter area without hints: none, no file made") << "Panel16" << QStringList() << ""
                                                                   << "";
}

void TestHints::fileDecidesTheHint() {
    QFETCH(QString, place);
    QFETCH(QStringList, hints);
    QFETCH(QString, shown);
    QFETCH(QString, addedKey);
    WriteHints(hints);
    const QByteArray before = ReadBytes(hintsPath());
    QWidget* w = Place(place);
    QVERIFY2(w, qPrintable(place));

    Hover(w);
    QCOMPARE(Shown(), shown);
    QVERIFY(!QToolTip::isVisible()); // Qt's own tip ("hint" on the grids) never shows

    if (addedKey.isEmpty()) {
        QCOMPARE(ReadBytes(hintsPath()), before);
        QCOMPARE(QFile::exists(hintsPath()), !hints.isEmpty());
    } else {
        IniFile after(hintsPath());
        QCOMPARE(after.ReadString(QStringLiteral("main"), addedKey), addedKey);
        // The other entries keep their values.
        for (const QString& line : hints) {
            const QString key = line.section(QLatin1Char('='), 0, 0);
            if (key.compare(addedKey, Qt::CaseInsensitive) != 0)
                QCOMPARE(after.ReadString(QStringLiteral("main"), key), line.section(QLatin1Char('='), 1));
        }
        // The added entry now decides: the same hint again, and the file is not touched again.
        const QByteArray written = ReadBytes(hintsPath());
        Hover(w);
        QCOMPARE(Shown(), shown);
        QCOMPARE(ReadBytes(hintsPath()), written);
    }
}

void TestHints::ownHintTextIsShownAsItIs() {
    WriteHints({QStringLiteral("ToolButton13=Мишлен")});
    const QByteArray before = ReadBytes(hintsPath());
    fMain->Controls().ToolButton13->setToolTip(QStringLiteral("Свой текст"));
    Hover(fMain->Controls().ToolButton13);
    QCOMPARE(Shown(), QStringLiteral("Свой текст"));
    // A control inside one that has a text takes the enclosing text (the tread width list's editor).
    fMain->Controls().sComboBox1->setEditable(true);
    fMain->Controls().sComboBox1->setToolTip(QStringLiteral("Ширина"));
    Hover(fMain->Controls().sComboBox1->lineEdit());
    QCOMPARE(Shown(), QStringLiteral("Ширина"));
    QCOMPARE(ReadBytes(hintsPath()), before);
}

void TestHints::descriptionOverflowOverEveryGrid_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("shownOnceItFits");
    const QString overflow = QStringLiteral("Рисунок протектора для тяжёлых условий=!и бездорожья");
    QTest::newRow("description grid") << "cxGrid2.area" << overflow << "cxGridTableView1";
    QTest::newRow("sizes table") << "cxGrid1.area" << overflow << "Размеры";
    QTest::newRow("pattern list") << "grPict.area" << overflow << "grPictDBTableView1";
    QTest::newRow("scroll bar still none") << "cxGrid1.scroll"
                                           << ""
                                           << "";
    QTest::newRow("editor still none") << "cxGrid1.editor"
                                       << ""
                                       << "";
    QTest::newRow("other controls read the file") << "ToolButton21"
                                                  << "Заказ"
                                                  << "Заказ";
}

void TestHints::descriptionOverflowOverEveryGrid() {
    QFETCH(QString, place);
    QFETCH(QString, shown);
    QFETCH(QString, shownOnceItFits);
    WriteHints({QStringLiteral("ToolButton21=Заказ"), QStringLiteral("cxGrid1TableView1=Размеры")});
    const QByteArray before = ReadBytes(hintsPath());
    QWidget* w = Place(place);
    QVERIFY(w);
    // The last measured description cell did not fit: its text, as it is ("=!" is the file's rule only).
    fMain->Details()->SetDescrOverflow(
        42, QStringLiteral("Рисунок протектора для тяжёлых условий=!и бездорожья"));
    Hover(w);
    QCOMPARE(Shown(), shown);
    QCOMPARE(ReadBytes(hintsPath()), before); // a missing view key is not added either

    // Once the cell fits, the file decides again.
    fMain->Details()->SetDescrOverflow(0, fMain->Details()->DescrOverflowText());
    Hover(w);
    QCOMPARE(Shown(), shownOnceItFits);
}

void TestHints::readOnlyHintsShowTheKeyEveryTime_data() {
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("read-only file") << true;
    QTest::newRow("read-only folder, no file") << false;
}

void TestHints::readOnlyHintsShowTheKeyEveryTime() {
    QFETCH(bool, fileExists);
    if (fileExists)
        WriteHints({QStringLiteral("ToolButton21=Заказ=!сейчас")});
    const QByteArray before = ReadBytes(hintsPath());
    m_readOnly = fileExists ? hintsPath() : m_program;
    if (!ReadOnlyPlace::Make(m_readOnly)) {
        m_readOnly.clear();
        QSKIP("cannot make a read-only place here");
    }
    for (int round = 0; round < 2; ++round) {
        Hover(fMain->Controls().ToolButton12);
        QCOMPARE(Shown(), QStringLiteral("ToolButton12"));
        Hover(fMain->Controls().cxGrid2->viewport());
        QCOMPARE(Shown(), QStringLiteral("cxGridTableView1"));
    }
    if (fileExists) {
        Hover(fMain->Controls().ToolButton21);
        QCOMPARE(Shown(), QStringLiteral("Заказ\nсейчас"));
    }
    QCOMPARE(ReadBytes(hintsPath()), before);
    QCOMPARE(QFile::exists(hintsPath()), fileExists);
    QVERIFY(m_errors.isEmpty());
}

void TestHints::windowsMadeLaterShowHints() {
    WriteHints({QStringLiteral("eFIO=Фамилия, имя=!и отчество"), QStringLiteral("sButton1=*")});
    // A window made after the main window, as the order form is, with its controls switched on by name.
    QWidget form;
    form.setObjectName(QStringLiteral("fZakaz"));
    auto* layout = new QVBoxLayout(&form);
    auto* eFIO = new QLineEdit(&form);
    eFIO->setObjectName(QStringLiteral("eFIO"));
    auto* sButton1 = new QPushButton(QStringLiteral("Отправить"), &form);
    sButton1->setObjectName(QStringLiteral("sButton1"));
    auto* sButton2 = new QPushButton(QStringLiteral("Отмена"), &form);
    sButton2->setObjectName(QStringLiteral("sButton2"));
    auto* grZakaz = new QTableView(&form);
    grZakaz->setObjectName(QStringLiteral("grZakaz"));
    SetGridViewName(grZakaz, QStringLiteral("grZakazView"));
    grZakaz->setToolTip(QStringLiteral("hint"));
    for (QWidget* w : std::initializer_list<QWidget*>{eFIO, sButton1, sButton2, grZakaz}) {
        SetShowHint(w);
        layout->addWidget(w);
    }
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    Hover(eFIO);
    QCOMPARE(Shown(), QStringLiteral("Фамилия, имя\nи отчество"));
    Hover(sButton1);
    QCOMPARE(Shown(), QString());
    Hover(sButton2);
    QCOMPARE(Shown(), QStringLiteral("sButton2"));
    Hover(grZakaz->viewport());
    QCOMPARE(Shown(), QStringLiteral("grZakazView"));
    IniFile after(hintsPath());
    QCOMPARE(after.ReadString(QStringLiteral("main"), QStringLiteral("sButton2")),
             QStringLiteral("sButton2"));
    QCOMPARE(after.ReadString(QStringLiteral("main"), QStringLiteral("grZakazView")),
             QStringLiteral("grZakazView"));
    // A control that switches its hints off inside a switched-on one shows none.
    SetShowHint(sButton2, false);
    Hover(sButton2);
    QCOMPARE(Shown(), QString());
}

void TestHints::hintWindowLook() {
    WriteHints({QStringLiteral("ToolButton21=Заказ=!сейчас"), QStringLiteral("ToolButton12=Goodyear")});
    THintWindow* hint = Hint();
    QVERIFY(hint);
    // The order button in the middle of the screen, away from its edges.
    const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
    fMain->move(fMain->pos() + middle - fMain->Controls().ToolButton21->mapToGlobal(QPoint(40, 30)));
    const QPoint mouse = Hover(fMain->Controls().ToolButton21, QPoint(40, 30));
    QVERIFY(hint->isVisible());
    QVERIFY(hint->isWindow());
    QVERIFY(!hint->isActiveWindow());
    // The forms' small font: "MS Sans Serif" 8 points (11 pixels) or its stand-ins.
    const QFontInfo font(hint->font());
    QVERIFY2(QStringList({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                          QStringLiteral("MS Sans Serif")})
                 .contains(font.family()),
             qPrintable(font.family()));
    QCOMPARE(font.pixelSize(), 11);
    // The call-out at the top right points at the mouse.
    QCOMPARE(hint->calloutCorner(), Qt::TopRightCorner);
    QCOMPARE(hint->calloutTip().x(), mouse.x());
    QVERIFY(hint->calloutTip().y() >= mouse.y() && hint->calloutTip().y() <= mouse.y() + 3);
    QVERIFY(hint->geometry().right() > mouse.x() && hint->geometry().left() < mouse.x());
    // Two lines, one above the other.
    const int line = QFontMetrics(hint->font()).lineSpacing();
    QVERIFY(hint->textRect().height() >= 2 * line);
    QVERIFY(hint->textRect().height() < 3 * line);
    // The window's shape: the rounded body and the pointer, not the square around them.
    const QRegion shape = hint->mask();
    const QPoint tip = hint->mapFromGlobal(hint->calloutTip());
    QVERIFY(shape.contains(tip + QPoint(-1, 2)));
    QVERIFY(shape.contains(hint->textRect().center()));
    QVERIFY(!shape.contains(QPoint(0, 0)));
    QVERIFY(!shape.contains(QPoint(1, hint->height() - 1)));
    QVERIFY(!shape.contains(QPoint(hint->width() - 2, 1)));
    // Dark text on a light background inside a soft border.
    const QImage image = hint->grab().toImage();
    const QRect text = hint->textRect();
    int dark = 0;
    for (int y = text.top(); y <= text.bottom(); ++y)
        for (int x = text.left(); x <= text.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    QVERIFY(dark > 20);
    QVERIFY(qGray(image.pixel(text.left() - 4, text.center().y())) > 200);
    const int border = qGray(image.pixel(0, hint->height() / 2));
    QVERIFY(border < 230 && border > 100);
    // It fades in when it appears.
    QVERIFY(hint->windowOpacity() < 1.0);
    QTRY_COMPARE(hint->windowOpacity(), 1.0);

    // One line is lower than two.
    Hover(fMain->Controls().ToolButton12);
    QCOMPARE(hint->text(), QStringLiteral("Goodyear"));
    QVERIFY(hint->textRect().height() < 2 * line);
}

void TestHints::calloutStaysOnScreen_data() {
    QTest::addColumn<QPointF>("where"); // the mouse as a fraction of the available screen ...
    QTest::addColumn<QPoint>("offset"); // ... and pixels from there
    QTest::addColumn<int>("corner");
    QTest::addColumn<bool>("tall"); // a text taller than the screen
    QTest::newRow("middle") << QPointF(0.5, 0.5) << QPoint() << int(Qt::TopRightCorner) << false;
    QTest::newRow("right edge") << QPointF(1, 0.5) << QPoint(-10, 0) << int(Qt::TopRightCorner) << false;
    QTest::newRow("top edge") << QPointF(0.5, 0) << QPoint(0, 1) << int(Qt::TopRightCorner) << false;
    QTest::newRow("near the left edge")
        << QPointF(0, 0.5) << QPoint(20, 0) << int(Qt::TopLeftCorner) << false;
    QTest::newRow("near the bottom edge")
        << QPointF(0.5, 1) << QPoint(0, -4) << int(Qt::BottomRightCorner) << false;
    QTest::newRow("bottom left") << QPointF(0, 1) << QPoint(20, -4) << int(Qt::BottomLeftCorner) << false;
    QTest::newRow("tall, upper half") << QPointF(0.5, 0.3) << QPoint() << int(Qt::TopRightCorner) << true;
    QTest::newRow("tall, lower half") << QPointF(0.5, 0.7) << QPoint() << int(Qt::BottomRightCorner) << true;
}

void TestHints::calloutStaysOnScreen() {
    QFETCH(QPointF, where);
    QFETCH(QPoint, offset);
    QFETCH(int, corner);
    QFETCH(bool, tall);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint mouse = QPoint(screen.left() + qRound(where.x() * (screen.width() - 1)),
                                screen.top() + qRound(where.y() * (screen.height() - 1))) +
                         offset;
    THintWindow hint;
    QString text =
        QStringLiteral("Диаметр диска=!в дюймах").replace(QLatin1String("=!"), QLatin1String("\n"));
    if (tall)
        text = QStringList(400, QStringLiteral("Строка описания")).join(QLatin1Char('\n'));
    hint.ShowHint(text, mouse);
    QCOMPARE(int(hint.calloutCorner()), corner);
    QVERIFY(screen.contains(hint.geometry()));
    // Never over the pointer, where it would be hidden at once.
    QVERIFY(!hint.geometry().contains(mouse));
    QCOMPARE(hint.calloutTip().x(), mouse.x());
    QVERIFY(qAbs(hint.calloutTip().y() - mouse.y()) <= 3);
    const QPoint tip = hint.mapFromGlobal(hint.calloutTip());
    const int inward =
        hint.calloutCorner() == Qt::TopLeftCorner || hint.calloutCorner() == Qt::TopRightCorner ? 2 : -3;
    const int side =
        hint.calloutCorner() == Qt::TopLeftCorner || hint.calloutCorner() == Qt::BottomLeftCorner ? 1 : -1;
    QVERIFY(hint.mask().contains(tip + QPoint(side, inward)));
}

void TestHints::hintHidesLikeAToolTip_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("mouse leaves") << int(QEvent::Leave);
    QTest::newRow("click") << int(QEvent::MouseButtonPress);
    QTest::newRow("key") << int(QEvent::KeyPress);
    QTest::newRow("wheel") << int(QEvent::Wheel);
    QTest::newRow("control hidden") << int(QEvent::Hide);
    QTest::newRow("nothing to show elsewhere") << int(QEvent::ToolTip);
}

void TestHints::hintHidesLikeAToolTip() {
    QFETCH(int, how);
    QWidget* control = fMain->Controls().ToolButton15;
    Hover(control);
    QCOMPARE(Shown(), QStringLiteral("ToolButton15"));
    switch (how) {
    case QEvent::Leave: {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(control, &leave);
        break;
    }
    case QEvent::MouseButtonPress:
        QTest::mousePress(fMain->Controls().Panel16, Qt::LeftButton);
        break;
    case QEvent::KeyPress:
        QTest::keyClick(fMain, Qt::Key_A);
        break;
    case QEvent::Wheel: {
        const QPoint at = fMain->Controls().cxGrid2->viewport()->rect().center();
        QWheelEvent wheel(at, fMain->Controls().cxGrid2->viewport()->mapToGlobal(at), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(fMain->Controls().cxGrid2->viewport(), &wheel);
        break;
    }
    case QEvent::Hide:
        control->hide();
        break;
    case QEvent::ToolTip:
        Hover(fMain->Controls().Panel16);
        break;
    }
    QCOMPARE(Shown(), QString());
    control->show();
    // And the next rest of the mouse shows it again.
    Hover(control);
    QCOMPARE(Shown(), QStringLiteral("ToolButton15"));
}

void TestHints::sameHintStaysWhereItIs() {
    THintWindow* hint = Hint();
    Hover(fMain->Controls().ToolButton17, QPoint(10, 10));
    const QRect first = hint->geometry();
    Hover(fMain->Controls().ToolButton17, QPoint(30, 40)); // the same text over the same control
    QCOMPARE(hint->geometry(), first);
    const QPoint mouse = Hover(fMain->Controls().ToolButton18, QPoint(30, 40));
    QCOMPARE(Shown(), QStringLiteral("ToolButton18"));
    QCOMPARE(hint->calloutTip().x(), mouse.x());
}

int main(int argc, char** argv) {
    return TestSupport::RunWindowTest<TestHints>(argc, argv, ReadOnlyPlace::EnterPrivateMountNamespace);
}

#include "tst_hints.moc"
