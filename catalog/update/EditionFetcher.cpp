/*
 * Looks for a newer signed edition at the update address and installs it into the user's store,
 * one step after another. Start checks the setup and prepares the store, then FetchManifest reads
 * the manifest over HTTP or from a folder. ManifestArrived verifies and judges it and ties the
 * download folder to it. DownloadPack copies or downloads the pack into a ".part" file, resuming
 * from its size, and VerifyAndInstall hashes, unpacks and installs it on a side thread. Refuse
 * marks the manifest and pack pair as judged; FailTransfer only schedules a retry. Finish records
 * the outcome and emits Finished.
 */
#include "EditionFetcher.h"

#include "EditionSigning.h"
#include "EditionStore.h"
#include "SafeUnpack.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStorageInfo>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

// Shared by every fetcher; read each time Request builds a request, so a change applies only to
// requests made after it.
int g_transferTimeoutMs = 30000;
// Room kept free beyond what an edition needs, so the user's folder is never filled to the last byte.
constexpr qint64 kSpareBytes = 8 * 1024 * 1024;
// The pause after a failed download doubles up to 2^6 = 64 times the first (30 s grows to 32 min).
constexpr int kRetryDoublings = 6;

// The pack digest is "-" when empty, which is the case for a manifest that failed verification, so
// that refusal still gets its own key.
QString RefusedKey(const QString& manifestSha256, const QString& packSha256) {
    return QStringLiteral("refused %1 %2")
        .arg(manifestSha256, packSha256.isEmpty() ? QStringLiteral("-") : packSha256);
}
// What earlier versions remembered of any refusal, a bad transfer's too: it still means "told".
QString EarlierKey(const QString& manifestSha256) {
    // Refuse and FailTransfer read this older key's presence as "already told" and do not tell
    // again.
    return QStringLiteral("manifest ") + manifestSha256;
}
// -1 stands for an unknown size: 1234 gives "size=1234", -1 gives "size=?". The text is kept as
// the bytes of a failed download.
QString SizeCame(qint64 size) {
    return size >= 0 ? QStringLiteral("size=%1").arg(size) : QStringLiteral("size=?");
}
const QString kWrongSize = QStringLiteral("размер пришедшего архива не совпадает с подписанным");

// Converts to megabytes with one decimal and a comma separator, to match the Russian messages:
// 12582912 bytes gives "12,0".
QString Megabytes(qint64 bytes) {
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Used for both manifest and pack requests. Redirects may not move to a less safe scheme and stop
// after 5. The cache is bypassed so a stale copy is never served, and cookies are not saved
// automatically.
QNetworkRequest Request(const QUrl& url) {
    QNetworkRequest request(url);
    request.setTransferTimeout(g_transferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Bytes exactly as published: a compressed transfer would make offsets for resuming meaningless.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("KalveroCatalog/%1").arg(QStringLiteral(KALVERO_VERSION)));
    return request;
}

} // namespace

void TEditionFetcher::SetTransferTimeoutMs(int ms) {
    g_transferTimeoutMs = ms;
}

// The shift is clamp(failures - 1, 0, 6). With the default 30000 ms, failures 1 gives 30000, 3
// gives 120000, and 7 or more gives 30000 << 6 = 1920000 ms. An environment value counts only if
// it parses and is positive.
qint64 TEditionFetcher::RetryPauseMs(int failures) {
    bool ok = false;
    const qint64 first = qEnvironmentVariableIntValue("KALVERO_EDITION_RETRY_MS", &ok);
    return (ok && first > 0 ? first : 30000) << std::clamp(failures - 1, 0, kRetryDoublings);
}

TEditionFetcher::TEditionFetcher(Setup setup, QObject* parent) : QObject(parent), m_setup(std::move(setup)) {}

