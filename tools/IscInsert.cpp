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

// The Qt SQL layer's idea of NULL: no value, or a null string or byte array.
bool isNullValue(const QVariant& v) {
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->isNull();
    default:
        return false;
    }
}

qint64 scaled(const QVariant& v, short scale) {
    return qint64(std::floor(0.5 + v.toDouble() * std::pow(10.0, -scale)));
}

} // namespace

IscInsert::IscInsert(isc_db_handle* db, isc_tr_handle* tr, const QString& sql)
    : m_db(db), m_tr(tr), m_sql(sql) {
    ISC_STATUS_ARRAY status{};
    if (isc_dsql_allocate_statement(status, m_db, &m_stmt))
        throw BuildError(QStringLiteral("%1: %2").arg(sql, IscStatusText(status)));
    const QByteArray text = sql.toUtf8();
    if (isc_dsql_prepare(status, m_tr, &m_stmt, 0, text.constData(), SQL_DIALECT_V6, nullptr)) {
        isc_dsql_free_statement(status, &m_stmt, DSQL_drop);
        throw BuildError(QStringLiteral("%1: %2").arg(sql, IscStatusText(status)));
    }
    // Described twice: first how many parameters there are, then each one.
    short count = 1;
    for (;;) {
        m_daMemory = std::make_unique<char[]>(XSQLDA_LENGTH(count));
        std::memset(m_daMemory.get(), 0, XSQLDA_LENGTH(count));
        m_da = reinterpret_cast<XSQLDA*>(m_daMemory.get());
        m_da->version = SQLDA_VERSION1;
        m_da->sqln = count;
        if (isc_dsql_describe_bind(status, &m_stmt, SQLDA_VERSION1, m_da)) {
            isc_dsql_free_statement(status, &m_stmt, DSQL_drop);
            throw BuildError(QStringLiteral("%1: %2").arg(sql, IscStatusText(status)));
        }
        if (m_da->sqld <= m_da->sqln)
            break;
        count = m_da->sqld;
    }
    m_buffers.resize(m_da->sqld);
    m_nulls.assign(m_da->sqld, -1);
    m_values.resize(m_da->sqld);
    for (int i = 0; i < m_da->sqld; ++i) {
        XSQLVAR& var = m_da->sqlvar[i];
        var.sqltype |= 1; // every parameter may be NULL; the table's constraints decide
        const int type = var.sqltype & ~1;
        m_buffers[i].resize(type == SQL_VARYING ? var.sqllen + sizeof(short) : std::max<int>(var.sqllen, 8));
        var.sqldata = m_buffers[i].data();
        var.sqlind = &m_nulls[i];
    }
}

IscInsert::~IscInsert() {
    ISC_STATUS_ARRAY status{};
    isc_dsql_free_statement(status, &m_stmt, DSQL_drop);
}

void IscInsert::bind(int index, const QVariant& value) {
    if (index < 0 || index >= int(m_values.size()))
        throw BuildError(QStringLiteral("%1: no parameter %2").arg(m_sql).arg(index));
    m_values[index] = value;
}

void IscInsert::exec(const QString& what) {
    ISC_STATUS_ARRAY status{};
    for (int i = 0; i < m_da->sqld; ++i) {
        XSQLVAR& var = m_da->sqlvar[i];
        const QVariant& v = m_values[i];
        if (isNullValue(v)) {
            m_nulls[i] = -1;
            continue;
        }
        m_nulls[i] = 0;
        switch (var.sqltype & ~1) {
        case SQL_INT64:
            *reinterpret_cast<qint64*>(var.sqldata) =
                var.sqlscale < 0 ? scaled(v, var.sqlscale) : v.toLongLong();
            break;
        case SQL_LONG:
            *reinterpret_cast<qint32*>(var.sqldata) =
                var.sqlscale < 0 ? qint32(scaled(v, var.sqlscale)) : qint32(v.toInt());
            break;
        case SQL_SHORT:
            *reinterpret_cast<short*>(var.sqldata) =
                var.sqlscale < 0 ? short(scaled(v, var.sqlscale)) : short(v.toInt());
            break;
        case SQL_DOUBLE:
            *reinterpret_cast<double*>(var.sqldata) = v.toDouble();
            break;
        case SQL_VARYING: {
            const QByteArray text = v.toString().toUtf8();
            const short length = short(std::min<qsizetype>(text.size(), var.sqllen));
            std::memcpy(var.sqldata, &length, sizeof length);
            std::memcpy(var.sqldata + sizeof length, text.constData(), size_t(length));
            break;
        }
        case SQL_TEXT: {
            const QByteArray text = v.toString().toUtf8().leftJustified(var.sqllen, ' ', true);
            std::memcpy(var.sqldata, text.constData(), size_t(var.sqllen));
            break;
        }
        case SQL_BLOB: {
            const QByteArray bytes = v.toByteArray();
            isc_blob_handle blob = 0;
            auto* id = reinterpret_cast<ISC_QUAD*>(var.sqldata);
            if (isc_create_blob2(status, m_db, m_tr, &blob, id, 0, nullptr))
                throw BuildError(QStringLiteral("%1: %2").arg(what, IscStatusText(status)));
            for (qsizetype at = 0; at < bytes.size(); at += kBlobSegment) {
                const auto piece = static_cast<unsigned short>(std::min(bytes.size() - at, kBlobSegment));
                if (isc_put_segment(status, &blob, piece, bytes.constData() + at)) {
                    ISC_STATUS_ARRAY ignored{};
                    isc_cancel_blob(ignored, &blob);
                    throw BuildError(QStringLiteral("%1: %2").arg(what, IscStatusText(status)));
                }
            }
            if (isc_close_blob(status, &blob))
                throw BuildError(QStringLiteral("%1: %2").arg(what, IscStatusText(status)));
            break;
        }
        default:
            throw BuildError(QStringLiteral("%1: parameter %2 has a type the builder does not write (%3)")
                                 .arg(m_sql)
                                 .arg(i)
                                 .arg(var.sqltype & ~1));
        }
    }
    if (isc_dsql_execute(status, m_tr, &m_stmt, SQL_DIALECT_V6, m_da))
        throw BuildError(QStringLiteral("%1: %2").arg(what, IscStatusText(status)));
}

void StartLoadTransaction(isc_db_handle* db, isc_tr_handle* tr) {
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
    if (!*tr)
        return;
    ISC_STATUS_ARRAY status{};
    isc_rollback_transaction(status, tr);
}
