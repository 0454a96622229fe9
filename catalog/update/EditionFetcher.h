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
        NothingNew, // no newer edition there (or one known not to open)
        Installed,  // a newer edition is in the store; the next start opens it
        Refused,    // a newer edition whose signature, size, hash, pack or program version does not check out
        NoSpace,    // not enough room in the user's folder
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
    void ClearDownload();
    QString PartPath() const;

    Setup m_setup;
    Outcome m_outcome = Outcome::Running;
    QString m_problem;
    bool m_tell = false;
    QByteArray m_manifestBytes;
    QString m_manifestKey; // "manifest <sha256>": what is remembered as told
    EditionManifest m_manifest;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QFile> m_part;
    qint64 m_offset = 0;
    bool m_headersChecked = false;
    bool m_writeFailed = false;
    bool m_sizeMismatch = false; // the server's pack is not the signed size
    QThread* m_aside = nullptr;
    std::atomic_bool m_cancel{false};
};