// m_cancel is set first so the side work's hashing, unpacking and copy loops can stop early. The
// done callback is then skipped, and wait() blocks until the side thread returns before its object
// is deleted.
TEditionFetcher::~TEditionFetcher() {
    m_cancel = true;
    if (m_reply)
        m_reply->abort();
    if (m_aside) {
        m_aside->wait();
        delete m_aside;
    }
    if (m_part)
        m_part->close();
}

// Depends on m_manifest.pack, so it names the right file only once a manifest has been accepted.
QString TEditionFetcher::PartPath() const {
    return QDir(EditionStore(m_setup.store).DownloadFolder())
        .filePath(m_manifest.pack + QStringLiteral(".part"));
}

// Only an HTTP or folder address with a key and a store goes further; anything else ends as
// Unreachable, the silent outcome. A non-empty error from Prepare ends as Interrupted.
void TEditionFetcher::Start() {
    if (m_setup.trusted.key.isEmpty() || m_setup.store.isEmpty() ||
        (m_setup.address.kind != UpdateAddress::Kind::Http &&
         m_setup.address.kind != UpdateAddress::Kind::Folder))
        return Finish(Outcome::Unreachable, QStringLiteral("нет адреса выпусков или ключа каталога"));
    const QString error = EditionStore(m_setup.store).Prepare();
    if (!error.isEmpty())
        return Finish(Outcome::Interrupted, error);
    FetchManifest();
}

// m_aside holds one thread at a time; each next RunAside in this file is reached only from a
// previous step's continuation. done runs on this object's thread, through the finished signal,
// and not at all once cancelled.
void TEditionFetcher::RunAside(std::function<void()> work, std::function<void()> done) {
    m_aside = QThread::create(std::move(work));
    connect(m_aside, &QThread::finished, this, [this, done = std::move(done)] {
        m_aside->deleteLater();
        m_aside = nullptr;
        if (!m_cancel)
            done();
    });
    m_aside->start();
}

// Both paths read at most kManifestBytes + 1 bytes, so a manifest over the limit arrives longer
// than the limit rather than cut to exactly it.
void TEditionFetcher::FetchManifest() {
    const QString name = LatestManifestName(m_setup.trusted.catalogue);
    if (m_setup.address.kind == UpdateAddress::Kind::Folder) {
        // A shop's server folder may hang like any network; it is read aside.
        auto bytes = std::make_shared<QByteArray>();
        // Tells a file that could not be opened (Unreachable) from one that opened but was empty.
        auto readable = std::make_shared<bool>(false);
        const QString path = m_setup.address.FilePath(name);
        RunAside(
            [path, bytes, readable] {
                QFile file(path);
                if (file.open(QIODevice::ReadOnly)) {
                    *bytes = file.read(EditionLimits::kManifestBytes + 1);
                    *readable = true;
                }
            },
            [this, bytes, readable, path] {
                if (!*readable)
                    return Finish(Outcome::Unreachable, QStringLiteral("нет файла %1").arg(path));
                ManifestArrived(*bytes);
            });
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkReply* reply = m_network->get(Request(m_setup.address.FileUrl(name)));
    m_reply = reply;
    // abort() makes finished report an error, so an oversized manifest ends as Unreachable.
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > EditionLimits::kManifestBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        m_reply = nullptr;
        // Redirects are followed before finished, so this is the final status; anything but 200 is
        // Unreachable.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200)
            return Finish(Outcome::Unreachable, reply->errorString());
        ManifestArrived(reply->read(EditionLimits::kManifestBytes + 1));
    });
}

