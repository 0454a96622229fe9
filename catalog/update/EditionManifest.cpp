/*
 * Builds, signs, checks and judges the text manifests that announce a catalogue edition.
 * ManifestBody writes the fields in a fixed order under a version header, and SignedManifest
 * appends a signature line over exactly those bytes. VerifyManifest bounds the size, splits off
 * the last line as the signature, checks it with EditionSigning, and only then hands the body to
 * ParseManifestBody, which holds each field to strict forms and limits. JudgeEdition then compares
 * a verified manifest with the catalogue in use and the program's version.
 */
#include "EditionManifest.h"

#include "EditionSigning.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

namespace {

const QByteArray kHeader = QByteArrayLiteral("kalvero-edition-manifest 1\n");
const QByteArray kSignatureKey = QByteArrayLiteral("signature=");

bool HasControl(const QString& text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    return false;
}

// A whole number written plainly: digits only, no sign, no leading zero, within [low, high].
bool PlainNumber(const QString& text, qint64 low, qint64 high, qint64* value) {
    // At most 18 digits, so toLongLong cannot overflow qint64 (whose largest value has 19 digits);
    // "0" passes the pattern and is then refused by the bound wherever low is 1.
    static const QRegularExpression digits(QStringLiteral("^(0|[1-9][0-9]{0,17})$"));
    if (!digits.match(text).hasMatch())
        return false;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v < low || v > high)
        return false;
    *value = v;
    return true;
}

QVersionNumber PlainVersion(const QString& text) {
    // One to four dot-separated parts of up to six digits each: "1.0" passes, while "1.", "v1" or
    // "1.0-rc" give a null version that the caller turns into an error.
    static const QRegularExpression dotted(QStringLiteral("^[0-9]{1,6}(\\.[0-9]{1,6}){0,3}$"));
    if (!dotted.match(text).hasMatch())
        return {};
    return QVersionNumber::fromString(text);
}

} // namespace

bool IsCatalogueName(const QString& name) {
    // One to 64 characters with a letter or digit first, so a name never starts with a dot or dash
    // and, having no slash, cannot name a path.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,63}$"));
    return pattern.match(name).hasMatch();
}

bool IsPackName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,127}\\.tar\\.(xz|zst)$"));
    // The ".." check also refuses names like "a..tar.xz", which the character pattern alone would
    // let through.
    return pattern.match(name).hasMatch() && !name.contains(QLatin1String(".."));
}

QString LatestManifestName(const QString& catalogue) {
    return catalogue + QStringLiteral(".manifest");
}

QString EditionManifestName(const QString& catalogue, int edition) {
    return QStringLiteral("%1-%2.manifest").arg(catalogue).arg(edition);
}

QString PackName(const QString& catalogue, int edition) {
    return QStringLiteral("%1-%2.tar.xz").arg(catalogue).arg(edition);
}

// Values are written as given, not checked; the same field order and key spelling are what
// ParseManifestBody requires, and the struct carries no unknown keys, so any a manifest had are
// not written back.
QByteArray ManifestBody(const EditionManifest& m) {
    QByteArray body = kHeader;
    auto line = [&](const char* key, const QString& value) {
        body += QByteArray(key) + '=' + value.toUtf8() + '\n';
    };
    line("catalogue", m.catalogue);
    line("edition", QString::number(m.edition));
    line("date", m.date.toString(Qt::ISODate));
    line("title", m.title);
    line("pack", m.pack);
    line("size", QString::number(m.size));
    line("sha256", m.sha256);
    line("unpacked-size", QString::number(m.unpackedSize));
    line("files", QString::number(m.files));
    line("min-program", m.minProgram.toString());
    return body;
}

QByteArray SignedManifest(const EditionManifest& manifest, const QByteArray& secretKey) {
    const QByteArray body = ManifestBody(manifest);
    // A secret key of the wrong size makes Sign return empty, giving an empty "signature=" line
    // that VerifyManifest refuses.
    return body + kSignatureKey + EditionSigning::Sign(body, secretKey).toBase64() + '\n';
}

