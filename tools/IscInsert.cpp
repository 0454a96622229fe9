/*
 * Prepares an INSERT once through the Firebird client and, when more than one row per run is asked
 * for and the types allow it, also an EXECUTE BLOCK that repeats the INSERT with its own
 * parameters for each row. Binding converts a value straight into the parameter buffers of
 * whichever statement is active, and slot picks either the single row's parameters or the current
 * block row's. queue runs the single-row statement at once, or counts the row and runs the block
 * once it is full. finish copies any rows still queued back into the single-row buffers and runs
 * them one by one. The free functions at the end start, commit and roll back the load's
 * transaction.
 */
#include "IscInsert.h"

#include "CatalogSource.h"
#include "IscStatus.h"

#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// The driver's blob segment, so a blob is stored in the same pieces as before.
constexpr qsizetype kBlobSegment = SHRT_MAX / 2;
// A block's statement text and its message each stay below the engine's 64 kB.
constexpr int kBlockTextLimit = 60000;
constexpr int kBlockMessageLimit = 60000;
// Upper bound on the rows in one block, whatever the caller asks for and the text and message
// limits would allow.
constexpr int kMostRowsPerRun = 256;

// The Qt SQL layer's idea of NULL: no value, or a null string or byte array.
bool isNullValue(const QVariant& v) {
    if (v.isNull())
        return true;
    // A variant that holds an empty but non-null string or byte array is a value, not NULL; only a
    // default-constructed QString or QByteArray counts as NULL.
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->isNull();
    default:
        return false;
    }
}

// Multiplies by ten to the power of minus the scale and rounds halves upward through floor(0.5 +
// x): 3.14159 at scale -2 gives 314.159, then 314; -1.25 at scale -1 gives -12.5 + 0.5, which is
// -12.
qint64 scaled(double v, short scale) {
    return qint64(std::floor(0.5 + v * std::pow(10.0, -scale)));
}

// A CHAR buffer is always filled to exactly sqllen bytes, padded with blanks or truncated; a
// VARCHAR buffer gets a short length followed by that many bytes.
void storeText(XSQLVAR& var, const QByteArray& text) {
    if ((var.sqltype & ~1) == SQL_TEXT) {
        const QByteArray padded = text.leftJustified(var.sqllen, ' ', true);
        std::memcpy(var.sqldata, padded.constData(), size_t(var.sqllen));
        return;
    }
    // The stored length is the smaller of the text's bytes and sqllen, so 10 UTF-8 bytes for a
    // parameter with sqllen 8 store the length 8 and the first 8 bytes.
    const short length = short(std::min<qsizetype>(text.size(), var.sqllen));
    std::memcpy(var.sqldata, &length, sizeof length);
    std::memcpy(var.sqldata + sizeof length, text.constData(), size_t(length));
}

// The bytes a parameter's value takes in its buffer.
size_t valueBytes(const XSQLVAR& var) {
    // A VARCHAR buffer holds a two-byte length before its sqllen bytes of text; every other type
    // takes exactly sqllen bytes.
    return (var.sqltype & ~1) == SQL_VARYING ? size_t(var.sqllen) + sizeof(short) : size_t(var.sqllen);
}

