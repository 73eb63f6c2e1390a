/*
 * Acquires the sharpness lines in a loop on its own thread and lends them to the window. The
 * window side sets gains, timings and sizes under m_Mutex; Passe copies them, programs the scanner
 * when they changed, starts an acquisition, waits for its end and reads the data into m_Tampon.
 * The buffer has a separate lock and the m_Pris flag, so whoever uses it must take it and give it
 * back. A failure stops the loop, keeps its text and posts a message to the window.
 */
#include "pages/ReglageNetteteThread.h"

#include "scanner/ScannerTq4400.h"

#include "platform/clock.h"
#include "platform/window.h"

CReglageNetteteThread::CReglageNetteteThread(CScannerTq4400* scanner)
    : m_pScanner(scanner), m_Thread([this] { return Boucle(); })
{
}

// The loop looks at the stop request only between passes, so this can last as long as the pass
// under way. The members must outlive the loop, which uses them to the end.
CReglageNetteteThread::~CReglageNetteteThread()
{
    Arrete();
    while (!EstArrete())
        Sleep(PAUSE_MS);
    m_Thread.join();
}

void CReglageNetteteThread::Affecte_Fenetre(HWND fenetre, UINT message)
{
    std::lock_guard verrou(m_Mutex);
    m_Fenetre = fenetre;
    m_Message = message;
}

void CReglageNetteteThread::Affecte_ReglagesADC(const GainsADC& gains)
{
    std::lock_guard verrou(m_Mutex);
    m_Gains = gains;
    // Tells Passe to program the scanner again; without it the new values would wait for some
    // other change.
    m_ReglagesChanges = true;
}

void CReglageNetteteThread::Affecte_TimingsCCD(const TimingsCCD& timings)
{
    std::lock_guard verrou(m_Mutex);
    m_Timings = timings;
    m_ReglagesChanges = true;
}

void CReglageNetteteThread::Affecte_TaillePM(std::uint32_t nbLignes, std::uint32_t tailleLigne)
{
    std::lock_guard verrou(m_Mutex);
    m_NbLignes = nbLignes;
    m_TailleLigne = tailleLigne;
    m_ReglagesChanges = true;
}

void CReglageNetteteThread::Arrete()
{
    m_EnMarche = false;
    m_ArretDemande = true;
}

std::string CReglageNetteteThread::Donne_Erreur() const
{
    std::lock_guard verrou(m_Mutex);
    return m_Erreur;
}

// Waits for the buffer and marks it taken, or gives up after the delay. The mutex is held only for
// the flag: the owner can work at length while the other side's wait still times out.
bool CReglageNetteteThread::Prend(int delaiMs)
{
    std::unique_lock verrou(m_MutexTampon);
    if (!platform::current_clock().waitFor(verrou, m_Libere, std::chrono::milliseconds(delaiMs),
                                           [this] { return !m_Pris; }))
        return false;
    m_Pris = true;
    return true;
}

// A non-null result obliges the caller to call LibereDonnees, or each later Prend will time out.
// Null means that the buffer is busy or has no size yet.
std::vector<std::uint8_t>* CReglageNetteteThread::DonneDonnees()
{
    if (!Prend(ATTENTE_TAMPON_MS))
        return nullptr;
    if (m_Tampon.empty())
    {
        // Prend has already marked the buffer, so it must be given back here too.
        LibereDonnees();
        return nullptr;
    }
    return &m_Tampon;
}

void CReglageNetteteThread::LibereDonnees()
{
    {
        std::lock_guard verrou(m_MutexTampon);
        m_Pris = false;
    }
    // Signals after the lock is released, so a woken waiter does not run straight into it.
    platform::current_clock().noteSignal(&m_Libere);
    m_Libere.notify_all();
}

