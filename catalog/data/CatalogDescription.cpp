#include "CatalogDescription.h"

#include <algorithm>

namespace {

// Lines of the packed form a row: each line is at most 5 + 1 + 5 + 1 + 31 + 1 + 1 + 1 + 31 + 1 + 1
// characters.
constexpr int kLinesPerRow = 50;

} // namespace

QString CatalogDescriptionSql() {
    // Tables are the relations without a view definition, as the driver's tables() lists them.
    return QStringLiteral(
        "select r.rdb$relation_name, iif(r.rdb$view_blr is null, 1, 0), f.rdb$field_name, d.mon$read_only "
        "from mon$database d cross join rdb$relations r "
        "left join rdb$relation_fields f on f.rdb$relation_name = r.rdb$relation_name "
        "where r.rdb$system_flag = 0 order by r.rdb$relation_id, f.rdb$field_position");
}

CatalogDescription CatalogDescriptionOfRows(const QVector<QVector<QVariant>>& rows) {
    CatalogDescription description;
    description.readOnly = !rows.isEmpty();
    for (const QVector<QVariant>& row : rows) {
        // System table names come padded; the driver gives them simplified.
        const QString name = row.value(0).toString().simplified();
        QStringList& of = description.columns[name.toUpper()];
        if (of.isEmpty() && row.value(1).toInt() == 1 && !description.tables.contains(name))
            description.tables << name;
        if (!row.value(2).isNull())
            of << row.value(2).toString().simplified();
        description.readOnly = description.readOnly && row.value(3).toInt() == 1;
    }
    return description;
}

QString PackedCatalogDescriptionSql() {
    // Lines "relation id<tab>column position<tab>relation<tab>table?<tab>column<tab>read-only", numbered so
    // that each row carries a run of them and the unpacking can put them back in order (list() keeps none).
    // The last column counts the lines, so a row lost on the way shows.
    return QStringLiteral(
               "select min(nline) nfirst, cast(list(cline, ascii_char(10)) as varchar(4000)) clines, "
               "max(nlines) nlines from (select row_number() over (order by r.rdb$relation_id, "
               "f.rdb$field_position) nline, "
               "count(*) over () nlines, r.rdb$relation_id || ascii_char(9) || "
               "coalesce(f.rdb$field_position, -1) || ascii_char(9) || trim(r.rdb$relation_name) || "
               "ascii_char(9) || iif(r.rdb$view_blr is null, 1, 0) || ascii_char(9) || "
               "coalesce(trim(f.rdb$field_name), ascii_char(9)) || ascii_char(9) || d.mon$read_only cline "
               "from mon$database d cross join rdb$relations r left join rdb$relation_fields f on "
               "f.rdb$relation_name = r.rdb$relation_name where r.rdb$system_flag = 0) lines "
               "group by (nline - 1) / %1")
        .arg(kLinesPerRow);
}

std::optional<CatalogDescription> CatalogDescriptionOfPackedRows(const QVector<QVector<QVariant>>& rows) {
    struct Line {
        int relation = 0, position = 0;
        QVector<QVariant> row;
    };
    QVector<Line> lines;
    qint64 expected = -1;
    for (const QVector<QVariant>& packed : rows) {
        if (packed.size() < kPackedDescriptionColumns)
            return std::nullopt;
        expected = packed.at(2).toLongLong();
        for (const QString& text : packed.at(1).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList fields = text.split(QLatin1Char('\t'));
            // A relation without columns: its column is a tab, so the line has one field more.
            if (fields.size() != 6 && fields.size() != 7)
                return std::nullopt;
            const bool noColumn = fields.size() == 7;
            lines.append({fields.at(0).toInt(),
                          fields.at(1).toInt(),
                          {fields.at(2), fields.at(3).toInt(), noColumn ? QVariant() : QVariant(fields.at(4)),
                           fields.back().toInt()}});
        }
    }
    if (!rows.isEmpty() && expected != lines.size())
        return std::nullopt;
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return a.relation != b.relation ? a.relation < b.relation : a.position < b.position;
    });
    QVector<QVector<QVariant>> plain;
    plain.reserve(lines.size());
    for (Line& line : lines)
        plain.append(std::move(line.row));
    return CatalogDescriptionOfRows(plain);
}
