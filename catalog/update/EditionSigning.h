#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

// The dealer's Ed25519 keys and the SHA-256 of a pack, through libsodium. A public key is written
// "ed25519:<base64 of 32 bytes>"; the secret key file holds the 32-byte seed the key pair grows from.
namespace EditionSigning {

inline constexpr int kPublicKeyBytes = 32;
inline constexpr int kSecretKeyBytes = 64; // libsodium's form: the seed followed by the public key
inline constexpr int kSignatureBytes = 64;

struct KeyPair {
    QByteArray publicKey;
    QByteArray secretKey;
};

// A fresh key pair from the system's random source.
KeyPair NewKeyPair();

// The detached signature of message.
QByteArray Sign(const QByteArray& message, const QByteArray& secretKey);
// True only for a signature of exactly this message by the holder of publicKey.
bool Verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);

// "ed25519:..." and back; an empty result for anything that is not a well-formed public key.
QString PublicKeyText(const QByteArray& publicKey);
QByteArray ParsePublicKeyText(const QString& text);
// A short name of a key for folder names and messages: the first 16 hex digits of its SHA-256.
QString KeyId(const QByteArray& publicKey);

// The secret key file's text and back. ParseSecretKeyFile returns an empty pair for anything else.
QByteArray SecretKeyFileText(const KeyPair& pair);
KeyPair ParseSecretKeyFile(const QByteArray& text);

// Writes a new key pair: the secret key to path (mode 0600, never over an existing file) and the public key
// to path + ".pub". Returns an error text, empty on success.
QString WriteNewKeyFiles(const QString& path, KeyPair* written = nullptr);
// Reads the secret key file; refuses a file other users may read. Returns an error text, empty on success.
QString ReadSecretKeyFile(const QString& path, KeyPair* pair);
// Reads a public key file ("ed25519:..." on its first line). Returns an error text, empty on success.
QString ReadPublicKeyFile(const QString& path, QByteArray* publicKey);

// Lower-case hex SHA-256 of bytes, and of a file read in pieces (empty when it cannot be read). A file hash
// stops early and returns empty when *cancel becomes true.
QString Sha256Hex(const QByteArray& bytes);
QString FileSha256Hex(const QString& path, const std::atomic_bool* cancel = nullptr);

} // namespace EditionSigning
