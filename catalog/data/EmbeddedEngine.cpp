#include "EmbeddedEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

namespace {

// The engine's installed root (plugins, messages, character sets), known at build time.
QString SystemEngineRoot() {
#ifdef KALVERO_FIREBIRD_ROOT
    const QString root = QStringLiteral(KALVERO_FIREBIRD_ROOT);
    if (QFileInfo(root + QStringLiteral("/plugins")).isDir())
        return root;
#endif
    return {};
}

#ifdef Q_OS_UNIX
constexpr char kClientLibrary[] = "libfbclient.so.2";

// The client library when something in this process has loaded it already; close it after use.
void* LoadedClient() {
    return ::dlopen(kClientLibrary, RTLD_NOW | RTLD_NOLOAD);
}
#endif

bool ClientLoaded() {
#ifdef Q_OS_UNIX
    if (void* handle = LoadedClient()) {
        ::dlclose(handle);
        return true;
    }
#endif
    return false;
}

void SetIfUnset(const char* name, const QString& value) {
    if (qEnvironmentVariableIsEmpty(name) && !value.isEmpty())
        qputenv(name, QFile::encodeName(value));
}

QString MakeFolder(const QString& path) {
    QDir dir;
    if (!dir.mkpath(path))
        return {};
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Links `link` to `target` unless it does so already.
bool LinkTo(const QString& target, const QString& link) {
    if (QFileInfo(link).symLinkTarget() == target)
        return true;
    QFile::remove(link);
    return !QFileInfo::exists(target) || QFile::link(target, link);
}

// Copies `source` to `copy` unless an equal copy is there.
bool CopyOf(const QString& source, const QString& copy) {
    const QFileInfo from(source);
    const QFileInfo to(copy);
    if (to.exists() && !to.isSymLink() && to.size() == from.size() &&
        to.lastModified() >= from.lastModified())
        return true;
    QFile::remove(copy);
    return QFile::copy(source, copy);
}

// An engine root of our own: the installed one's files by symbolic link, our own configuration. The
// character-set module is the one piece the engine refuses through a link (it checks the module's real
// folder), so that one is copied.
QString PrepareEngineRoot(const QString& dir, const QString& systemRoot) {
    if (MakeFolder(dir).isEmpty() || MakeFolder(dir + QStringLiteral("/intl")).isEmpty())
        return {};
    const QStringList linked = {QStringLiteral("firebird.msg"), QStringLiteral("lib"),
                                QStringLiteral("plugins"),      QStringLiteral("plugins.conf"),
                                QStringLiteral("UDF"),          QStringLiteral("intl/fbintl.conf")};
    for (const QString& name : linked)
        if (!LinkTo(systemRoot + QLatin1Char('/') + name, dir + QLatin1Char('/') + name))
            return {};
    const QString module = QStringLiteral("/intl/libfbintl.so");
    if (QFileInfo::exists(systemRoot + module) && !CopyOf(systemRoot + module, dir + module))
        return {};
    QFile conf(dir + QStringLiteral("/firebird.conf"));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate) || conf.write(SharedEngineConfig()) < 0)
        return {};
    return dir;
}

} // namespace

bool IsReadOnlyDatabaseHeader(const QByteArray& header) {
    // Header page: page type 1 at offset 0, the flags word at offset 42 (little-endian on the platforms the
    // engine writes), and 0x20 is its read-only mark.
    constexpr int kFlagsOffset = 42;
    constexpr quint16 kReadOnly = 0x20;
    if (header.size() < kFlagsOffset + 2 || header.at(0) != 1)
        return false;
    const quint16 flags = qFromLittleEndian<quint16>(header.constData() + kFlagsOffset);
    return (flags & kReadOnly) != 0;
}

bool IsReadOnlyDatabaseFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && IsReadOnlyDatabaseHeader(file.read(64));
}

QByteArray SharedEngineConfig() {
    // SuperClassic opens the file shared. Each user's engine keeps its own lock table, which is only sound
    // because nobody writes to a read-only database.
    // Each user's engine also keeps its own page cache: 2,048 pages (16 MB of 8 kB pages) hold what a
    // refresh and a pattern's details read, where the mode's 256 read the same pages from the disc again.
    // Sort memory in place of temporary files, which on a disc's machine may be slow or full.
    return QByteArrayLiteral("# Written by KalveroCatalog for a read-only catalogue.\n"
                             "ServerMode = SuperClassic\n"
                             "DefaultDbCachePages = 2048\n"
                             "TempCacheLimit = 32M\n");
}

void PrepareEngineFolders(const QString& stateDir) {
    if (stateDir.isEmpty())
        return;
    SetIfUnset("FIREBIRD_LOCK", MakeFolder(stateDir + QStringLiteral("/lock")));
    SetIfUnset("FIREBIRD_TMP", MakeFolder(stateDir + QStringLiteral("/tmp")));
}

bool EngineFoldersSetByUser() {
    return !qEnvironmentVariableIsEmpty("FIREBIRD_LOCK") && !qEnvironmentVariableIsEmpty("FIREBIRD_TMP");
}

QString NoPrivateEngineFolderText(const QString& problem) {
    return QStringLiteral("Каталог не открыт: нет личной папки для рабочих файлов базы данных.\n\n%1\n\n"
                          "Общую папку /tmp/firebird каталог не использует: её может занять или испортить "
                          "другой пользователь. Удалите или переименуйте эту папку (или задайте "
                          "XDG_RUNTIME_DIR с папкой, доступной только вам) и запустите каталог снова.")
        .arg(problem);
}

void PrepareEmbeddedEngine(const QString& stateDir, const QString& databasePath) {
    if (stateDir.isEmpty() || ClientLoaded())
        return;
    PrepareEngineFolders(stateDir);
    const QString systemRoot = SystemEngineRoot();
    if (!qEnvironmentVariableIsEmpty("FIREBIRD") || systemRoot.isEmpty() ||
        !IsReadOnlyDatabaseFile(databasePath))
        return;
    SetIfUnset("FIREBIRD", PrepareEngineRoot(stateDir + QStringLiteral("/engine"), systemRoot));
}

void ShutdownEmbeddedEngine() {
#ifdef Q_OS_UNIX
    void* client = LoadedClient();
    if (!client)
        return;
    using Shutdown = int (*)(unsigned int timeout, int reason);
    constexpr int kReasonAppStopped = -3; // fb_shutrsn_app_stopped
    if (auto shutdown = reinterpret_cast<Shutdown>(::dlsym(client, "fb_shutdown")))
        shutdown(5000, kReasonAppStopped); // milliseconds to wait for the engine
    ::dlclose(client);
#endif
}
