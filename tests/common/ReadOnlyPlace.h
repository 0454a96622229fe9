#pragma once

// Makes a file or folder read-only for the test process, also when the tests run as root (which ignores
// permission bits): root gets a private mount namespace and a read-only bind mount, others lose the write
// bits.

#include <QFile>
#include <QString>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace ReadOnlyPlace {

inline bool& privateNamespace() {
    static bool value = false;
    return value;
}

// Call first thing in main, before any thread exists (unsharing the mount namespace needs a single thread).
inline void EnterPrivateMountNamespace() {
    if (geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
        mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)
        privateNamespace() = true;
}

// False when the place cannot be made read-only here (the caller skips).
inline bool Make(const QString& path) {
    const QByteArray p = QFile::encodeName(path);
    if (geteuid() != 0) {
        const auto perms = QFile::permissions(path);
        return QFile::setPermissions(
            path, perms & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther));
    }
    if (!privateNamespace())
        return false;
    if (mount(p.constData(), p.constData(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    return mount(nullptr, p.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

inline void Undo(const QString& path) {
    if (geteuid() != 0)
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner | QFile::WriteUser);
    else
        umount2(QFile::encodeName(path).constData(), MNT_DETACH);
}

} // namespace ReadOnlyPlace
