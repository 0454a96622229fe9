#include "KalveroApplication.h"

#include "common/Errors.h"
#include "common/uGlobal.h"

#include <QAbstractButton>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

namespace {
std::function<void(const QString&)> g_errorBoxHook;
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

void TKalveroApplication::ShowErrorBox(const QString& message) {
    if (g_errorBoxHook) {
        g_errorBoxHook(message);
        return;
    }
    // In the program's own language: its caption, not the executable's name, and "Ок" rather than Qt's
    // untranslated "OK".
    QMessageBox box(QMessageBox::Critical, MainCaption(), message, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("Ок"));
    box.exec();
}

void TKalveroApplication::ShowCurrentException() {
    try {
        throw;
    } catch (const EAbort&) {
        // silent by definition
    } catch (const ECatalogError& e) {
        ShowErrorBox(e.message());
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
