#include "CatalogLayout.h"

#include "data/uPDB.h"

#include <QSqlRecord>

QStringList PatternListTables() {
    return {QStringLiteral("p_makers"),      QStringLiteral("p_picture"),  QStringLiteral("p_site"),
            QStringLiteral("p_pictinparts"), QStringLiteral("p_partscat"), QStringLiteral("p_size")};
}

QStringList TablesHoldingColumn(TpDB& db, const QString& column, const QStringList& tables) {
    // The driver's own table description works on every engine the catalogue may sit on.
    QStringList holders;
    for (const QString& table : tables) {
        const QSqlRecord record = db.TableRecord(table);
        for (int i = 0; i < record.count(); ++i)
            if (record.fieldName(i).compare(column, Qt::CaseInsensitive) == 0)
                holders << table;
    }
    return holders;
}

PatternListForm ReadPatternListForm(TpDB& db) {
    const QStringList tables = PatternListTables();
    return ChoosePatternListForm(TablesHoldingColumn(db, QStringLiteral("cNM_maker_short"), tables),
                                 TablesHoldingColumn(db, QStringLiteral("nid_brand"), tables));
}
