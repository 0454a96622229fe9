#pragma once

#include "EditionInfo.h"
#include "EditionStore.h"
#include "UpdateSettings.h"

#include <QString>
#include <QVector>

struct CatalogSettings;

// Which catalogue folder this run opens, decided at start before any database is attached: the catalogue
// beside the program (the disc), or the newest verified edition fetched into the user's own folder. A fetched
// edition that does not open gives way to the next older one, down to the catalogue beside the program.
class TEditionChoice final {
public:
    // Looks at the catalogue beside the program (programDir) and the editions stored for it.
    void Decide(const QString& programDir);

    // The catalogue beside the program and what it trusts; its settings.
    const QString& ProgramFolder() const { return m_programFolder; }
    const EditionInfo& Trusted() const { return m_trusted; }
    const UpdateSettings& Settings() const { return m_settings; }
    // The store of this catalogue's editions; empty when the catalogue trusts no key.
    const QString& StoreFolder() const { return m_store; }

    // The folder to open ("/"-terminated), whether it is a fetched edition, and its edition.
    QString Folder() const;
    bool Stored() const;
    const EditionInfo& Opened() const { return m_opened; }

    // Before each attempt to open the chosen folder, and once it has opened (connected, list shown): the
    // stored editions older than it are removed then, as are those the catalogue beside the program outdid.
    void Opening();
    void OpenedOnce();
    // Opening the chosen folder failed with `why`. A fetched edition is marked broken and the next one
    // chosen (true); for the catalogue beside the program there is nothing to fall back to (false).
    bool FallBack(const QString& why);
    // What the user is told after a fall-back; empty when none happened.
    const QString& FallbackNote() const { return m_note; }

private:
    void Choose();

    QString m_programFolder;
    EditionInfo m_trusted;
    UpdateSettings m_settings;
    QString m_store;
    QVector<EditionCandidate> m_candidates;
    int m_current = -1;
    EditionInfo m_opened;
    QString m_note;
};

// The choice of this run.
TEditionChoice& CurrentEdition();

// Decides for a catalogue opened inside the program from the file beside it, and points ProgramDir and
// settings.database at the chosen folder. Settings that name another file or a server are left alone.
void ChooseEditionToOpen(CatalogSettings& settings);
// After a fall-back: points ProgramDir and settings.database at the folder now chosen.
void PointAtChosenEdition(CatalogSettings& settings);