// The digest of the raw bytes is taken before verification, so even a manifest that fails to
// verify gets a refusal key.
void TEditionFetcher::ManifestArrived(const QByteArray& bytes) {
    m_manifestBytes = bytes;
    m_manifestSha256 = EditionSigning::Sha256Hex(bytes);
    const EditionStore store(m_setup.store);
    const ManifestCheck check = VerifyManifest(bytes, m_setup.trusted.key);
    if (check.status != ManifestCheck::Status::Ok)
        return Refuse(check.problem, QString());
    const EditionManifest& m = check.manifest;
    const QVector<int> stored = store.Editions();
    // The number compared is the larger of the edition in use and the last one in
    // store.Editions(). For example, in use 5 with stored 6 and 7 gives 7, so a manifest for 7 is
    // NotNewer.
    const int current = std::max(m_setup.currentNumber, stored.isEmpty() ? 0 : stored.constLast());
    switch (JudgeEdition(m, m_setup.trusted.catalogue, current, m_setup.program)) {
    case EditionVerdict::OtherCatalogue:
        return Refuse(QStringLiteral("выпуск другого каталога («%1»)").arg(m.catalogue), m.sha256);
    case EditionVerdict::NotNewer:
        return Finish(Outcome::NothingNew);
    case EditionVerdict::ProgramTooOld:
        // Set before Refuse so that Edition() names the refused edition.
        m_manifest = m;
        return Refuse(QStringLiteral("для него нужна программа версии %1 или новее (установлена %2)")
                          .arg(m.minProgram.toString(), m_setup.program.toString()),
                      m.sha256);
    case EditionVerdict::Newer:
        break;
    }
    m_manifest = m;
    // One that did not open here, or was refused before, is not fetched again.
    if (store.Told(QStringLiteral("broken %1").arg(m.edition)))
        return Finish(Outcome::NothingNew);
    if (store.Told(RefusedKey(m_manifestSha256, m.sha256)))
        return Finish(Outcome::Refused, QStringLiteral("выпуск %1 отклонён раньше").arg(m.edition));
    // Its pack came spoilt a moment ago: the server most likely still has those bytes; asked again after
    // the pause (a clock set back since shortens it to the longest pause).
    if (const auto failed = store.FailedDownloadOf(m_manifestSha256)) {
        // For example, retryAt 90000 ms ahead gives a wait of 90000, which is within the longest
        // pause (1920000), so the check is refused and reports (90000 + 999) / 1000 = 90 s. A wait
        // at or below zero, or longer than the longest pause, lets the download go ahead now.
        const qint64 wait = failed->retryAt - QDateTime::currentMSecsSinceEpoch();
        if (wait > 0 && wait <= RetryPauseMs(kRetryDoublings + 1)) {
            m_badTransfer = true;
            m_retryInMs = wait;
            return Finish(Outcome::Refused,
                          QStringLiteral("архив выпуска %1 пришёл с ошибкой, новая попытка через %2 с")
                              .arg(m.edition)
                              .arg((wait + 999) / 1000));
        }
    }
    // A part downloaded for another manifest belongs to no edition now.
    const QString download = store.DownloadFolder();
    // The "manifest" file ties the kept part to these exact manifest bytes. If it is missing,
    // unreadable or different, the whole download folder, part included, is cleared.
    const QString boundTo = QDir(download).filePath(QStringLiteral("manifest"));
    QFile bound(boundTo);
    if (!bound.open(QIODevice::ReadOnly) || bound.read(EditionLimits::kManifestBytes + 1) != bytes)
        ClearDownload();
    bound.close();
    QDir().mkpath(download);
    // A missing part has size 0. A part longer than the signed size cannot be a prefix of the
    // pack, so it is dropped.
    m_offset = QFileInfo(PartPath()).size();
    if (m_offset > m.size) {
        QFile::remove(PartPath());
        m_offset = 0;
    }
    // For a 100 MB pack with 40 MB already kept and 300 MB unpacked: 60 + 300 + 8 = 368 MB needed.
    // bytesAvailable() is -1 when unknown, which skips the check. The "space N" key tells the user
    // once per edition.
    const qint64 needed = (m.size - m_offset) + m.unpackedSize + kSpareBytes;
    const qint64 available = QStorageInfo(m_setup.store).bytesAvailable();
    if (available >= 0 && available < needed)
        return Finish(Outcome::NoSpace,
                      QStringLiteral("недостаточно места на диске: нужно %1 МБ, свободно %2 МБ")
                          .arg(Megabytes(needed), Megabytes(available)),
                      QStringLiteral("space %1").arg(m.edition));
    // Written only after the space check, through QSaveFile, so a failed write never leaves a
    // matching manifest behind. It is written before any pack bytes, so a later run can resume
    // against it.
    QSaveFile saved(boundTo);
    if (!saved.open(QIODevice::WriteOnly) || saved.write(bytes) != bytes.size() || !saved.commit())
        return Finish(Outcome::NoSpace, QStringLiteral("не записан файл %1").arg(boundTo),
                      QStringLiteral("space %1").arg(m.edition));
    DownloadPack();
}

