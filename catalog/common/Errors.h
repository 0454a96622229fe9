#pragma once

#include <QString>
#include <exception>

// An error that the user sees in the standard error box; the action that raised it ends there.
class ECatalogError : public std::exception {
public:
    explicit ECatalogError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The silent abort: ends the current action without a message (the user has been told already).
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] void Abort();