// The parameter's type as an EXECUTE BLOCK declares it, or nothing for a type a block does not carry.
QString declaredType(const XSQLVAR& var) {
    // sqlscale is zero or negative, so its negation is the number of decimals. A scale of zero
    // declares the plain integer type; otherwise the declaration is NUMERIC with the storage
    // type's precision, so SQL_LONG with sqlscale -2 becomes "NUMERIC(9,2)".
    const int scale = -var.sqlscale;
    auto numeric = [&](const char* whole, int precision) {
        return scale == 0 ? QString::fromLatin1(whole)
                          : QStringLiteral("NUMERIC(%1,%2)").arg(precision).arg(scale);
    };
    // The declared length is in characters, which is the byte length divided by the bytes per
    // character: sqllen 40 in UTF8 gives "(10) CHARACTER SET UTF8".
    auto charset = [&](int bytesPerChar, const char* name) {
        return QStringLiteral("(%1) CHARACTER SET %2")
            .arg(var.sqllen / bytesPerChar)
            .arg(QLatin1String(name));
    };
    auto text = [&]() -> QString {
        // Only these three character sets are declared; any other one returns an empty string, so
        // the table stays row by row.
        switch (var.sqlsubtype & 0xff) {
        case 4:
            return charset(4, "UTF8");
        case 0:
            return charset(1, "NONE");
        case 1:
            return charset(1, "OCTETS");
        default:
            return QString();
        }
    };
    switch (var.sqltype & ~1) {
    case SQL_SHORT:
        return numeric("SMALLINT", 4);
    case SQL_LONG:
        return numeric("INTEGER", 9);
    case SQL_INT64:
        return numeric("BIGINT", 18);
    case SQL_DOUBLE:
        return QStringLiteral("DOUBLE PRECISION");
    case SQL_VARYING: {
        const QString t = text();
        return t.isEmpty() ? t : QStringLiteral("VARCHAR") + t;
    }
    case SQL_TEXT: {
        const QString t = text();
        return t.isEmpty() ? t : QStringLiteral("CHAR") + t;
    }
    // Blobs and every other type have no declaration here; the empty result makes the constructor
    // keep rows going one at a time.
    default:
        return QString();
    }
}

} // namespace

// A prepared statement and the buffers of its parameters.
struct IscInsert::Prepared {
    // Zero until the statement is allocated; the destructor drops it only when it is set, and
    // ignores the status.
    isc_stmt_handle stmt = 0;
    // Holds the XSQLDA that da points into. Each parameter's sqldata and sqlind point into buffers
    // and nulls, so these vectors must not be resized after prepare, and da is valid only while
    // this object lives.
    std::unique_ptr<char[]> daMemory;
    XSQLDA* da = nullptr;
    std::vector<std::vector<char>> buffers;
    std::vector<short> nulls;

    ~Prepared() {
        ISC_STATUS_ARRAY status{};
        if (stmt)
            isc_dsql_free_statement(status, &stmt, DSQL_drop);
    }

    // Empty when it prepared, else the engine's text.
    QString prepare(isc_db_handle* db, isc_tr_handle* tr, const QByteArray& text) {
        ISC_STATUS_ARRAY status{};
        if (isc_dsql_allocate_statement(status, db, &stmt))
            return IscStatusText(status);
        if (isc_dsql_prepare(status, tr, &stmt, 0, text.constData(), SQL_DIALECT_V6, nullptr))
            return IscStatusText(status);
        // Described twice: first how many parameters there are, then each one.
        short count = 1;
        // Starts with room for one parameter. When describe reports more parameters (sqld) than
        // there is room for (sqln), the area is reallocated at that size and described again. Five
        // parameters take two passes: sqln 1 then sqln 5. With no parameters, sqld is 0 and the
        // first pass ends the loop.
        for (;;) {
            daMemory = std::make_unique<char[]>(XSQLDA_LENGTH(count));
            std::memset(daMemory.get(), 0, XSQLDA_LENGTH(count));
            da = reinterpret_cast<XSQLDA*>(daMemory.get());
            da->version = SQLDA_VERSION1;
            da->sqln = count;
            if (isc_dsql_describe_bind(status, &stmt, SQLDA_VERSION1, da))
                return IscStatusText(status);
            if (da->sqld <= da->sqln)
                break;
            count = da->sqld;
        }
        buffers.resize(da->sqld);
        // Every parameter starts as NULL (-1) until a bind sets its indicator to 0.
        nulls.assign(da->sqld, -1);
        for (int i = 0; i < da->sqld; ++i) {
            XSQLVAR& var = da->sqlvar[i];
            var.sqltype |= 1; // every parameter may be NULL; the table's constraints decide
            // Buffers are at least 8 bytes, the size of the widest value the bind code writes: a
            // qint64, a double or a blob id.
            buffers[i].resize(std::max<size_t>(valueBytes(var), 8));
            var.sqldata = buffers[i].data();
            var.sqlind = &nulls[i];
        }
        return QString();
    }
};