// m_resumed records whether kept bytes were used; VerifyAndInstall uses it to decide between
// starting over and failing the transfer. A part already whole goes straight to verification.
void TEditionFetcher::DownloadPack() {
    m_resumed = m_offset > 0;
    if (m_offset == m_manifest.size)
        return VerifyAndInstall();
    emit Downloading(m_manifest.edition, m_offset, m_manifest.size);
    if (m_setup.address.kind == UpdateAddress::Kind::Folder) {
        // end stays Failed unless every byte was copied and flushed. A failed seek leaves Failed
        // with an empty problem.
        struct Copy {
            enum { Done, Short, Failed, TooLong } end = Failed;
            QString problem;
            qint64 sourceSize = -1;
        };
        auto copy = std::make_shared<Copy>();
        const QString source = m_setup.address.FilePath(m_manifest.pack);
        const QString part = PartPath();
        const qint64 offset = m_offset;
        const qint64 size = m_manifest.size;
        const int edition = m_manifest.edition;
        RunAside(
            [this, copy, source, part, offset, size, edition] {
                QFile from(source);
                QFile to(part);
                if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::Append)) {
                    copy->problem = from.isOpen() ? to.errorString() : from.errorString();
                    return;
                }
                if (from.size() != size) {
                    copy->sourceSize = from.size();
                    copy->end = from.size() < size ? Copy::Short : Copy::TooLong;
                    return;
                }
                if (!from.seek(offset))
                    return;
                // 64 KiB chunks, each read capped at the bytes still missing, so the part never
                // grows past the signed size.
                QByteArray buffer(1 << 16, Qt::Uninitialized);
                qint64 done = offset;
                while (done < size) {
                    if (m_cancel)
                        return;
                    const qint64 n = from.read(buffer.data(), std::min<qint64>(buffer.size(), size - done));
                    if (n <= 0 || to.write(buffer.constData(), n) != n) {
                        copy->problem = n <= 0 ? from.errorString() : to.errorString();
                        return;
                    }
                    done += n;
                    QMetaObject::invokeMethod(
                        this, [this, edition, done, size] { emit Downloading(edition, done, size); },
                        Qt::QueuedConnection);
                }
                copy->end = to.flush() ? Copy::Done : Copy::Failed;
            },
            [this, copy] {
                // The offset is re-read from the part whatever the end, so an interrupted copy
                // resumes later from what was written.
                m_offset = QFileInfo(PartPath()).size();
                // A mirror read while the pack is still being copied there, or a pack cut short.
                if (copy->end == Copy::Short || copy->end == Copy::TooLong)
                    return FailTransfer(kWrongSize, SizeCame(copy->sourceSize));
                if (copy->end != Copy::Done)
                    return Finish(Outcome::Interrupted, copy->problem);
                VerifyAndInstall();
            });
        return;
    }
    // Append mode puts new bytes after the kept ones. For an offset of 1048576 the header reads
    // "bytes=1048576-". The flags are reset because StartOver runs DownloadPack again.
    m_part = std::make_unique<QFile>(PartPath());
    if (!m_part->open(QIODevice::Append))
        return Finish(Outcome::Interrupted, m_part->errorString());
    QNetworkRequest request = Request(m_setup.address.FileUrl(m_manifest.pack));
    if (m_offset > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(m_offset) + '-');
    m_headersChecked = false;
    m_partRefused = false;
    m_wrongSize.clear();
    m_problem.clear();
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, &TEditionFetcher::HttpHeaders);
    connect(reply, &QNetworkReply::readyRead, this, &TEditionFetcher::HttpData);
    connect(reply, &QNetworkReply::finished, this, &TEditionFetcher::HttpDone);
}

