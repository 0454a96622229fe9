#pragma once

#include <QString>
#include <exception>

// An error that the user sees in the standard error box; the action that raised it ends there.
class ECatalogError : public std::exception {
public:
    explicit ECatalogError(QString message, QString details = QString())
        : m_message(std::move(message)), m_details(std::move(details)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    // Technical text for whoever looks further (the engine's own message); shown apart from the message.
    const QString& details() const { return m_details; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QString m_details;
    QByteArray m_utf8;
};

// The silent abort: ends the current action without a message (the user has been told already).
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] void Abort();
