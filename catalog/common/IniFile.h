#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A Windows initialisation file (hints.ini) read and written the way the Windows profile functions do it:
// Windows-1251 bytes on disk; "[section]" lines and "key=value" lines; section and key names matched without
// regard to case; the value is everything after the first "=", blanks and tabs trimmed; the first matching
// section and key win. Every call reads (and a write rewrites) the file itself; nothing is cached.
//
// Hand-written because QSettings has other semantics: it treats "\", ";" and quotes specially, sorts and
// rewrites the whole file, encodes non-ASCII names and caches.
class IniFile final {
public:
    // encoding: the bytes on disk; Windows-1251 for the hints file, UTF-8 for the program's own settings.
    explicit IniFile(QString fileName, QByteArray encoding = QByteArrayLiteral("windows-1251"))
        : m_fileName(std::move(fileName)), m_encoding(std::move(encoding)) {}

    const QString& fileName() const { return m_fileName; }

    // The value of key in section, or defaultValue when the file, the section or the key is missing.
    // Throws ECatalogError when the file exists but cannot be read.
    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue = QString()) const;

    // The key names of the first section of that name, in file order (an empty list when it is missing).
    // Throws ECatalogError when the file exists but cannot be read.
    QStringList Keys(const QString& section) const;

    // Where the file stops being text in its encoding: the first line (from 1) whose bytes do not decode or
    // that holds a control character other than tab and CR (a NUL, typically). line 0: the file is text, or
    // missing. The reading calls above would take such bytes for other characters without a word.
    // Throws ECatalogError when the file exists but cannot be read.
    struct NotText {
        int line = 0;
        bool decodes = true; // false: bytes the encoding has no character for
        QChar control;       // otherwise: the control character found
    };
    NotText FirstLineNotText() const;

    // Sets key in section to value. The key's line is replaced where it stands (the first one, when the key
    // occurs twice); a missing key is added after the section's last entry, a missing section at the end of
    // the file, a missing file is created. Every other line keeps its bytes. New lines end like the file's
    // first line (CR LF in a new file). Characters Windows-1251 lacks are written as "?".
    // Throws ECatalogError when the file cannot be written (read-only file or folder, full disc, ...).
    void WriteString(const QString& section, const QString& key, const QString& value);

private:
    QString m_fileName;
    QByteArray m_encoding;
};
