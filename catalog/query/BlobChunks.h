#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// A picture's bytes as rows of the statement that names it, on Firebird. A blob read on its own costs a seat
// on a slow link two round trips and one more for every 16 kB; rows come with the statement's own. Each
// chunk travels as ISO8859_1 text, one character per byte: the SQL driver hands out a text, never bytes, for
// anything but a blob, and no other character set gives every byte back unchanged. At four bytes a
// character on the UTF8 connection a chunk stays inside the 32 kB a text column may take.

inline constexpr int kBlobChunkBytes = 8000;
// A longer blob (over 8 MB) is left to a read of its own: the engine's recursion stops at 1,024.
inline constexpr int kMostBlobChunks = 1000;

// "kchunk (n) as (…)": the chunk numbers 0, 1, … as far as the longest blob `longestBytesSql` (a subquery
// giving one octet length, or null for none) reaches. For a "with recursive" list.
QString ChunkNumbersCte(const QString& longestBytesSql);
// Joins a row of blob `blob` to each of its chunk numbers (at least 0) from kchunk alias `chunks`.
QString ChunksOfBlobSql(const QString& blob, const QString& chunks);
// Chunk `chunks`.n of `blob` as ISO8859_1 text.
QString BlobChunkSql(const QString& blob, const QString& chunks);
// The bytes of a chunk as the driver hands it out.
QByteArray ChunkBytes(const QVariant& chunk);
// Whether the chunks read add up to the blob's length (a null length: no blob).
bool ChunksComplete(const QVariant& octetLength, const QByteArray& bytes);
