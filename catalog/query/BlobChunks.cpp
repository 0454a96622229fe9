/*
 * Builds the Firebird SQL fragments that split blobs into kBlobChunkBytes chunks, and rebuilds the
 * bytes on the client. The CTE lists chunk numbers, the join repeats each blob row once per chunk
 * it needs, and BlobChunkSql cuts out one chunk. ChunkBytes and ChunksComplete reassemble the
 * bytes and check them against the length.
 */
#include "BlobChunks.h"

QString ChunkNumbersCte(const QString& longestBytesSql) {
    // Example: a longest blob of 20,000 bytes yields n = 0, 1, 2, because 3 × 8000 is not below
    // 20,000.
    return QStringLiteral("kchunk (n) as (select 0 from rdb$database union all select c.n + 1 from kchunk c "
                          "where c.n < %1 and (c.n + 1) * %2 < (%3))")
        .arg(kMostBlobChunks - 1)
        .arg(kBlobChunkBytes)
        .arg(longestBytesSql);
}

QString ChunksOfBlobSql(const QString& blob, const QString& chunks) {
    // Chunk 0 always joins, so a row with a null or empty blob still appears once.
    return QStringLiteral("join kchunk %1 on %1.n = 0 or %1.n * %2 < octet_length(%3)")
        .arg(chunks)
        .arg(kBlobChunkBytes)
        .arg(blob);
}

QString BlobChunkSql(const QString& blob, const QString& chunks) {
    return QStringLiteral("cast(cast(substring(%1 from %2.n * %3 + 1 for %3) as varchar(%3) character set "
                          "octets) as varchar(%3) character set iso8859_1)")
        .arg(blob, chunks)
        .arg(kBlobChunkBytes);
}

QByteArray ChunkBytes(const QVariant& chunk) {
    return chunk.isNull() ? QByteArray() : chunk.toString().toLatin1();
}

bool ChunksComplete(const QVariant& octetLength, const QByteArray& bytes) {
    return octetLength.isNull() ? bytes.isEmpty() : octetLength.toLongLong() == bytes.size();
}
