/*
 * Decides which catalogue edition folder to open: the program's own folder or one edition kept in
 * the edition store. The choice is held in one process-wide TEditionChoice. Decide collects the
 * candidates: the program folder first, then each stored edition with its problem text. Choose
 * picks one through ChooseEdition and reads the picked folder's edition info. Opening, OpenedOnce
 * and FallBack then record in the store how opening went. ChooseEditionToOpen resets the choice
 * and decides only for the embedded KALVERO.FDB beside the program; PointAtChosenEdition then
 * moves ProgramDir and the database path to the chosen folder.
 */
#include "EditionChoice.h"

#include "common/uGlobal.h"
#include "data/CatalogSettings.h"

#include <QDir>
#include <cstdio>

namespace {

QString WithSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString Described(const EditionInfo& info) {
    const QString caption = EditionCaption(info);
    // Lower-cases the first letter so the caption reads mid-sentence in FallBack's note.
    return caption.isEmpty() ? QStringLiteral("прежний выпуск") : caption.left(1).toLower() + caption.mid(1);
}

} // namespace

TEditionChoice& CurrentEdition() {
    static TEditionChoice choice;
    return choice;
}

void TEditionChoice::Decide(const QString& programDir) {
    *this = TEditionChoice();
    m_programFolder = WithSlash(programDir);
    QString problem;
    m_trusted = ReadEditionInfo(m_programFolder, &problem);
    // Problems reading the edition info or the settings are printed and the decision goes on.
    if (!problem.isEmpty())
        std::fprintf(stderr, "KalveroCatalog: %s\n", qUtf8Printable(problem));
    m_settings = ReadUpdateSettings(m_programFolder);
    if (!m_settings.problem.isEmpty())
        std::fprintf(stderr, "KalveroCatalog: %s\n", qUtf8Printable(m_settings.problem));
    m_candidates.append({m_trusted.number, m_programFolder, false, {}});
    m_store = EditionStore::FolderFor(m_trusted);
    if (!m_store.isEmpty()) {
        const EditionStore store(m_store);
        // Leftovers are removed before listing, so only editions the store still lists become
        // candidates.
        store.RemoveLeftovers();
        for (int number : store.Editions()) {
            const QString folder = store.EditionFolder(number);
            m_candidates.append({number, WithSlash(folder), true,
                                 StoredEditionProblem(folder, number, m_trusted, ProgramVersion())});
        }
    }
    Choose();
}

void TEditionChoice::Choose() {
    m_current = ChooseEdition(m_candidates);
    // With no choice, m_current stays negative and Folder falls back to the program folder.
    m_opened = m_current >= 0 ? ReadEditionInfo(m_candidates[m_current].folder) : EditionInfo();
}

QString TEditionChoice::Folder() const {
    return m_current >= 0 ? m_candidates[m_current].folder : m_programFolder;
}

bool TEditionChoice::Stored() const {
    return m_current >= 0 && m_candidates[m_current].stored;
}

void TEditionChoice::Opening() {
    if (Stored())
        EditionStore::MarkOpening(Folder());
}

void TEditionChoice::OpenedOnce() {
    // Does nothing when there is no choice or no store.
    if (m_current < 0 || m_store.isEmpty())
        return;
    const EditionCandidate& chosen = m_candidates[m_current];
    if (chosen.stored)
        EditionStore::MarkOpened(chosen.folder);
    // The edition before is kept until this one has opened: now it has, older ones can go.
    const EditionStore store(m_store);
    // Stored editions numbered below the chosen one, or marked broken, are removed. This happens
    // even when the chosen candidate is the program folder itself.
    for (const EditionCandidate& c : std::as_const(m_candidates))
        if (c.stored && (c.number < chosen.number || EditionStore::IsBroken(c.folder)))
            store.Remove(c.number);
}

bool TEditionChoice::FallBack(const QString& why) {
    // Returns false when the open edition is not a stored one, since there is nothing to fall back
    // from.
    if (!Stored())
        return false;
    EditionCandidate& failed = m_candidates[m_current];
    EditionStore::MarkBroken(failed.folder, why);
    // Choose then runs again over the candidates, with this one's problem now set.
    failed.problem = QStringLiteral("выпуск не открылся: ") + why;
    // Never fetched again: the store remembers the number after the folder is gone.
    EditionStore(m_store).RememberTold(QStringLiteral("broken %1").arg(failed.number));
    const int number = failed.number;
    Choose();
    m_note = QStringLiteral("Новый выпуск каталога %1 не открылся: %2\nОткрыт %3.")
                 .arg(number)
                 .arg(why.section(QLatin1Char('\n'), 0, 0), Described(m_opened));
    std::fprintf(stderr, "KalveroCatalog: %s\n", qUtf8Printable(m_note));
    return true;
}

void ChooseEditionToOpen(CatalogSettings& settings) {
    TEditionChoice& choice = CurrentEdition();
    choice = TEditionChoice();
    // Editions stand in only for the catalogue file beside the program.
    if (!settings.embedded ||
        QDir::cleanPath(settings.database) != QDir::cleanPath(ProgramDir + QStringLiteral("KALVERO.FDB")))
        return;
    choice.Decide(ProgramDir);
    PointAtChosenEdition(settings);
}

void PointAtChosenEdition(CatalogSettings& settings) {
    const TEditionChoice& choice = CurrentEdition();
    // An empty program folder means Decide did not run, so the settings are left as they are.
    if (choice.ProgramFolder().isEmpty())
        return;
    SetProgramDir(choice.Folder());
    settings.database = ProgramDir + QStringLiteral("KALVERO.FDB");
}
