#pragma once

#include <QString>

#include <atomic>

// Unpacking an edition's pack (a tar compressed with xz or zstd) into a folder of its own, trusting nothing
// in it: every entry's path and type is checked before a byte is written, and sizes and counts are bounded.

enum class PackEntryKind { File, Folder, Other }; // Other: symbolic and hard links, devices, pipes, sockets

// Why an entry may not be unpacked; empty when it may. Only the catalogue's own items are taken:
// "KALVERO.FDB", "edition.ini" and "hints.ini" as files, and "picture/" and "buttons/" with the files and
// folders inside them. Paths are relative, "/"-separated, with no "." or ".." part, no empty part, no "\" or
// ":" and no control character; parts of at most 255 bytes, paths of at most 1024 and 16 levels. Links of
// any kind are refused: the builder never packs one, so none can lead out of the folder.
QString PackEntryProblem(const QString& path, PackEntryKind kind);

struct UnpackLimits {
    qint64 maxBytes = 0; // the sum of the files' sizes
    qint64 maxFiles = 0; // entries of any kind
};

struct UnpackResult {
    enum class Failure { None, Unsafe, TooBig, NoSpace, Damaged, Cancelled, Io };
    Failure failure = Failure::None;
    QString problem; // for the user, in Russian
    qint64 bytes = 0;
    qint64 files = 0;
    bool ok() const { return failure == Failure::None; }
};

// Unpacks pack into destination, which must not exist yet and is created (0755, files 0644 whatever the
// pack says, so nothing unpacked is a program). On any failure destination is removed again. cancel, when
// given, stops the work (Failure::Cancelled) once it turns true.
UnpackResult UnpackEdition(const QString& pack, const QString& destination, const UnpackLimits& limits,
                           const std::atomic_bool* cancel = nullptr);