// Runs on metaDataChanged and at the head of HttpData, but judges once per request. For offset
// 1000 and size 5000, "bytes 1000-4999/5000" is accepted; "bytes 0-4999/5000" drops the part. With
// no part, any other 206 is a wrong size, carrying the total, or -1 when the header does not
// parse.
void TEditionFetcher::HttpHeaders() {
    if (!m_reply || m_headersChecked)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0 || (status >= 300 && status < 400))
        return; // no answer yet, or a redirect being followed
    m_headersChecked = true;
    auto wrongSize = [this](qint64 size) {
        m_wrongSize = SizeCame(size);
        m_reply->abort();
    };
    // The pack there is not the one the part began: the part goes, and the pack is asked for whole.
    auto partRefused = [this] {
        m_partRefused = true;
        m_reply->abort();
    };
    if (status == 206) {
        // "bytes <first>-<last>/<whole>": it must go on where the part ends, and the whole must be the signed
        // size.
        static const QRegularExpression range(QStringLiteral("^bytes ([0-9]+)-([0-9]+)/([0-9]+)$"));
        const auto match = range.match(QString::fromLatin1(m_reply->rawHeader("Content-Range")).trimmed());
        if (match.hasMatch() && match.captured(1).toLongLong() == m_offset &&
            match.captured(3).toLongLong() == m_manifest.size)
            return;
        if (m_offset > 0)
            return partRefused();
        return wrongSize(match.hasMatch() ? match.captured(3).toLongLong() : -1);
    }
    // A 200 while resuming means Range was ignored: the part is emptied, and m_resumed is cleared
    // so a later hash mismatch counts as a failed transfer. A missing Content-Length is allowed;
    // HttpData still stops any overflow.
    if (status == 200) {
        // The server sends the whole pack: the part starts over.
        if (m_offset > 0) {
            m_part->resize(0);
            m_part->seek(0);
            m_offset = 0;
            m_resumed = false;
        }
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() != m_manifest.size)
            return wrongSize(length.toLongLong());
        return;
    }
    // Nothing lies beyond the part: the pack there is no longer than what we have.
    if (status == 416 && m_offset > 0)
        return partRefused();
    // HttpDone reports this as Interrupted; the part is kept.
    m_problem = QStringLiteral("сервер ответил %1").arg(status);
    m_reply->abort();
}

// Checks the headers first, so no byte is written before the status and range are judged. An abort
// there sets an error, which stops the write.
void TEditionFetcher::HttpData() {
    if (!m_reply)
        return;
    HttpHeaders();
    if (!m_reply || !m_headersChecked || m_reply->error() != QNetworkReply::NoError)
        return;
    const QByteArray bytes = m_reply->readAll();
    // Bytes beyond the signed size mean the pack there is longer; its true size is unknown, hence
    // "size=?".
    if (m_offset + bytes.size() > m_manifest.size) {
        m_wrongSize = SizeCame(-1);
        m_reply->abort();
        return;
    }
    // Each chunk is flushed so the part on disk matches m_offset for a later resume.
    if (m_part->write(bytes) != bytes.size() || !m_part->flush()) {
        m_writeFailed = true;
        m_problem = QStringLiteral("не записан файл %1: %2").arg(m_part->fileName(), m_part->errorString());
        m_reply->abort();
        return;
    }
    m_offset += bytes.size();
    emit Downloading(m_manifest.edition, m_offset, m_manifest.size);
}