// A failed pass only puts the loop on hold; the thread ends when a stop is requested while no pass
// is wanted.
DWORD CReglageNetteteThread::Boucle()
{
    for (;;)
    {
        if (!m_EnMarche)
        {
            if (m_ArretDemande)
                break;
            Sleep(PAUSE_MS);
        }
        else if (!Passe())
            m_EnMarche = false;
        Sleep(PAUSE_MS);
    }
    m_Arrete = true;
    return 0;
}

bool CReglageNetteteThread::Echec(const char* commande)
{
    return Signale(std::string("Erreur USB/SCSI pendant le reglage nettete (") + commande + ")");
}

// Returns false in every case, so that Passe can report and fail in one statement. The text is
// stored before the message is posted, and the posting comes after the unlock and does not wait
// for the window.
bool CReglageNetteteThread::Signale(std::string texte)
{
    HWND fenetre = nullptr;
    UINT message = 0;
    {
        std::lock_guard verrou(m_Mutex);
        m_Erreur = std::move(texte);
        fenetre = m_Fenetre;
        message = m_Message;
    }
    m_EnMarche = false;
    if (fenetre)
        PostMessageA(fenetre, message, 0, 0);
    return false;
}

bool CReglageNetteteThread::Passe()
{
    GainsADC gains;
    TimingsCCD timings;
    std::uint32_t nbLignes = 0;
    std::uint32_t tailleLigne = 0;
    {
        // Works on copies, so the window can change settings during the slow scanner calls.
        std::lock_guard verrou(m_Mutex);
        gains = m_Gains;
        timings = m_Timings;
        nbLignes = m_NbLignes;
        tailleLigne = m_TailleLigne;
    }
    // Four bytes a word, plus one block to cover the remainder. With 512-byte blocks, 2 lines of
    // 100 words make 800 bytes, hence 2 blocks. An exact multiple gets a spare block.
    const std::uint32_t blocs = nbLignes * tailleLigne * 4 / TAILLE_BLOC + 1;
    if (m_ReglagesChanges.exchange(false))
    {
        if (!m_pScanner || !m_pScanner->CCD_Control_TimingRegs(timings))
            return Echec("CCD_Control_TimingRegs");
        if (!m_pScanner->ADC_Control_Gains(0, &gains))
            return Echec("ADC_Control_Gains");
        // The window's thread may be drawing from the buffer: the new size waits for the next pass.
        if (!Prend(ATTENTE_TAMPON_MS))
        {
            // The next pass sends timings and gains again too; returning true keeps the loop
            // going.
            m_ReglagesChanges = true;
            return true;
        }
        m_Tampon.assign(std::size_t(blocs) * TAILLE_BLOC, 0);
        LibereDonnees();
    }
    const std::array<std::uint32_t, 5> parametres = {0, 1, blocs, TAILLE_BLOC, 0};
    if (!m_pScanner->PRNU_Control_Debut(parametres.data()))
        return Echec("PRNU_Control_Debut");
    for (int attente = 0;;)
    {
        std::uint32_t enCours = 0;
        if (!m_pScanner->PRNU_Status_EnCours(&enCours))
            return Echec("PRNU_Status_EnCours");
        if (!enCours)
            break;
        Sleep(PAUSE_MS);
        // Counts only the pauses, so the real limit is longer by the time the status calls take.
        attente += PAUSE_MS;
        if (attente > ATTENTE_MAX_MS)
            return Signale("timeout pendant le reglage nettete (PRNU_Status_EnCours)");
    }
    // Not an error: this acquisition is dropped and the loop goes on. Holding the buffer during
    // the read keeps the window from drawing a half-filled one.
    if (!Prend(ATTENTE_TAMPON_MS))
        return true;
    const bool lu = !m_Tampon.empty() && m_pScanner->GEN_Status_LectureDataScan(
                                             m_Tampon.data(), static_cast<std::uint32_t>(m_Tampon.size()), 0);
    LibereDonnees();
    // Echec runs only when the read failed, and gives the false that stops the loop.
    return lu || Echec("GEN_Status_LectureDataScan");
}
