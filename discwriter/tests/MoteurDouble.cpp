/*
 * Answers the burning engine's calls from the fields of one MoteurDouble and records most of the
 * calls that act on the engine as text. The free functions stand in a table, kDouble, which
 * MoteurDoubleInstalle puts in place of the current one for its lifetime; they find their data
 * through g_moteur. State queries take the double's lock, because a burner may poll from another
 * thread while a test reads. A burn runs through GetComponentState: Burn stores the completion,
 * each query consumes a scripted state, and the query after the last one calls the completion.
 */
#include "MoteurDouble.h"

#include "platform/clock.h"

#include <algorithm>

namespace
{

// The table holds plain functions with no context argument, so the current double has to be
// reachable from here.
MoteurDouble* g_moteur = nullptr;

// Valid only while a MoteurDoubleInstalle is alive; outside that scope g_moteur is null.
MoteurDouble& M()
{
    return *g_moteur;
}

using Verrou = std::lock_guard<std::recursive_mutex>;

// Building a std::string from a null pointer is undefined, so a null argument is recorded as
// "(null)".
std::string texte(const char* t)
{
    return t ? t : "(null)";
}

// The caller must hold the lock, as the result points into peripheriques. An index past the end
// counts as no recorder: with one recorder, selection 1 gives null just as -1 does.
const MoteurDouble::Peripherique* choisi()
{
    const int i = M().selection;
    return i < 0 || i >= static_cast<int>(M().peripheriques.size())
               ? nullptr
               : &M().peripheriques[static_cast<std::size_t>(i)];
}

unsigned char GetDeviceCount()
{
    Verrou v(M().verrou);
    return static_cast<unsigned char>(M().peripheriques.size());
}

void SelectDevice(unsigned char index)
{
    Verrou v(M().verrou);
    // 255 means no recorder and becomes -1, which choisi turns into null. The selection is kept in
    // its field and not recorded among the calls.
    M().selection = index == 255 ? -1 : index;
}

int DeviceIsBurner()
{
    Verrou v(M().verrou);
    return choisi() && choisi()->graveur;
}

int DeviceCan(unsigned char capacite)
{
    Verrou v(M().verrou);
    // Writing DVDs is the one capability that can be answered with 1; any other code gives 0, even
    // for a DVD recorder.
    return choisi() && capacite == BURNENGINE_CAN_WRITE_DVD && choisi()->dvd ? 1 : 0;
}

unsigned char GetDeviceMaxWriteSpeed()
{
    Verrou v(M().verrou);
    return choisi() ? choisi()->vitessePeripherique : 0;
}

unsigned char GetMaxWriteSpeed()
{
    Verrou v(M().verrou);
    return choisi() ? choisi()->vitesseDisque : 0;
}

void SetWriteSpeed(unsigned char vitesse)
{
    // No lock is taken here because Note takes it.
    M().Note("SetWriteSpeed(" + std::to_string(vitesse) + ")");
}

int TestUnitReady()
{
    Verrou v(M().verrou);
    return M().pret;
}

unsigned char DiscIs()
{
    Verrou v(M().verrou);
    // Stamped under the same lock as the answer, so the instants stay in the order of the queries.
    M().instantsDiscIs.push_back(platform::current_clock().nowMs());
    return M().genre;
}

int Writable()
{
    Verrou v(M().verrou);
    return M().inscriptible;
}

unsigned char SessionsOnDisc()
{
    Verrou v(M().verrou);
    return M().sessions;
}

unsigned long GetFreeBlocksOnDisc()
{
    Verrou v(M().verrou);
    return M().blocsLibres;
}

unsigned long GetTotalBlocksOnDisc()
{
    Verrou v(M().verrou);
    return M().blocsTotal;
}

int LockMedium()
{
    M().Note("LockMedium");
    return 1;
}

int UnlockMedium()
{
    M().Note("UnlockMedium");
    return 1;
}

int EjectMedium()
{
    M().Note("EjectMedium");
    return 1;
}

void ClearAll()
{
    M().Note("ClearAll");
}

int ImportSession(unsigned char session, const char* chemin)
{
    M().Note("ImportSession(" + std::to_string(session) + "," + texte(chemin) + ")");
    return 1;
}

int CreateDir(const char* parent, const char* nom)
{
    M().Note("CreateDir(" + texte(parent) + "," + texte(nom) + ")");
    return 1;
}

int InsertFile(const char* dossier, const char* source)
{
    // Recorded before the refusal is decided, so a refused insertion still shows up in Appels.
    M().Note("InsertFile(" + texte(dossier) + "," + texte(source) + ")");
    Verrou v(M().verrou);
    return M().insertionsRefusees ? 0 : 1;
}

int InsertDir(const char* dossier, const char* source, const char* masque, int recursif, int cinquieme)
{
    M().Note("InsertDir(" + texte(dossier) + "," + texte(source) + "," + texte(masque) + "," +
             std::to_string(recursif) + "," + std::to_string(cinquieme) + ")");
    Verrou v(M().verrou);
    return M().insertionsRefusees ? 0 : 1;
}

int Prepare()
{
    M().Note("Prepare");
    return 1;
}

unsigned long GetImageSize()
{
    Verrou v(M().verrou);
    return M().tailleImage;
}

void SetVolumeID(const char* volume)
{
    M().Note("SetVolumeID(" + texte(volume) + ")");
}

void SetCacheSize(int taille)
{
    M().Note("SetCacheSize(" + std::to_string(taille) + ")");
}

void SetTestWrite(int test)
{
    M().Note("SetTestWrite(" + std::to_string(test) + ")");
}

int GetBurnProof()
{
    Verrou v(M().verrou);
    return M().burnProof ? 1 : 0;
}

void SetBurnProof(int actif)
{
    M().Note("SetBurnProof(" + std::to_string(actif) + ")");
}

int GetFinalizeDisc()
{
    Verrou v(M().verrou);
    return M().finalise;
}

int Burn(CALL_Completion fin, void* utilisateur)
{
    Verrou v(M().verrou);
    // Note locks again while this function already holds the lock, which is why the mutex is
    // recursive. The call is recorded even when the burn is then refused.
    M().Note("Burn");
    if (!M().gravureDemarre)
        return 0;
    M().fin = fin;
    M().utilisateur = utilisateur;
    return 1;
}

// Each query gives the next scripted state; past the last one the burn ends, as the engine's watcher ends it.
int GetComponentState()
{
    CALL_Completion fin = nullptr;
    void* utilisateur = nullptr;
    int etat = BURNENGINE_STATE_FINISHED;
    {
        Verrou v(M().verrou);
        if (!M().etats.empty())
        {
            etat = M().etats.front();
            M().etats.pop_front();
            // Only a writing state advances the block count, and the last value stays once
            // progression runs out: three writing states with progression {10, 20} report 10, 20,
            // 20.
            if (etat == BURNENGINE_STATE_WRITING && !M().progression.empty())
            {
                M().blocsEcrits = M().progression.front();
                M().progression.pop_front();
            }
            return etat;
        }
        // Taking the completion out under the lock makes it run once per burn; later queries find
        // null and just return the finished state.
        std::swap(fin, M().fin);
        utilisateur = M().utilisateur;
    }
    // Called after the lock is released, so a completion that waits for another thread using the
    // double cannot deadlock on it.
    if (fin)
        fin(M().codeFin, utilisateur);
    return etat;
}

unsigned long GetBlocksWritten()
{
    Verrou v(M().verrou);
    return M().blocsEcrits;
}

int AbortBurn()
{
    M().Note("AbortBurn");
    return 1;
}

const char* GetLastError()
{
    Verrou v(M().verrou);
    // The pointer refers to raison's own buffer, so raison must not change while the caller still
    // reads the text.
    return M().raison.c_str();
}

// The entries are matched to the members of SAppelsMoteur by position. Several share a signature,
// such as LockMedium and UnlockMedium, so swapping them would still compile and answer the wrong
// call.
constexpr SAppelsMoteur kDouble{
    GetDeviceCount,
    SelectDevice,
    DeviceIsBurner,
    DeviceCan,
    GetDeviceMaxWriteSpeed,
    GetMaxWriteSpeed,
    SetWriteSpeed,
    TestUnitReady,
    DiscIs,
    Writable,
    SessionsOnDisc,
    GetFreeBlocksOnDisc,
    GetTotalBlocksOnDisc,
    LockMedium,
    UnlockMedium,
    EjectMedium,
    ClearAll,
    ImportSession,
    CreateDir,
    InsertFile,
    InsertDir,
    Prepare,
    GetImageSize,
    SetVolumeID,
    SetCacheSize,
    SetTestWrite,
    GetBurnProof,
    SetBurnProof,
    GetFinalizeDisc,
    Burn,
    GetComponentState,
    GetBlocksWritten,
    AbortBurn,
    GetLastError,
};

} // namespace

