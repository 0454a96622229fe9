/*
 * Wraps libsodium for the dealer's Ed25519 keys, detached signatures and SHA-256 hashes. A key
 * pair always grows from a 32-byte seed: NewKeyPair draws the seed at random, and
 * ParseSecretKeyFile reads it back from the secret key file, which stores nothing else. Public
 * keys travel as "ed25519:" plus canonical base64. WriteNewKeyFiles and the Read functions move
 * keys to and from disk, create files only where none exists and refuse a secret key other users
 * can read. Every entry point that calls libsodium first runs EnsureSodium.
 */
#include "EditionSigning.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace EditionSigning {

namespace {

const QByteArray kKeyPrefix = QByteArrayLiteral("ed25519:");
const QByteArray kSecretHeader = QByteArrayLiteral("kalvero-signing-key ed25519");
constexpr int kSeedBytes = 32;

void EnsureSodium() {
    // sodium_init may be called again; it only does its work once.
    static const int ready = sodium_init();
    if (ready < 0)
        qFatal("libsodium could not be initialised");
}

const unsigned char* Bytes(const QByteArray& b) {
    return reinterpret_cast<const unsigned char*>(b.constData());
}

unsigned char* Bytes(QByteArray& b) {
    return reinterpret_cast<unsigned char*>(b.data());
}

// Re-encoding must reproduce the text exactly, so only canonical, padded base64 is accepted, with
// no spaces or stray bits, and only of the exact size: 32 bytes are the 44 characters ending in
// "=".
QByteArray Base64Exact(const QByteArray& text, int bytes) {
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != bytes || decoded.decoded.toBase64() != text)
        return {};
    return decoded.decoded;
}

// seed must hold kSeedBytes bytes; both callers pass a seed of exactly that size. The same seed
// always gives the same pair.
KeyPair FromSeed(const QByteArray& seed) {
    EnsureSodium();
    KeyPair pair;
    pair.publicKey.resize(kPublicKeyBytes);
    pair.secretKey.resize(kSecretKeyBytes);
    crypto_sign_seed_keypair(Bytes(pair.publicKey), Bytes(pair.secretKey), Bytes(seed));
    return pair;
}

QString SystemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Writes bytes into a file that must not exist yet, with the given mode whatever the umask.
QString WriteExclusive(const QString& path, const QByteArray& bytes, mode_t mode) {
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL fails when the path already exists, and O_NOFOLLOW fails when the path is a symbolic
    // link, so an existing file is never reused.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0)
        return QStringLiteral("cannot create %1: %2").arg(path, SystemError());
    // The mode given to open is reduced by the umask (0644 under umask 077 becomes 0600); fchmod
    // sets it exactly.
    const bool written = ::fchmod(fd, mode) == 0 &&
                         ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    // The error text is taken before fsync and close can change errno.
    const QString error = written ? QString() : SystemError();
    // On any failure the half-written file is removed, so the path is left either whole or absent.
    if (::fsync(fd) != 0 || ::close(fd) != 0 || !written) {
        ::unlink(name.constData());
        return QStringLiteral("cannot write %1: %2").arg(path, error.isEmpty() ? SystemError() : error);
    }
    return {};
}

} // namespace

KeyPair NewKeyPair() {
    EnsureSodium();
    QByteArray seed(kSeedBytes, Qt::Uninitialized);
    randombytes_buf(seed.data(), size_t(seed.size()));
    KeyPair pair = FromSeed(seed);
    // Only the local seed is wiped; the secret key still begins with the same 32 bytes.
    sodium_memzero(seed.data(), size_t(seed.size()));
    return pair;
}

QByteArray Sign(const QByteArray& message, const QByteArray& secretKey) {
    EnsureSodium();
    // Any size but libsodium's 64-byte form gives an empty signature rather than reading past the
    // key.
    if (secretKey.size() != kSecretKeyBytes)
        return {};
    QByteArray signature(kSignatureBytes, Qt::Uninitialized);
    crypto_sign_detached(Bytes(signature), nullptr, Bytes(message), quint64(message.size()),
                         Bytes(secretKey));
    return signature;
}

bool Verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey) {
    EnsureSodium();
    // Sizes are checked first because libsodium reads fixed lengths from these buffers.
    if (signature.size() != kSignatureBytes || publicKey.size() != kPublicKeyBytes)
        return false;
    return crypto_sign_verify_detached(Bytes(signature), Bytes(message), quint64(message.size()),
                                       Bytes(publicKey)) == 0;
}

