/*
 * Reads and rewrites an INI file as raw byte lines. Each line keeps its own ending, so a write can
 * reassemble untouched lines byte for byte. Each line is decoded separately with m_encoding before
 * section and key names are compared without regard to case. Every public call reads the whole
 * file afresh. A lookup stops at the first header after the first matching section, so a repeated
 * section is never consulted.
 */
#include "IniFile.h"

#include "Errors.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QVector>

namespace {

struct Line {
    QByteArray bytes;  // the line without its ending
    QByteArray ending; // "\r\n", "\n" or "" (last line without a break)
};

// For example, "a\r\nb" gives ("a", CR LF) and ("b", ""). Empty data gives no lines, and a final
// "\n" adds no empty line after it.
QVector<Line> splitLines(const QByteArray& data) {
    QVector<Line> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        const qsizetype lf = data.indexOf('\n', start);
        if (lf < 0) {
            lines.append({data.mid(start), QByteArray()});
            break;
        }
        // The lf > start test keeps an empty line from looking at the byte before its own start.
        const bool crlf = lf > start && data.at(lf - 1) == '\r';
        lines.append({data.mid(start, lf - start - (crlf ? 1 : 0)), crlf ? QByteArrayLiteral("\r\n") : "\n"});
        start = lf + 1;
    }
    return lines;
}

// A fresh decoder per call means no decoding state carries from one line into the next.
QString decode(const QByteArray& bytes, const QByteArray& encoding) {
    QStringDecoder decoder(encoding.constData());
    return decoder(bytes);
}

QByteArray encode(const QString& text, const QByteArray& encoding) {
    QStringEncoder encoder(encoding.constData());
    return encoder(text);
}

// Blanks and tabs, as the profile functions trim them.
QString trimBlanks(const QString& text) {
    // Only blanks and tabs are stripped. QString::trimmed would also remove a stray CR or other
    // whitespace that these comparisons keep.
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// "[name]" gives name; any other line gives a null string.
QString sectionName(const QString& line) {
    const QString t = trimBlanks(line);
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    // A missing "]" takes the rest of the line: "[abc" gives "abc", and "[ x ] y" gives "x".
    return trimBlanks(close < 0 ? t.mid(1) : t.mid(1, close - 1));
}

// Any line starting with "[" counts as a header, even when its name comes out empty.
bool isSection(const QString& line) {
    return trimBlanks(line).startsWith(QLatin1Char('['));
}

// Key and value of a "key=value" line; false for a line without "=".
bool splitEntry(const QString& line, QString& key, QString& value) {
    // The split is at the first "=", so "a=b=c" gives key "a" and value "b=c". A ";k=v" line
    // yields key ";k", which an ordinary key never matches.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    key = trimBlanks(line.left(eq));
    value = trimBlanks(line.mid(eq + 1));
    return true;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The file's bytes; an empty array for a missing file. Throws when it exists but cannot be read.
QByteArray readAll(const QString& fileName) {
    QFile file(fileName);
    // A missing file reads as no lines, so every lookup returns its default.
    if (!file.exists())
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        throw ECatalogError(QStringLiteral("Cannot read %1: %2").arg(fileName, file.errorString()));
    return file.readAll();
}

} // namespace

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
    const QVector<Line> lines = splitLines(readAll(m_fileName));
    bool inSection = false;
    for (const Line& line : lines) {
        const QString text = decode(line.bytes, m_encoding);
        if (isSection(text)) {
            if (inSection)
                break; // only the first section of that name counts
            inSection = sameName(sectionName(text), section);
            continue;
        }
        QString k, v;
        if (inSection && splitEntry(text, k, v) && sameName(k, key))
            return v;
    }
    return defaultValue;
}

// Duplicate keys are listed as often as they occur. Lines starting with ";" are skipped explicitly
// here.
QStringList IniFile::Keys(const QString& section) const {
    QStringList keys;
    bool inSection = false;
    for (const Line& line : splitLines(readAll(m_fileName))) {
        const QString text = decode(line.bytes, m_encoding);
        if (isSection(text)) {
            if (inSection)
                break;
            inSection = sameName(sectionName(text), section);
            continue;
        }
        QString k, v;
        if (inSection && !trimBlanks(text).startsWith(QLatin1Char(';')) && splitEntry(text, k, v))
            keys << k;
    }
    return keys;
}

IniFile::NotText IniFile::FirstLineNotText() const {
    int number = 0;
    for (const Line& line : splitLines(readAll(m_fileName))) {
        ++number;
        // A stateless decoder per line pins an error to the line that holds the bad bytes. Lines
        // are numbered from 1.
        QStringDecoder decoder(m_encoding.constData(), QStringConverter::Flag::Stateless);
        const QString text = decoder.decode(line.bytes);
        if (decoder.hasError())
            return {number, false, QChar()};
        // This flags C0 controls other than tab and CR, and also DEL. A CR can remain inside a
        // line because only a CR directly before the "\n" is split off.
        for (const QChar c : text)
            if ((c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\r')) ||
                c.unicode() == 0x7f)
                return {number, true, c};
    }
    return {};
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    QVector<Line> lines = splitLines(readAll(m_fileName));
    // An empty file, or one whose first line has no break, gets CR LF for every new line.
    const QByteArray newline =
        lines.isEmpty() || lines.first().ending.isEmpty() ? QByteArrayLiteral("\r\n") : lines.first().ending;
    const QByteArray entry = encode(key, m_encoding) + '=' + encode(value, m_encoding);

    qsizetype sectionLine = -1;
    qsizetype lastEntry = -1; // last non-blank line of the section
    qsizetype keyLine = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString text = decode(lines[i].bytes, m_encoding);
        if (isSection(text)) {
            if (sectionLine >= 0)
                break;
            if (sameName(sectionName(text), section))
                sectionLine = lastEntry = i;
            continue;
        }
        if (sectionLine < 0)
            continue;
        // Blank lines are skipped here, so a new key lands before the blank lines that separate
        // sections. For example, "[a]", "x=1", "", "[b]" puts the entry at index 2, ahead of the
        // blank line.
        if (!trimBlanks(text).isEmpty())
            lastEntry = i;
        QString k, v;
        if (splitEntry(text, k, v) && sameName(k, key)) {
            keyLine = i;
            break;
        }
    }

    if (keyLine >= 0) {
        // Only the bytes are replaced; the line keeps its original ending.
        lines[keyLine].bytes = entry;
    } else {
        // The line before the insertion point needs a break of its own; it gains one, its bytes stay.
        auto ensureBreak = [&](qsizetype i) {
            if (i >= 0 && lines[i].ending.isEmpty())
                lines[i].ending = newline;
        };
        if (sectionLine >= 0) {
            ensureBreak(lastEntry);
            lines.insert(lastEntry + 1, {entry, newline});
        } else {
            // The last line gets a break first so the new header does not join it.
            ensureBreak(lines.size() - 1);
            lines.append({QByteArray("[") + encode(section, m_encoding) + ']', newline});
            lines.append({entry, newline});
        }
    }

    QByteArray data;
    for (const Line& line : lines)
        data += line.bytes + line.ending;

    // QSaveFile refuses a read-only file; in a read-only folder it writes the file in place, as Windows does.
    QSaveFile file(m_fileName);
    file.setDirectWriteFallback(true);
    // Each of open, a complete write and commit must succeed, otherwise the file's previous
    // contents are meant to stay in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw ECatalogError(QStringLiteral("Cannot write %1: %2").arg(m_fileName, file.errorString()));
}
