// Paste into the order form's multi-line fields under a real X server: an empty clipboard, a clipboard whose
// owner has exited, and plain text, by Ctrl+V and by a middle click.
#include "order/Basket.h"
#include "order/SafePasteTextEdit.h"
#include "order/uZakaz.h"
#include "widgets/KalveroApplication.h"

#include <QClipboard>
#include <QPlainTextEdit>
#include <QProcess>
#include <QtTest>
#include <iostream>
#include <string>

namespace {

// The clipboard owner of the "owner exited" case: takes both selections, says so, and ends when told.
int OwnClipboard(int argc, char** argv) {
    // Runs as a separate process: it takes both the clipboard and the selection, processes events
    // so it holds ownership, then prints "owned" and blocks on stdin. When the parent closes its
    // write channel, getline returns and the process exits, leaving both selections without a
    // living owner.
    QApplication app(argc, argv);
    QGuiApplication::clipboard()->setText(QStringLiteral("от ушедшей программы"), QClipboard::Clipboard);
    QGuiApplication::clipboard()->setText(QStringLiteral("от ушедшей программы"), QClipboard::Selection);
    QCoreApplication::processEvents();
    std::cout << "owned" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    return 0;
}

} // namespace

class TestSafePaste final : public QObject {
    Q_OBJECT

    static void PrepareClipboard(const QString& state) {
        // Sets up one of three clipboard states: cleared, owned by a process that has exited, or
        // holding plain text.
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (state == QLatin1String("empty")) {
            clipboard->clear(QClipboard::Clipboard);
            clipboard->clear(QClipboard::Selection);
        } else if (state == QLatin1String("owner exited")) {
            QProcess owner;
            owner.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--own-clipboard")});
            QVERIFY(owner.waitForStarted());
            // Waiting for "owned" makes sure the child holds the clipboard before it is told to
            // quit.
            QVERIFY(owner.waitForReadyRead(20000));
            QCOMPARE(owner.readLine().trimmed(), QByteArray("owned"));
            owner.closeWriteChannel();
            QVERIFY(owner.waitForFinished(20000));
        } else {
            clipboard->setText(QStringLiteral("315/80R22.5 — 4 шт."), QClipboard::Clipboard);
            clipboard->setText(QStringLiteral("315/80R22.5 — 4 шт."), QClipboard::Selection);
        }
    }

private slots:
    void pasteNeverFailsTheForm_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("pasted");
        // Two fields, two paste ways and three clipboard states give twelve rows; only plain text
        // is expected to add anything.
        for (const char* field : {"sMemo1", "memoAlt"})
            for (const char* way : {"ctrl+v", "middle click"}) {
                QTest::addRow("%s, empty, %s", field, way) << field << "empty" << way << "";
                QTest::addRow("%s, owner exited, %s", field, way) << field << "owner exited" << way << "";
                QTest::addRow("%s, plain text, %s", field, way)
                    << field << "plain text" << way << "315/80R22.5 — 4 шт.";
            }
    }
    void pasteNeverFailsTheForm() {
        QFETCH(QString, field);
        QFETCH(QString, clipboard);
        QFETCH(QString, way);
        QFETCH(QString, pasted);
        TBasket basket;
        TfZakaz form(basket, nullptr);
        if (field == QLatin1String("memoAlt")) {
            // memoAlt sits in the fallback view, which shows the order text, so that text is set
            // before the view is opened.
            OrderText = QStringLiteral("Заказ");
            form.ShowFallbackView();
        }
        auto* edit = form.findChild<QPlainTextEdit*>(field);
        // The field must be a SafePasteTextEdit.
        QVERIFY(qobject_cast<SafePasteTextEdit*>(edit));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        edit->setFocus();
        edit->setPlainText(QStringLiteral("Текст "));
        // With the cursor at the end, any pasted text is appended, so the result can be compared
        // as before plus pasted.
        edit->moveCursor(QTextCursor::End);
        PrepareClipboard(clipboard);
        // A failed QVERIFY in PrepareClipboard returns only from that helper, so the test stops
        // here itself.
        if (QTest::currentTestFailed())
            return;
        const QString before = edit->toPlainText();
        if (way == QLatin1String("ctrl+v"))
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        else
            QTest::mouseClick(edit->viewport(), Qt::MiddleButton, {},
                              QPoint(edit->viewport()->width() - 5, 5));
        // Lets any pending paste work finish before the comparison.
        QCoreApplication::processEvents();
        QCOMPARE(edit->toPlainText(), before + pasted);
    }
};

int main(int argc, char** argv) {
    // The same binary is run again as the clipboard owner when started with this argument.
    if (argc > 1 && qstrcmp(argv[1], "--own-clipboard") == 0)
        return OwnClipboard(argc, argv);
    TKalveroApplication app(argc, argv);
    TestSafePaste test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_safe_paste.moc"
