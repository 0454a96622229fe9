/*
 * Builds a short plain-text summary of the catalogue's contents for display: one list of makers
 * followed by four counts. Each count is a separate statement on the same connection, run in the
 * order the lines appear.
 */
#include "CatalogSummary.h"

#include "uPDB.h"

QString CatalogSummary(TpDB& db) {
    QString makers;
    // Each maker appears as its site number and short name, in site order, separated by ", ",
    // giving for example "3 ABC, 7 DEF". When OpenQuery yields nothing, the makers line stays
    // empty and the counts are still read.
    if (auto ds = db.OpenQuery(
            QStringLiteral("select nid_site, cNM_maker_short from p_makers order by nid_site"))) {
        for (ds->first(); !ds->eof(); ds->next())
            makers += QStringLiteral("%1%2 %3").arg(makers.isEmpty() ? QString() : QStringLiteral(", "),
                                                    ds->value(0).toString(), ds->value(1).toString());
    }
    const int patterns = db.QueryInt(QStringLiteral("select count(*) from p_picture"));
    const int discontinued = db.QueryInt(QStringLiteral("select count(*) from p_picture where narchive = 1"));
    const int sizes = db.QueryInt(QStringLiteral("select count(*) from p_size"));
    const int pictures = db.QueryInt(QStringLiteral("select count(*) from p_images"));
    return QStringLiteral("makers: %1\npatterns: %2 (%3 discontinued)\nsizes: %4\nstored pictures: %5\n")
        .arg(makers)
        .arg(patterns)
        .arg(discontinued)
        .arg(sizes)
        .arg(pictures);
}