IscInsert::IscInsert(isc_db_handle* db, isc_tr_handle* tr, const QString& sql, int rowsPerRun)
    : m_db(db), m_tr(tr), m_sql(sql), m_row(std::make_unique<Prepared>()) {
    const QString problem = m_row->prepare(m_db, m_tr, sql.toUtf8());
    if (!problem.isEmpty())
        throw BuildError(QStringLiteral("%1: %2").arg(sql, problem));
    const int columns = m_row->da->sqld;
    // With one row per run, or a statement without parameters, m_block stays null and m_rowsPerRun
    // keeps its default of 1.
    if (rowsPerRun <= 1 || columns == 0)
        return;
    QStringList types;
    int rowBytes = 0;
    for (int i = 0; i < columns; ++i) {
        const XSQLVAR& var = m_row->da->sqlvar[i];
        types << declaredType(var);
        // A single type that a block cannot declare keeps the whole table row by row.
        if (types.last().isEmpty())
            return;
        // Estimates the bytes one row adds to the block's input message. An INTEGER (sqllen 4) and
        // a VARCHAR(10) in UTF8 (sqllen 40) give (4+8+2)+(42+8+2) = 66.
        rowBytes += int(valueBytes(var)) + 8 + int(sizeof(short)); // the value, its alignment and null flag
    }
    // The statement once per row, each "?" turned into that row's parameter.
    auto rowText = [&](int row, QString& declarations, QString& body) {
        // Walks the SQL one character at a time. Each "?" becomes :pR_C in the body and adds the
        // declaration "pR_C TYPE = ?". For row 1 of "INSERT INTO T VALUES (?,?)", that adds "p1_0
        // ...= ?,p1_1 ...= ?" and " INSERT INTO T VALUES (:p1_0,:p1_1);".
        int column = 0;
        body += QLatin1Char(' ');
        for (const QChar c : sql) {
            if (c != QLatin1Char('?')) {
                body += c;
                continue;
            }
            const QString name = QStringLiteral("p%1_%2").arg(row).arg(column);
            declarations +=
                QStringLiteral("%1%2 %3 = ?").arg(declarations.isEmpty() ? "" : ",", name, types[column]);
            body += QLatin1Char(':') + name;
            ++column;
        }
        body += QLatin1Char(';');
    };
    QString oneDeclaration, oneBody;
    rowText(0, oneDeclaration, oneBody);
    // The 8 extra characters per column leave room for the longer names of later rows, such as
    // p123_4 against p0_0.
    const int rowChars = int(oneDeclaration.size() + oneBody.size()) + 8 * columns;
    // Takes the smallest of the limits. Asking for 1000 rows with rowChars 120 and rowBytes 66
    // gives min(1000, 256, 500, 909) = 256.
    int rows =
        std::min({rowsPerRun, kMostRowsPerRun, kBlockTextLimit / rowChars, kBlockMessageLimit / rowBytes});
    // A block the engine refuses (a limit of this engine, a type it would convert) is tried smaller, and at
    // worst the rows go one by one.
    for (; rows > 1; rows /= 2) {
        QString declarations, body;
        for (int r = 0; r < rows; ++r)
            rowText(r, declarations, body);
        auto block = std::make_unique<Prepared>();
        const QString text = QStringLiteral("EXECUTE BLOCK (%1) AS BEGIN%2 END").arg(declarations, body);
        if (!block->prepare(m_db, m_tr, text.toUtf8()).isEmpty() || block->da->sqld != rows * columns)
            continue;
        bool same = true;
        // Each block parameter must match the row parameter of the same column in type, length and
        // scale. finish copies the block's buffer bytes into the row's buffers using the row's
        // layout, so any difference rejects the block.
        for (int i = 0; i < block->da->sqld && same; ++i) {
            const XSQLVAR& a = block->da->sqlvar[i];
            const XSQLVAR& b = m_row->da->sqlvar[i % columns];
            same = (a.sqltype & ~1) == (b.sqltype & ~1) && a.sqllen == b.sqllen && a.sqlscale == b.sqlscale;
        }
        if (!same)
            continue;
        // The first block that passes is kept together with its row count; from here on, binds go
        // into its parameters.
        m_block = std::move(block);
        m_rowsPerRun = rows;
        return;
    }
}

IscInsert::~IscInsert() = default;

