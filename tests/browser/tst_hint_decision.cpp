/*
 * Checks DecideHint, which picks a control's hint from its kind, name, proposed text, description
 * overflow height and a hints.ini read through IniFile. Each row of decide_data writes the file or
 * leaves it absent, calls DecideHint once, then compares the text, whether it may show, the key
 * used and the file's bytes afterwards. The file sits in a temporary folder and cleanup deletes
 * it, so each row starts from its own content only. A separate case makes the file read-only and
 * expects the key as text on every try.
 */
#include "../common/ReadOnlyPlace.h"
#include "TestSupport.h"
#include "common/IniFile.h"
#include "widgets/HintDecision.h"

#include <QTemporaryDir>
#include <QtTest>

// Lets HintControlKind serve as a QTest column type and in QFETCH.
Q_DECLARE_METATYPE(HintControlKind)

namespace {

using TestSupport::ReadBytes;
using TestSupport::WriteBytes;
} // namespace

class TestHintDecision final : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("hints.ini")); }

private slots:
    // Deleting the file keeps a row with a null file from seeing what an earlier row wrote, which
    // the existence check in decide depends on.
    void cleanup() { QFile::remove(path()); }

    void decide_data() {
        QTest::addColumn<QByteArray>("file"); // null: no file
        QTest::addColumn<HintControlKind>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<int>("overflowHeight");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("canShow");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("fileAfter"); // null: unchanged
        using K = HintControlKind;
        // Entries end in CRLF, and an added key is expected appended as "key=key\r\n" at the end
        // of [main].
        const QByteArray hints("[main]\r\nToolButton21=Order=!now\r\nsComboBox1=*\r\nsEdit1=\r\n"
                               "cxGrid1TableView1=Sizes\r\n");
        QTest::newRow("=! gives two lines")
            << hints << K::Other << "ToolButton21"
            << "" << 0 << "Order\nnow" << true << "ToolButton21" << QByteArray();
        QTest::newRow("* gives no hint") << hints << K::Other << "sComboBox1"
                                         << "" << 0 << "" << false << "sComboBox1" << QByteArray();
        QTest::newRow("missing key shows and writes the key")
            << hints << K::Other << "sButton2"
            << "" << 0 << "sButton2" << true << "sButton2" << hints + "sButton2=sButton2\r\n";
        QTest::newRow("missing file is created")
            << QByteArray() << K::Other << "sButton2"
            << "" << 0 << "sButton2" << true << "sButton2" << QByteArray("[main]\r\nsButton2=sButton2\r\n");
        QTest::newRow("empty value overwritten with the key")
            << hints << K::Other << "sEdit1"
            << "" << 0 << "sEdit1" << true << "sEdit1"
            << QByteArray("[main]\r\nToolButton21=Order=!now\r\nsComboBox1=*\r\nsEdit1=sEdit1\r\n"
                          "cxGrid1TableView1=Sizes\r\n");
        // A non-empty proposal for an ordinary control is the text as it is; the empty key and the
        // null file mean no file may appear.
        QTest::newRow("own hint text kept, file not read")
            << QByteArray() << K::Other << "sButton2"
            << "Own text" << 0 << "Own text" << true << "" << QByteArray();
        QTest::newRow("data area keyed by the view name")
            << hints << K::GridDataArea << "cxGrid1TableView1"
            << "hint" << 0 << "Sizes" << true << "cxGrid1TableView1" << QByteArray();
        // A non-zero overflow height over a grid's data area shows the description passed to
        // DecideHint, here with no file at all and none created.
        QTest::newRow("overflowing description over any grid")
            << QByteArray() << K::GridDataArea << "grPictDBTableView1"
            << "hint" << 120 << "Long description" << true << "grPictDBTableView1" << QByteArray();
        // The proposal stays as text, but canShow is false.
        QTest::newRow("scroll bar") << hints << K::GridScrollBar << ""
                                    << "hint" << 0 << "hint" << false << "" << QByteArray();
        QTest::newRow("text editor in a grid") << hints << K::GridTextEditor << ""
                                               << "" << 120 << "" << false << "" << QByteArray();
        QTest::newRow("control without a name keeps the proposal")
            << hints << K::Other << ""
            << "hint" << 0 << "hint" << true << "" << QByteArray();
    }
    void decide() {
        QFETCH(QByteArray, file);
        QFETCH(HintControlKind, kind);
        QFETCH(QString, name);
        QFETCH(QString, proposed);
        QFETCH(int, overflowHeight);
        QFETCH(QString, text);
        QFETCH(bool, canShow);
        QFETCH(QString, key);
        QFETCH(QByteArray, fileAfter);
        if (!file.isNull())
            WriteBytes(path(), file);
        IniFile ini(path());
        const HintDecision d =
            DecideHint({kind, name}, proposed, overflowHeight, QStringLiteral("Long description"), ini);
        QCOMPARE(d.text, text);
        QCOMPARE(d.canShow, canShow);
        QCOMPARE(d.hintKey, key);
        // A file must exist only if the row wrote one or expects one written; for "missing file is
        // created" file is null but fileAfter is not.
        QCOMPARE(QFile::exists(path()), !file.isNull() || !fileAfter.isNull());
        if (QFile::exists(path()))
            QCOMPARE(ReadBytes(path()), fileAfter.isNull() ? file : fileAfter);
    }

    void readOnlyFileShowsTheKeyEveryTime() {
        const QByteArray content("[main]\r\nsLabel1=Logo\r\n");
        WriteBytes(path(), content);
        // Make can fail where permissions are not enforced, so the case is skipped rather than
        // failed.
        if (!ReadOnlyPlace::Make(path()))
            QSKIP("cannot make a read-only file here");
        IniFile ini(path());
        // Two rounds show the failed write leaves nothing behind: the key is shown again and
        // hintKey is empty both times.
        for (int i = 0; i < 2; ++i) {
            const HintDecision d = DecideHint({HintControlKind::Other, QStringLiteral("sButton2")}, QString(),
                                              0, QString(), ini);
            QCOMPARE(d.text, QStringLiteral("sButton2"));
            QVERIFY(d.canShow);
            QVERIFY(d.hintKey.isEmpty()); // cleared by the swallowed write error
        }
        // Existing entries are still read from the read-only file.
        QCOMPARE(DecideHint({HintControlKind::Other, QStringLiteral("sLabel1")}, QString(), 0, QString(), ini)
                     .text,
                 QStringLiteral("Logo"));
        ReadOnlyPlace::Undo(path());
        // With write access back, identical bytes prove that no write got through.
        QCOMPARE(ReadBytes(path()), content);
    }
};

int main(int argc, char** argv) {
    ReadOnlyPlace::EnterPrivateMountNamespace();
    QCoreApplication app(argc, argv);
    TestHintDecision test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_hint_decision.moc"
