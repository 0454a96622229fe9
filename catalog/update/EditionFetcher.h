#pragma once

#include "EditionInfo.h"
#include "EditionManifest.h"
#include "UpdateSettings.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVersionNumber>

#include <atomic>
#include <functional>
#include <memory>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QThread;

// Looks for a newer edition at the update address and, when there is one, downloads, verifies and unpacks it
// into the user's store of editions, without ever blocking the thread it runs on: the network is
// asynchronous, and hashing, unpacking and reading a shop's server folder run on a thread of their own.
//
// The manifest is fetched first and checked against the trusted key before anything else; the pack is
// downloaded into the store's download folder and resumed from where an interrupted download stopped (HTTP
// Range); its size and SHA-256 must be the signed ones before it is unpacked, and the edition appears in the
// store by one rename once it is whole. Whatever fails, the editions in the store stay as they were.
//
// A refusal judges the signed manifest and the pack it names, and is remembered by both digests: that pair
// is never fetched again. Bytes that came unlike the signed ones judge nothing but the transfer: the
// download failed, and the same manifest is fetched again after a pause.
class TEditionFetcher final : public QObject {
    Q_OBJECT
public:
    struct Setup {
        UpdateAddress address;
        EditionInfo trusted;   // the catalogue beside the program: its name and key
        int currentNumber = 0; // the edition in use
        QString store;
        QVersionNumber program;
    };

    enum class Outcome {
        Running,
        NothingNew,  // no newer edition there (or one known not to open)
        Installed,   // a newer edition is in the store; the next start opens it
        Refused,     // a newer edition whose signature, pack or program version does not check out, or whose
                     // pack came with another size or hash (BadTransfer)
        NoSpace,     // not enough room in the user's folder
        Unreachable, // no answer, no manifest: silent
        Interrupted, // the download or unpack stopped; what was downloaded is kept for the next time
    };

    explicit TEditionFetcher(Setup setup, QObject* parent = nullptr);
    ~TEditionFetcher() override;

    void Start();

    Outcome Result() const { return m_outcome; }
    int Edition() const { return m_manifest.edition; }
    // Why a newer edition was refused or not installed, in Russian.
    const QString& Problem() const { return m_problem; }
    // The user is to hear of this outcome: a refusal or a full disc not told before (it is remembered as
    // told).
    bool ShouldTell() const { return m_tell; }
    // Refused for the bytes that came, not for the edition: the pack arrived cut short, too long or unlike
    // the signed one. Nothing is held against the signed edition; it is fetched whole again once
    // RetryInMs() has passed (a check before then asks for nothing).
    bool BadTransfer() const { return m_badTransfer; }
    qint64 RetryInMs() const { return m_retryInMs; }
    // The pause after `failures` failed downloads in a row: the first pause (30 s; KALVERO_EDITION_RETRY_MS
    // sets another), doubled with each further failure up to 64 times the first.
    static qint64 RetryPauseMs(int failures);

    // Tests: how long the network may keep silent (30 s by default).
    static void SetTransferTimeoutMs(int ms);

signals:
    void Downloading(int edition, qint64 done, qint64 total);
    void Finished();

private:
    void FetchManifest();
    void ManifestArrived(const QByteArray& bytes);
    void DownloadPack();
    void HttpHeaders();
    void HttpData();
    void HttpDone();
    void VerifyAndInstall();
    // Runs work on a thread of its own; then runs done here.
    void RunAside(std::function<void()> work, std::function<void()> done);
    void Finish(Outcome outcome, const QString& problem = QString(), const QString& toldKey = QString());
    // Refuses the edition for good: its manifest with the pack it names (packSha256; empty for a manifest
    // that could not be read).
    void Refuse(const QString& problem, const QString& packSha256);
    // The pack came unlike the signed one; `came` is what came (its SHA-256, or "size=N").
    void FailTransfer(const QString& problem, const QString& came);
    // Drops the part and asks for the whole pack, once a check.
    void StartOver();
    void ClearDownload();
    QString PartPath() const;

    Setup m_setup;
    Outcome m_outcome = Outcome::Running;
    QString m_problem;
    bool m_tell = false;
    bool m_badTransfer = false;
    qint64 m_retryInMs = -1;
    QByteArray m_manifestBytes;
    QString m_manifestSha256;
    EditionManifest m_manifest;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QFile> m_part;
    qint64 m_offset = 0;
    bool m_resumed = false;     // the download goes on from a part kept from before
    bool m_startedOver = false; // the part was dropped in this check
    bool m_headersChecked = false;
    bool m_writeFailed = false;
    bool m_partRefused = false; // the server cannot go on where the part ends
    QString m_wrongSize;        // the server's pack is not the signed size: "size=N" (N as far as known)
    QThread* m_aside = nullptr;
    std::atomic_bool m_cancel{false};
};
