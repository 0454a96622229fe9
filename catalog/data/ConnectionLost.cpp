/*
 * Decides what a failed statement means from whether the database is on a server, whether the
 * connection still answers, and the engine's message. It also builds the message shown for a
 * damaged catalogue file. Both text checks match known engine phrases by pattern, ignoring case.
 */
#include "ConnectionLost.h"

#include <QDir>
#include <QRegularExpression>

bool SaysFileIsDamaged(const QString& engineMessage) {
    // Firebird's texts for pages that are not what they should be, a header that is no database's, and
    // a read that failed under the engine.
    static const QRegularExpression damaged(
        QStringLiteral("corrupt|wrong page type|checksum|consistency check|not a valid database|"
                       "unsupported on-disk structure|"
                       "page \\d+ is of wrong type|I/O error during \"(read|lseek)\""),
        QRegularExpression::CaseInsensitiveOption);
    return damaged.match(engineMessage).hasMatch();
}

QueryFailure ClassifyQueryFailure(bool serverConnection, bool connectionAnswers, const QString& message) {
    // On a server only the connection's answer counts: one that still answers means the statement
    // itself failed. In-process, a connection that no longer answers is always a damaged file, and
    // so is one that answers but whose message matches a damage phrase.
    if (serverConnection)
        return connectionAnswers ? QueryFailure::Statement : QueryFailure::ConnectionLost;
    return !connectionAnswers || SaysFileIsDamaged(message) ? QueryFailure::DamagedFile
                                                            : QueryFailure::Statement;
}

QString DamagedFileText(const QString& file, const QString& engineMessage) {
    return QStringLiteral("Файл каталога повреждён или не читается: %1\n\n%2")
        .arg(QDir::toNativeSeparators(file), engineMessage.trimmed());
}

// The pattern is compiled once per process. A message that merely contains one of these phrases
// anywhere counts as unreachable.
bool SaysServerUnreachable(const QString& engineMessage) {
    static const QRegularExpression unreachable(
        QStringLiteral("Unable to complete network request|Connection refused|connection shutdown|"
                       "Error (reading|writing) data (from|to) the connection|connection lost|"
                       "Connection reset|Broken pipe|Network is unreachable|No route to host|"
                       "Failed to establish a connection"),
        QRegularExpression::CaseInsensitiveOption);
    return unreachable.match(engineMessage).hasMatch();
}
