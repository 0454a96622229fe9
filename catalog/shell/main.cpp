#include "KalveroApplication.h"
#include "common/uGlobal.h"
#include "data/CatalogSettings.h"
#include "data/CatalogSummary.h"
#include "data/uPDB.h"

#include <cstdio>

int main(int argc, char** argv) {
    TKalveroApplication app(argc, argv);
    InitGlobals();
    InitDatabaseModule();
    int code = 0;
    TKalveroApplication::RunHandler([&] {
        const CatalogSettings settings = LoadCatalogSettings(ProgramDir);
        pDB->Engine = QStringLiteral("firebird");
        pDB->Database = settings.database;
        pDB->UserName = settings.userName;
        pDB->Password = settings.password;
        pDB->Connect(settings.embedded);
        std::printf("%s", qUtf8Printable(CatalogSummary(*pDB)));
    });
    std::fflush(stdout);
    ReleaseDatabaseModule();
    return code;
}
