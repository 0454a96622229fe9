/*
 * Finds which of the pattern list statement's tables carry the maker short-name and brand-id
 * columns, using the connection's column lists. ChoosePatternListForm then picks the statement
 * form from those two lists.
 */
#include "CatalogLayout.h"

#include "data/uPDB.h"

QStringList PatternListTables() {
    return {QStringLiteral("p_makers"),      QStringLiteral("p_picture"),  QStringLiteral("p_site"),
            QStringLiteral("p_pictinparts"), QStringLiteral("p_partscat"), QStringLiteral("p_size")};
}

QStringList TablesHoldingColumn(TpDB& db, const QString& column, const QStringList& tables) {
    // The connection's kept description of the catalogue, read once for every table.
    QStringList holders;
    // The holders keep the order of tables, and each table's columns are compared ignoring case.
    for (const QString& table : tables)
        for (const QString& name : db.TableColumns(table))
            if (name.compare(column, Qt::CaseInsensitive) == 0)
                holders << table;
    return holders;
}

PatternListForm ReadPatternListForm(TpDB& db) {
    const QStringList tables = PatternListTables();
    return ChoosePatternListForm(TablesHoldingColumn(db, QStringLiteral("cNM_maker_short"), tables),
                                 TablesHoldingColumn(db, QStringLiteral("nid_brand"), tables));
}