QString PublicKeyText(const QByteArray& publicKey) {
    if (publicKey.size() != kPublicKeyBytes)
        return {};
    return QString::fromLatin1(kKeyPrefix + publicKey.toBase64());
}

QByteArray ParsePublicKeyText(const QString& text) {
    // Trimming takes the line end left by readLine; characters outside Latin-1 turn into "?" and
    // then fail the base64 check.
    const QByteArray latin = text.trimmed().toLatin1();
    if (!latin.startsWith(kKeyPrefix))
        return {};
    return Base64Exact(latin.mid(kKeyPrefix.size()), kPublicKeyBytes);
}

QString KeyId(const QByteArray& publicKey) {
    // 16 hex digits are the first 8 bytes of the hash.
    return QString::fromLatin1(
        QCryptographicHash::hash(publicKey, QCryptographicHash::Sha256).toHex().left(16));
}

QByteArray SecretKeyFileText(const KeyPair& pair) {
    // Only the first 32 bytes, the seed, are written; the public half is grown again when the file
    // is read.
    return kSecretHeader + '\n' + pair.secretKey.left(kSeedBytes).toBase64() + '\n';
}

KeyPair ParseSecretKeyFile(const QByteArray& text) {
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 2 || lines.at(0).trimmed() != kSecretHeader)
        return {};
    QByteArray seed = Base64Exact(lines.at(1).trimmed(), kSeedBytes);
    if (seed.isEmpty())
        return {};
    // A trailing LF leaves an empty last element, which passes; any other non-blank line after the
    // seed refuses the file.
    for (int i = 2; i < lines.size(); ++i)
        if (!lines.at(i).trimmed().isEmpty())
            return {};
    KeyPair pair = FromSeed(seed);
    sodium_memzero(seed.data(), size_t(seed.size()));
    return pair;
}

QString WriteNewKeyFiles(const QString& path, KeyPair* written) {
    const QString pub = path + QStringLiteral(".pub");
    for (const QString& file : {path, pub})
        if (QFileInfo::exists(file) || QFileInfo(file).isSymLink())
            return QStringLiteral("%1 exists already; a key is never written over another").arg(file);
    const KeyPair pair = NewKeyPair();
    QString error = WriteExclusive(path, SecretKeyFileText(pair), 0600);
    if (!error.isEmpty())
        return error;
    error = WriteExclusive(pub, PublicKeyText(pair.publicKey).toLatin1() + '\n', 0644);
    if (!error.isEmpty()) {
        // The secret key is removed when its public key cannot be written, so no half pair is
        // left.
        QFile::remove(path);
        return error;
    }
    if (written)
        *written = pair;
    return {};
}

QString ReadSecretKeyFile(const QString& path, KeyPair* pair) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("cannot read the key %1: %2").arg(path, SystemError());
    // As ssh does with its keys: a secret others can read is no longer the dealer's alone.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QStringLiteral("the key %1 can be read by other users; allow only its owner (chmod 600 %1)")
            .arg(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the key %1: %2").arg(path, file.errorString());
    // At most 4 KiB is read, far more than the two-line file needs.
    const KeyPair read = ParseSecretKeyFile(file.read(4096));
    if (read.secretKey.isEmpty())
        return QStringLiteral("%1 is not a key written by KalveroCatalogBuilder --new-key").arg(path);
    *pair = read;
    return {};
}

QString ReadPublicKeyFile(const QString& path, QByteArray* publicKey) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the public key %1: %2").arg(path, file.errorString());
    // Only the first line is read; anything after it is ignored.
    const QByteArray key = ParsePublicKeyText(QString::fromLatin1(file.readLine(256)));
    if (key.isEmpty())
        return QStringLiteral("%1 holds no public key (\"ed25519:...\")").arg(path);
    *publicKey = key;
    return {};
}

QString Sha256Hex(const QByteArray& bytes) {
    EnsureSodium();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, Bytes(bytes), quint64(bytes.size()));
    // 64 lower-case hex digits, the form a manifest's sha256 field requires.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

QString FileSha256Hex(const QString& path, const std::atomic_bool* cancel) {
    EnsureSodium();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    // 1 MiB at a time, so a large pack is hashed without being held whole in memory.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        // Checked before each read, so cancelling takes effect within one buffer's worth of
        // reading; cancellation, a read error and an unopenable file all give the same empty
        // string.
        if (cancel && cancel->load())
            return {};
        const qint64 n = file.read(buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (n == 0)
            break;
        // An empty file hashes to the digest of no bytes, not to an empty string.
        crypto_hash_sha256_update(&state, Bytes(buffer), quint64(n));
    }
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

} // namespace EditionSigning
