#pragma once

#include <QApplication>
#include <QString>
#include <functional>

inline QString ConnectionLostText() {
    return QStringLiteral("Связь с сервером базы данных потеряна. Программа будет закрыта");
}

// The one place where errors raised in event handlers end: ECatalogError and other exceptions end the handler
// and show the standard error box with their message; EAbort ends it silently; the program goes on.
class TKalveroApplication final : public QApplication {
    Q_OBJECT
public:
    TKalveroApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the standard error box for an exception in flight (call inside a catch block).
    static void ShowCurrentException();
    // Runs fn with the same handling as an event handler (for code outside the event loop, such as creation).
    static void RunHandler(const std::function<void()>& fn);

    // Tests replace the box: the hook receives the message instead of a modal box being shown.
    static void SetErrorBoxHook(std::function<void(const QString&)> hook);
    // details, when given, go to stderr and into the box's details part.
    static void ShowErrorBox(const QString& message, const QString& details = QString());

    // A lost database connection (EConnectionLost) is told once with ConnectionLostText(), in a box or to the
    // hook; then the end action (set by the start sequence) ends the program. Later losses stay silent.
    static void SetConnectionLostHook(std::function<void(const QString&)> hook);
    static void SetConnectionLostEnd(std::function<void()> end);
    static bool ConnectionLostTold();
};
