#include "CatalogOpening.h"

#include "common/CatalogProfile.h"
#include "common/Errors.h"
#include "common/uGlobal.h"
#include "data/CatalogSettings.h"
#include "data/EmbeddedEngine.h"
#include "data/uPDB.h"
#include "platform/RuntimeDir.h"
#include "platform/TerminationSignals.h"
#include "query/OpeningLists.h"
#include "update/EditionChoice.h"

#include <QDir>
#include <QScopeGuard>
#include <utility>

namespace {

void PointDatabaseModuleAt(const CatalogSettings& settings) {
    pDB->Engine = QStringLiteral("firebird");
    pDB->Database = settings.database;
    pDB->UserName = settings.userName;
    pDB->Password = settings.password;
    pDB->Role = settings.role;
    pDB->ServerTimeoutSeconds = settings.timeoutSeconds;
}

// Opens pDB as the settings say, holding logout and Ctrl+C back while the database client loads.
void ConnectCatalog(const CatalogSettings& settings) {
    // The database client puts its own signal handlers in place as it loads: logout and Ctrl+C wait until
    // ours are back, which is before any message about the connection shows.
    TerminationSignals::holdBack();
    const auto takeBack = qScopeGuard([] { TerminationSignals::takeBack(); });
    pDB->Connect(settings.embedded);
}

} // namespace

TCatalogOpening::TCatalogOpening(std::function<void(bool, const OpeningLists&)> showOpened)
    : m_showOpened(std::move(showOpened)) {}

void TCatalogOpening::Run() {
    CatalogSettings settings;
    try {
        settings = LoadCatalogSettings(ProgramDir);
    } catch (const ECatalogError&) {
        m_refused = true;
        throw;
    }
    m_tolerances = {settings.replacementDiameterPercent, settings.replacementWidthPercent};
    // A newer verified edition in the user's own folder stands in for the catalogue beside the program.
    ChooseEditionToOpen(settings);
    PointDatabaseModuleAt(settings);
    if (settings.embedded) {
        // Without a folder of the user's own the engine would work in the machine-wide /tmp/firebird.
        const QString engineFolder = PrivateRuntimeSubDir(QStringLiteral("firebird"));
        if (engineFolder.isEmpty() && !EngineFoldersSetByUser())
            throw ECatalogError(NoPrivateEngineFolderText(PrivateRuntimeDirProblem()));
        PrepareEmbeddedEngine(engineFolder, settings.database);
    }
    try {
        OpenEdition(settings);
    } catch (const ECatalogError& e) {
        if (settings.embedded)
            throw;
        // A seat without its server has nothing to show; the message names the settings to look at.
        m_refused = true;
        throw ECatalogError(
            e.message() +
                QStringLiteral("\nНастройки места: %1").arg(QDir::toNativeSeparators(settings.file)),
            e.details());
    }
}

void TCatalogOpening::OpenEdition(CatalogSettings& settings) {
    for (;;) {
        try {
            CurrentEdition().Opening();
            ConnectCatalog(settings);
            // The profile, the first list and the checks of the start read in one transaction on a server;
            // it ends before a fallback replaces the connection.
            TReadTogether together(pDB);
            // A catalogue that brings nothing of its own keeps the window as it was built; after a fallback
            // the window is set back for the edition opened now.
            const bool profileShown = !CurrentCatalogProfile().builtin;
            // The value lists come with the profile's statement where they can.
            CatalogOpened opened = ReadCatalogOpened(*pDB);
            SetCurrentCatalogProfile(std::move(opened.profile));
            m_showOpened(profileShown || !CurrentCatalogProfile().builtin, opened.lists);
            return;
        } catch (const ECatalogError& e) {
            if (!CurrentEdition().FallBack(e.message()))
                throw;
        }
        // A fresh connection object for the folder chosen now; the failed one may hold a half-open
        // attachment.
        ReleaseDatabaseModule();
        InitDatabaseModule();
        PointAtChosenEdition(settings);
        PointDatabaseModuleAt(settings);
    }
}