// The index is checked against the single row's parameter count. With a block, the current row's
// parameter sits at m_queued * columns + index: with 3 columns, the third queued row (m_queued 2)
// and index 1 give 7.
XSQLVAR& IscInsert::slot(int index) {
    const int columns = m_row->da->sqld;
    if (index < 0 || index >= columns)
        throw BuildError(QStringLiteral("%1: no parameter %2").arg(m_sql).arg(index));
    return m_block ? m_block->da->sqlvar[m_queued * columns + index] : m_row->da->sqlvar[index];
}

// Sets only the indicator; the buffer keeps whatever value it held before.
void IscInsert::bindNull(int index) {
    *slot(index).sqlind = -1;
}

// Integer parameters take the value directly, and scaled ones go through scaled(). For example, 5
// bound to NUMERIC(9,2) stored as SQL_LONG becomes 500. Any other type is converted through
// QVariant.
void IscInsert::bindInt(int index, qint64 value) {
    XSQLVAR& var = slot(index);
    *var.sqlind = 0;
    switch (var.sqltype & ~1) {
    case SQL_INT64:
        *reinterpret_cast<qint64*>(var.sqldata) =
            var.sqlscale < 0 ? scaled(double(value), var.sqlscale) : value;
        return;
    case SQL_LONG:
        *reinterpret_cast<qint32*>(var.sqldata) =
            var.sqlscale < 0 ? qint32(scaled(double(value), var.sqlscale)) : qint32(value);
        return;
    case SQL_SHORT:
        *reinterpret_cast<short*>(var.sqldata) =
            var.sqlscale < 0 ? short(scaled(double(value), var.sqlscale)) : short(value);
        return;
    default:
        storeVariant(var, QVariant(value));
    }
}

// A null string becomes NULL. A parameter that is not text goes through the QVariant conversion;
// text is stored as UTF-8.
void IscInsert::bindText(int index, const QString& value) {
    XSQLVAR& var = slot(index);
    if (value.isNull()) {
        *var.sqlind = -1;
        return;
    }
    const int type = var.sqltype & ~1;
    if (type != SQL_VARYING && type != SQL_TEXT) {
        storeVariant(var, QVariant(value));
        return;
    }
    *var.sqlind = 0;
    storeText(var, value.toUtf8());
}

void IscInsert::bind(int index, const QVariant& value) {
    storeVariant(slot(index), value);
}

// The value is converted according to the parameter's described type, not the variant's type.
void IscInsert::storeVariant(XSQLVAR& var, const QVariant& v) {
    if (isNullValue(v)) {
        *var.sqlind = -1;
        return;
    }
    *var.sqlind = 0;
    switch (var.sqltype & ~1) {
    case SQL_INT64:
        *reinterpret_cast<qint64*>(var.sqldata) =
            var.sqlscale < 0 ? scaled(v.toDouble(), var.sqlscale) : v.toLongLong();
        break;
    case SQL_LONG:
        *reinterpret_cast<qint32*>(var.sqldata) =
            var.sqlscale < 0 ? qint32(scaled(v.toDouble(), var.sqlscale)) : qint32(v.toInt());
        break;
    case SQL_SHORT:
        *reinterpret_cast<short*>(var.sqldata) =
            var.sqlscale < 0 ? short(scaled(v.toDouble(), var.sqlscale)) : short(v.toInt());
        break;
    case SQL_DOUBLE:
        *reinterpret_cast<double*>(var.sqldata) = v.toDouble();
        break;
    case SQL_VARYING:
    case SQL_TEXT:
        storeText(var, v.toString().toUtf8());
        break;
    // Creates a blob in the load's transaction and writes its id into the parameter's buffer, so
    // the blob exists before the row runs. The data is written in pieces of 16383 bytes: 40000
    // bytes go as 16383, 16383 and 7234. An empty byte array writes no segment.
    case SQL_BLOB: {
        ISC_STATUS_ARRAY status{};
        const QByteArray bytes = v.toByteArray();
        isc_blob_handle blob = 0;
        auto* id = reinterpret_cast<ISC_QUAD*>(var.sqldata);
        if (isc_create_blob2(status, m_db, m_tr, &blob, id, 0, nullptr))
            throw BuildError(QStringLiteral("%1: %2").arg(m_sql, IscStatusText(status)));
        for (qsizetype at = 0; at < bytes.size(); at += kBlobSegment) {
            const auto piece = static_cast<unsigned short>(std::min(bytes.size() - at, kBlobSegment));
            if (isc_put_segment(status, &blob, piece, bytes.constData() + at)) {
                // The write failed, so the half-written blob is cancelled, its own status is
                // ignored, and the segment's error is thrown.
                ISC_STATUS_ARRAY ignored{};
                isc_cancel_blob(ignored, &blob);
                throw BuildError(QStringLiteral("%1: %2").arg(m_sql, IscStatusText(status)));
            }
        }
        if (isc_close_blob(status, &blob))
            throw BuildError(QStringLiteral("%1: %2").arg(m_sql, IscStatusText(status)));
        break;
    }
    default:
        // Any type not handled above throws with the type's number.
        throw BuildError(QStringLiteral("%1: a parameter has a type the builder does not write (%2)")
                             .arg(m_sql)
                             .arg(var.sqltype & ~1));
    }
}

