#pragma once

#include "tyres/TechnicalData.h"

#include <functional>

struct CatalogSettings;
struct OpeningLists;

// Opens the catalogue as the main window's creation needs it: the settings beside the program (or the seat's
// own), the edition to open, the engine's folder for a catalogue inside the process, then pDB connected. An
// edition that connects is handed to the window to show (its profile, the first list); an edition that fails
// to connect or to show gives way to the one before it, as long as there is one.
class TCatalogOpening {
public:
    // showOpened(profileChanged, opening): the window shows the edition opened now; an ECatalogError it
    // throws counts as that edition's failure. profileChanged tells that the catalogue's profile differs from
    // the one the window shows; opening holds the technical data's presence and the value lists, read in the
    // same transaction.
    explicit TCatalogOpening(
        std::function<void(bool profileChanged, const OpeningLists& opening)> showOpened);

    // Throws ECatalogError when no edition opens; for a catalogue on a server the message names the seat's
    // settings.
    void Run();
    // The program cannot go on: the settings could not be read or the catalogue's server stayed away.
    bool Refused() const { return m_refused; }
    // The replacement finder's tolerances as the settings give them.
    const ReplacementTolerances& Tolerances() const { return m_tolerances; }

private:
    void OpenEdition(CatalogSettings& settings);

    std::function<void(bool, const OpeningLists&)> m_showOpened;
    bool m_refused = false;
    ReplacementTolerances m_tolerances;
};
