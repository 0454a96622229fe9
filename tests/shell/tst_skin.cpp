#include "common/uGlobal.h"
#include "widgets/FormStyles.h"

#include <QApplication>
#include <QtTest>

// The skin is part of the program: a catalogue folder copied without skins/ keeps its look.
class TestSkin final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    static QByteArray shippedSkin() {
        QFile f(QStringLiteral(KALVERO_SOURCE_DIR "/skins/") + QLatin1String(kSkinName) +
                QStringLiteral(".qss"));
        return f.open(QIODevice::ReadOnly | QIODevice::Text) ? f.readAll() : QByteArray();
    }

private slots:
    void builtInSkinWithoutSkinsFolder() {
        SetProgramDir(m_dir.path() + QLatin1Char('/'));
        qApp->setStyleSheet(QString());
        QVERIFY(ApplySkin(QLatin1String(kSkinName)));
        QVERIFY(!shippedSkin().isEmpty());
        QCOMPARE(qApp->styleSheet(), QString::fromUtf8(shippedSkin()));
    }

    void fileBesideTheProgramOverrides() {
        SetProgramDir(m_dir.path() + QLatin1Char('/'));
        QFile f(m_dir.filePath(QStringLiteral("skins/")) + QLatin1String(kSkinName) + QStringLiteral(".qss"));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("skins"))));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("QPushButton { color: red; }");
        f.close();
        QVERIFY(ApplySkin(QLatin1String(kSkinName)));
        QCOMPARE(qApp->styleSheet(), QStringLiteral("QPushButton { color: red; }"));
    }

    void unknownSkinLeavesQtsLook() {
        qApp->setStyleSheet(QString());
        QVERIFY(!ApplySkin(QStringLiteral("No Such Skin")));
        QVERIFY(qApp->styleSheet().isEmpty());
    }
};

QTEST_MAIN(TestSkin)
#include "tst_skin.moc"