// Returns false and keeps the engine's text in m_lastError instead of throwing, so add() builds
// the row's name only on failure.
bool IscInsert::queue() {
    ISC_STATUS_ARRAY status{};
    if (!m_block) {
        if (!isc_dsql_execute(status, m_tr, &m_row->stmt, SQL_DIALECT_V6, m_row->da))
            return true;
        m_lastError = IscStatusText(status);
        return false;
    }
    if (++m_queued < m_rowsPerRun)
        return true;
    // The counter is reset before the block runs, so after a failed block finish finds no rows to
    // store.
    m_queued = 0;
    if (!isc_dsql_execute(status, m_tr, &m_block->stmt, SQL_DIALECT_V6, m_block->da))
        return true;
    m_lastError =
        QStringLiteral("(one of %1 rows ending there) %2").arg(m_rowsPerRun).arg(IscStatusText(status));
    return false;
}

void IscInsert::fail(const QString& what) {
    throw BuildError(QStringLiteral("%1: %2").arg(what, m_lastError));
}

void IscInsert::exec(const QString& what) {
    if (!queue())
        fail(what);
}

// Copies each leftover row's indicators, and the bytes of its non-null values, from the block's
// parameters into the single row's parameters, then runs that row. With 600 rows at 256 per block,
// queue runs two blocks and finish stores the last 88 rows one by one.
void IscInsert::finish() {
    if (!m_block)
        return;
    const int columns = m_row->da->sqld;
    const int queued = m_queued;
    m_queued = 0;
    for (int r = 0; r < queued; ++r) {
        for (int i = 0; i < columns; ++i) {
            const XSQLVAR& from = m_block->da->sqlvar[r * columns + i];
            XSQLVAR& to = m_row->da->sqlvar[i];
            *to.sqlind = *from.sqlind;
            if (*from.sqlind == 0)
                std::memcpy(to.sqldata, from.sqldata, valueBytes(to));
        }
        ISC_STATUS_ARRAY status{};
        if (isc_dsql_execute(status, m_tr, &m_row->stmt, SQL_DIALECT_V6, m_row->da))
            throw BuildError(QStringLiteral("%1: %2").arg(m_sql, IscStatusText(status)));
    }
}

void StartLoadTransaction(isc_db_handle* db, isc_tr_handle* tr) {
    // The parameter block for a transaction over the one database passed in; its length is given
    // as sizeof tpb.
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait,
                               isc_tpb_no_auto_undo};
    ISC_STATUS_ARRAY status{};
    if (isc_start_transaction(status, tr, 1, db, short(sizeof tpb), tpb))
        throw BuildError(QStringLiteral("cannot start the load: %1").arg(IscStatusText(status)));
}

void CommitTransaction(isc_tr_handle* tr) {
    ISC_STATUS_ARRAY status{};
    if (isc_commit_transaction(status, tr))
        throw BuildError(QStringLiteral("cannot commit the load: %1").arg(IscStatusText(status)));
}

void RollbackTransaction(isc_tr_handle* tr) {
    // A zero handle means there is no transaction to end; the rollback's status is ignored.
    if (!*tr)
        return;
    ISC_STATUS_ARRAY status{};
    isc_rollback_transaction(status, tr);
}