void MoteurDouble::PresenteDisque(unsigned char genreDisque, bool inscriptibleDisque,
                                  unsigned char sessionsDisque, unsigned long libres, unsigned long total)
{
    // One lock covers the five writes, so no query can run between them and see half of the new
    // disc.
    Verrou v(verrou);
    genre = genreDisque;
    inscriptible = inscriptibleDisque;
    sessions = sessionsDisque;
    blocsLibres = libres;
    blocsTotal = total;
}

void MoteurDouble::Note(std::string appel)
{
    Verrou v(verrou);
    appels.push_back(std::move(appel));
}

std::vector<std::string> MoteurDouble::Appels() const
{
    // Returns a copy, so the caller can go through it while another thread keeps recording.
    Verrou v(verrou);
    return appels;
}

int MoteurDouble::Nombre(const std::string& appel) const
{
    Verrou v(verrou);
    // Compares the whole recorded text, arguments included: "SetWriteSpeed" does not count
    // "SetWriteSpeed(4)".
    return static_cast<int>(std::count(appels.begin(), appels.end(), appel));
}

MoteurDoubleInstalle::MoteurDoubleInstalle(MoteurDouble& moteur)
{
    // Set before the table is installed, so the first call through it already finds the double.
    g_moteur = &moteur;
    m_Precedent = InstalleAppelsMoteur(&kDouble);
}

MoteurDoubleInstalle::~MoteurDoubleInstalle()
{
    // The previous table goes back first, so that new calls no longer come here when g_moteur is
    // cleared. The pointer is cleared, not restored, so installs are meant to be used one at a
    // time.
    InstalleAppelsMoteur(m_Precedent);
    g_moteur = nullptr;
}
