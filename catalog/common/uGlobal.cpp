/*
 * Holds the program folder and the start flag, along with small helpers. These check e-mail
 * characters and shape, cap text length, halve widths with even rounding, and take the main
 * caption from the current dealer.
 */
#include "uGlobal.h"

#include "Dealer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ProgramDir;
bool AppStarted = false;

namespace {

// Native separators become "/" and exactly one slash is appended, so "C:\x" gives "C:/x/".
QString withTrailingSlash(const QString& dir) {
    QString result = QDir::fromNativeSeparators(dir);
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}

} // namespace

void SetProgramDir(const QString& dir) {
    ProgramDir = withTrailingSlash(dir);
}

void InitGlobals() {
    // The environment variable wins over the executable's folder. The current folder is used only
    // when no QCoreApplication exists yet.
    const QByteArray overridden = qgetenv("KALVERO_PROGRAM_DIR");
    if (!overridden.isEmpty())
        SetProgramDir(QString::fromLocal8Bit(overridden));
    else if (QCoreApplication::instance())
        SetProgramDir(QCoreApplication::applicationDirPath());
    else
        SetProgramDir(QDir::currentPath());
    AppStarted = false;
}

// Only ASCII letters, digits, "-", "." and "_" pass. An empty text passes.
bool IsValidEmailChars(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
                        u == u'-' || u == u'.' || u == u'_';
        if (!ok)
            return false;
    }
    return true;
}

bool IsValidEmail(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    if (at < 0)
        return false;
    const QString local = text.left(at);
    const QString domain = text.mid(at + 1);
    if (local.isEmpty())
        return false;
    if (domain.size() < 5)
        return false;
    const qsizetype dot = domain.indexOf(QLatin1Char('.')); // 0-based; the rule counts from 1
    if (dot < 0)
        return false;
    if (dot + 1 > domain.size() - 2) // fewer than two characters follow the first full stop
        return false;
    return IsValidEmailChars(local) && IsValidEmailChars(domain);
}

QString WideRoundTrip(const QString& text) {
    // The legacy buffer held 255 UTF-16 units and a terminating zero; a longer text failed as a whole.
    if (text.size() > 255)
        return QString();
    // The text is cut at the first NUL.
    const qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

int HalfRoundedToEven(int difference) {
    // Division truncates toward zero, and an odd half is moved one step away from zero. So 5 gives
    // 2, 7 gives 4, -5 gives -2 and -7 gives -4.
    int half = difference / 2;
    if (difference % 2 != 0 && half % 2 != 0)
        half += difference > 0 ? 1 : -1;
    return half;
}

QString MainCaption() {
    return Dealer::Title();
}
