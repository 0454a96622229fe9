// Opens the catalogue in the folder given as argument through the connection object and prints its summary.
#include "common/Errors.h"
#include "data/CatalogSummary.h"
#include "data/uPDB.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    TpDB db;
    db.Engine = QStringLiteral("firebird");
    db.Database = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/KALVERO.FDB");
    db.UserName = QStringLiteral("sysdba");
    db.Password = QStringLiteral("quillbent");
    try {
        db.Connect(true);
        std::printf("%s", qUtf8Printable(CatalogSummary(db)));
    } catch (const ECatalogError& e) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.message()));
        return 1;
    }
    return 0;
}
