#include "KalveroApplication.h"

#include "common/Errors.h"
#include "common/uGlobal.h"
#include "data/ConnectionLost.h"

#include <QAbstractButton>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

namespace {
std::function<void(const QString&)> g_errorBoxHook;
std::function<void(const QString&)> g_connectionLostHook;
std::function<void()> g_connectionLostEnd;
bool g_connectionLostTold = false;

void ReportConnectionLost(bool toldAlready) {
    // Every later action fails the same way while the program closes; one message is enough.
    if (g_connectionLostTold)
        return;
    g_connectionLostTold = true;
    if (toldAlready) {
        // the user has just chosen to close rather than wait
    } else if (g_connectionLostHook) {
        g_connectionLostHook(ConnectionLostText());
    } else {
        QMessageBox box(QMessageBox::Warning, MainCaption(), ConnectionLostText(), QMessageBox::Ok,
                        QApplication::activeWindow());
        box.button(QMessageBox::Ok)->setText(QStringLiteral("Ок"));
        box.exec();
    }
    // The handler that met the loss ends first.
    if (g_connectionLostEnd)
        QTimer::singleShot(0, qApp, g_connectionLostEnd);
}
} // namespace

void TKalveroApplication::SetConnectionLostHook(std::function<void(const QString&)> hook) {
    g_connectionLostHook = std::move(hook);
}

void TKalveroApplication::SetConnectionLostEnd(std::function<void()> end) {
    g_connectionLostEnd = std::move(end);
}

bool TKalveroApplication::ConnectionLostTold() {
    return g_connectionLostTold;
}

TKalveroApplication::TKalveroApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Qt's own texts (standard buttons, the edit fields' context menu) in the program's language; without
    // the translation installed they stay English.
    auto* qtTexts = new QTranslator(this);
    if (qtTexts->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qtTexts);
}

void TKalveroApplication::SetErrorBoxHook(std::function<void(const QString&)> hook) {
    g_errorBoxHook = std::move(hook);
}

void TKalveroApplication::ShowErrorBox(const QString& message, const QString& details) {
    // The technical text also reaches whoever started the program from a terminal or reads the session log.
    if (!details.isEmpty())
        std::fprintf(stderr, "KalveroCatalog: %s\n", qUtf8Printable(details));
    if (g_errorBoxHook) {
        g_errorBoxHook(message);
        return;
    }
    // In the program's own language: its caption, not the executable's name, and "Ок" rather than Qt's
    // untranslated "OK".
    QMessageBox box(QMessageBox::Critical, MainCaption(), message, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("Ок"));
    if (!details.isEmpty())
        box.setDetailedText(details);
    box.exec();
}

void TKalveroApplication::ShowCurrentException() {
    try {
        throw;
    } catch (const EAbort&) {
        // silent by definition
    } catch (const EConnectionLost& e) {
        ReportConnectionLost(e.told());
    } catch (const ECatalogError& e) {
        ShowErrorBox(e.message(), e.details());
    } catch (const std::exception& e) {
        ShowErrorBox(QString::fromUtf8(e.what()));
    }
}

void TKalveroApplication::RunHandler(const std::function<void()>& fn) {
    try {
        fn();
    } catch (...) {
        ShowCurrentException();
    }
}

bool TKalveroApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
        return false;
    }
}