// Drains the last data, then decides in this order: part refused (start over), wrong size (failed
// transfer), write failure (NoSpace), other problem, then incomplete or errored (Interrupted, part
// kept).
void TEditionFetcher::HttpDone() {
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    HttpData();
    reply->deleteLater();
    m_reply = nullptr;
    const bool flushed = m_part->flush();
    m_part->close();
    m_part.reset();
    if (m_partRefused)
        return StartOver();
    if (!m_wrongSize.isEmpty())
        return FailTransfer(kWrongSize, m_wrongSize);
    if (!flushed || m_writeFailed)
        return Finish(Outcome::NoSpace, QStringLiteral("недостаточно места на диске: ") + m_problem,
                      QStringLiteral("space %1").arg(m_manifest.edition));
    if (!m_problem.isEmpty())
        return Finish(Outcome::Interrupted, m_problem);
    if (reply->error() != QNetworkReply::NoError || m_offset != m_manifest.size)
        return Finish(Outcome::Interrupted, reply->errorString());
    VerifyAndInstall();
}

// Copies of the manifest, its bytes and the store path are handed to the side thread. Only the
// hash is compared before unpacking. Unpack limits are the lower of the manifest's and the global
// caps. The folder is removed again if edition.ini inside disagrees or installation fails.
void TEditionFetcher::VerifyAndInstall() {
    struct Work {
        QString hash;
        UnpackResult unpacked;
        QString mismatch;
        QString installError;
    };
    auto work = std::make_shared<Work>();
    const QString part = PartPath();
    const EditionManifest m = m_manifest;
    const QByteArray manifestBytes = m_manifestBytes;
    const QString storeFolder = m_setup.store;
    RunAside(
        [this, work, part, m, manifestBytes, storeFolder] {
            work->hash = EditionSigning::FileSha256Hex(part, &m_cancel);
            if (work->hash != m.sha256)
                return;
            const EditionStore store(storeFolder);
            const QString unpacking = store.NewUnpackFolder(m.edition);
            const UnpackLimits limits{std::min(m.unpackedSize, EditionLimits::kUnpackedBytes),
                                      std::min(m.files, EditionLimits::kFiles)};
            work->unpacked = UnpackEdition(part, unpacking, limits, &m_cancel);
            if (!work->unpacked.ok())
                return;
            const EditionInfo inside = ReadEditionInfo(unpacking);
            if (inside.catalogue != m.catalogue || inside.number != m.edition) {
                work->mismatch = QStringLiteral("edition.ini в архиве не совпадает с описанием выпуска");
                QDir(unpacking).removeRecursively();
                return;
            }
            work->installError = store.Install(unpacking, m.edition, manifestBytes);
            if (!work->installError.isEmpty())
                QDir(unpacking).removeRecursively();
        },
        [this, work] {
            // An empty hash means the part was not read through, for instance when cancelled; the
            // part is kept.
            if (work->hash.isEmpty())
                return Finish(Outcome::Interrupted, QStringLiteral("архив не прочитан"));
            if (work->hash != m_manifest.sha256) {
                // The part kept from before may hold other bytes than the signed pack's.
                if (m_resumed && !m_startedOver)
                    return StartOver();
                return FailTransfer(QStringLiteral("пришедший архив не совпадает с подписанным (SHA-256)"),
                                    work->hash);
            }
            using F = UnpackResult::Failure;
            // NoSpace, Cancelled and Io keep the download for another try; Unsafe, TooBig and
            // Damaged refuse the pair, because its bytes matched the signature.
            switch (work->unpacked.failure) {
            case F::None:
                break;
            case F::NoSpace:
                return Finish(Outcome::NoSpace, work->unpacked.problem,
                              QStringLiteral("space %1").arg(m_manifest.edition));
            case F::Cancelled:
            case F::Io:
                return Finish(Outcome::Interrupted, work->unpacked.problem);
            // The bytes are the signed ones: what is refused here is the dealer's pack itself.
            case F::Unsafe:
            case F::TooBig:
            case F::Damaged:
                ClearDownload();
                return Refuse(work->unpacked.problem, m_manifest.sha256);
            }
            if (!work->mismatch.isEmpty()) {
                ClearDownload();
                return Refuse(work->mismatch, m_manifest.sha256);
            }
            if (!work->installError.isEmpty())
                return Finish(Outcome::Interrupted, work->installError);
            // Forgetting the failure record makes a later failure count from 1 again.
            ClearDownload();
            EditionStore(m_setup.store).ForgetFailedDownload();
            Finish(Outcome::Installed);
        });
}