// problem must not be null: every failure writes to it and success clears it. On failure the
// returned manifest is empty, not partly filled.
EditionManifest ParseManifestBody(const QByteArray& body, QString* problem) {
    EditionManifest m;
    auto fail = [&](const QString& why) {
        *problem = why;
        return EditionManifest{};
    };
    if (!body.startsWith(kHeader))
        return fail(QStringLiteral("это не описание выпуска каталога"));
    // Stateless decoding with hasError checked: any invalid UTF-8 sequence rejects the whole body
    // rather than being replaced.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body.mid(kHeader.size()));
    if (utf8.hasError())
        return fail(QStringLiteral("описание выпуска не в кодировке UTF-8"));
    if (!text.endsWith(QLatin1Char('\n')))
        return fail(QStringLiteral("описание выпуска оборвано"));
    QSet<QString> seen;
    // The final LF is dropped before splitting, so a blank line anywhere, including a doubled LF
    // at the end, arrives as an empty line whose eq is -1 and fails below.
    for (const QString& line : text.chopped(1).split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = line.left(eq);
        // Only the first "=" splits the line, so a value such as a title may itself contain "=".
        const QString value = line.mid(eq + 1);
        static const QRegularExpression keyName(QStringLiteral("^[a-z0-9][a-z0-9-]{0,31}$"));
        // Keys this function does not know still have to match this shape, and they count toward
        // the duplicate check, but their values are otherwise ignored.
        if (eq <= 0 || !keyName.match(key).hasMatch() || HasControl(value))
            return fail(QStringLiteral("строка описания выпуска не разобрана: %1").arg(line.left(60)));
        if (seen.contains(key))
            return fail(QStringLiteral("в описании выпуска дважды %1").arg(key));
        seen.insert(key);
        qint64 n = 0;
        if (key == QLatin1String("catalogue")) {
            if (!IsCatalogueName(value))
                return fail(QStringLiteral("недопустимое имя каталога: %1").arg(value.left(60)));
            m.catalogue = value;
        } else if (key == QLatin1String("edition")) {
            if (!PlainNumber(value, 1, 999999999, &n))
                return fail(QStringLiteral("недопустимый номер выпуска: %1").arg(value.left(20)));
            m.edition = int(n);
        } else if (key == QLatin1String("date")) {
            m.date = QDate::fromString(value, Qt::ISODate);
            // The length check holds the text to the ten characters of YYYY-MM-DD, such as
            // "2026-12-13".
            if (!m.date.isValid() || value.size() != 10)
                return fail(QStringLiteral("недопустимая дата выпуска: %1").arg(value.left(20)));
        } else if (key == QLatin1String("title")) {
            if (value.size() > EditionLimits::kTitleChars)
                return fail(QStringLiteral("слишком длинное название каталога"));
            m.title = value;
        } else if (key == QLatin1String("pack")) {
            if (!IsPackName(value))
                return fail(QStringLiteral("недопустимое имя архива: %1").arg(value.left(60)));
            m.pack = value;
        } else if (key == QLatin1String("size")) {
            if (!PlainNumber(value, 1, EditionLimits::kPackBytes, &n))
                return fail(QStringLiteral("недопустимый размер архива: %1").arg(value.left(20)));
            m.size = n;
        } else if (key == QLatin1String("sha256")) {
            static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
            if (!hex.match(value).hasMatch())
                return fail(QStringLiteral("недопустимая контрольная сумма SHA-256"));
            m.sha256 = value;
        } else if (key == QLatin1String("unpacked-size")) {
            if (!PlainNumber(value, 1, EditionLimits::kUnpackedBytes, &n))
                return fail(QStringLiteral("недопустимый размер каталога: %1").arg(value.left(20)));
            m.unpackedSize = n;
        } else if (key == QLatin1String("files")) {
            if (!PlainNumber(value, 1, EditionLimits::kFiles, &n))
                return fail(QStringLiteral("недопустимое число файлов: %1").arg(value.left(20)));
            m.files = n;
        } else if (key == QLatin1String("min-program")) {
            m.minProgram = PlainVersion(value);
            if (m.minProgram.isNull())
                return fail(QStringLiteral("недопустимая версия программы: %1").arg(value.left(20)));
        }
    }
    // A required key that appears once with a bad value has already failed above; this loop
    // catches keys that are absent.
    for (const char* required : {"catalogue", "edition", "date", "title", "pack", "size", "sha256",
                                 "unpacked-size", "files", "min-program"})
        if (!seen.contains(QLatin1String(required)))
            return fail(QStringLiteral("в описании выпуска нет %1").arg(QLatin1String(required)));
    problem->clear();
    return m;
}

// Status stays Malformed for an oversized, unsigned or unparsable text; only a signature that does
// not verify gives BadSignature.
ManifestCheck VerifyManifest(const QByteArray& bytes, const QByteArray& publicKey) {
    ManifestCheck check;
    if (bytes.size() > EditionLimits::kManifestBytes) {
        check.problem = QStringLiteral("описание выпуска слишком велико");
        return check;
    }
    // The signature line is the last one; the body is every byte before it.
    const qsizetype at = bytes.startsWith(kSignatureKey) ? 0 : bytes.lastIndexOf('\n' + kSignatureKey) + 1;
    // The only LF after the signature key must be the last byte: the signature line is single and
    // last, and nothing follows it.
    if (at <= 0 || !bytes.endsWith('\n') || bytes.indexOf('\n', at) != bytes.size() - 1) {
        check.problem = QStringLiteral("описание выпуска не подписано");
        return check;
    }
    const QByteArray body = bytes.left(at);
    // Skips "signature=" and drops the closing LF, leaving just the base64 text; strict decoding
    // refuses anything that is not base64.
    const QByteArray signatureText = bytes.mid(at + kSignatureKey.size()).chopped(1);
    const auto decoded =
        QByteArray::fromBase64Encoding(signatureText, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || !EditionSigning::Verify(body, decoded.decoded, publicKey)) {
        check.status = ManifestCheck::Status::BadSignature;
        check.problem = QStringLiteral("подпись выпуска не подтверждена ключом этого каталога");
        return check;
    }
    QString problem;
    // The parse runs only on bytes the key has vouched for.
    check.manifest = ParseManifestBody(body, &problem);
    if (!problem.isEmpty()) {
        check.problem = problem;
        return check;
    }
    check.status = ManifestCheck::Status::Ok;
    return check;
}

bool ProgramOlderThan(const QVersionNumber& program, const QVersionNumber& minimum) {
    // Part by part, so 1.10 is newer than 1.9; QVersionNumber alone would take 1.0 for older than 1.0.0.
    return program.normalized() < minimum.normalized();
}

EditionVerdict JudgeEdition(const EditionManifest& manifest, const QString& catalogue, int current,
                            const QVersionNumber& program) {
    // The order of checks sets the verdict: a manifest for edition 5 when current is 5 is NotNewer
    // even if it also needs a newer program.
    if (manifest.catalogue != catalogue)
        return EditionVerdict::OtherCatalogue;
    if (manifest.edition <= current)
        return EditionVerdict::NotNewer;
    if (ProgramOlderThan(program, manifest.minProgram))
        return EditionVerdict::ProgramTooOld;
    return EditionVerdict::Newer;
}