// When the older key is present, the pair key is stored first, so Finish finds it already told and
// m_tell stays false. The pair is also remembered, so it is not fetched again.
void TEditionFetcher::Refuse(const QString& problem, const QString& packSha256) {
    const EditionStore store(m_setup.store);
    const QString key = RefusedKey(m_manifestSha256, packSha256);
    if (store.Told(EarlierKey(m_manifestSha256)) && !store.Told(key))
        store.RememberTold(key); // told by an earlier version
    store.ForgetFailedDownload();
    Finish(Outcome::Refused, problem, key);
}

// Clears the download so the next try asks for the whole pack. The failure count grows: the third
// in a row gives a 120 s pause. Finish gets no key here, so the m_tell set below stands.
void TEditionFetcher::FailTransfer(const QString& problem, const QString& came) {
    ClearDownload();
    const EditionStore store(m_setup.store);
    const auto before = store.FailedDownloadOf(m_manifestSha256);
    EditionStore::FailedDownload failed;
    failed.bytes = came;
    failed.failures = before ? before->failures + 1 : 1;
    m_retryInMs = RetryPauseMs(failed.failures);
    failed.retryAt = QDateTime::currentMSecsSinceEpoch() + m_retryInMs;
    store.RememberFailedDownload(m_manifestSha256, failed);
    m_badTransfer = true;
    // Told once for a manifest, however often its pack comes spoilt.
    m_tell = !before && !store.Told(EarlierKey(m_manifestSha256));
    Finish(Outcome::Refused, problem + QStringLiteral("; он будет загружен снова"));
}

// Leaves m_resumed false on the next round, since the offset is 0.
void TEditionFetcher::StartOver() {
    m_startedOver = true;
    QFile::remove(PartPath());
    m_offset = 0;
    // Queued: this may run inside the signal of the reply that was just aborted.
    QMetaObject::invokeMethod(this, &TEditionFetcher::DownloadPack, Qt::QueuedConnection);
}

// Removes both the part and the bound manifest; ManifestArrived recreates the folder.
void TEditionFetcher::ClearDownload() {
    QDir(EditionStore(m_setup.store).DownloadFolder()).removeRecursively();
}

// A told key is stored only the first time, so m_tell is true only then. Any problem is printed to
// stderr with the address before Finished is emitted.
void TEditionFetcher::Finish(Outcome outcome, const QString& problem, const QString& toldKey) {
    m_outcome = outcome;
    m_problem = problem;
    if (!toldKey.isEmpty()) {
        const EditionStore store(m_setup.store);
        m_tell = !store.Told(toldKey);
        if (m_tell)
            store.RememberTold(toldKey);
    }
    if (!problem.isEmpty())
        std::fprintf(stderr, "KalveroCatalog: editions at %s: %s\n",
                     qUtf8Printable(m_setup.address.kind == UpdateAddress::Kind::Http
                                        ? m_setup.address.url.toString()
                                        : m_setup.address.folder),
                     qUtf8Printable(problem));
    emit Finished();
}
