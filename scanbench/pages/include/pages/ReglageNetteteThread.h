#pragma once

#include "link/GainsADC.h"
#include "link/TimingsCCD.h"

#include "platform/thread.h"
#include "platform/win_types.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CScannerTq4400;

// The acquisitions of the sharpness view, one after another on a worker thread while it runs:
// timings and gains sent when they changed, the line acquisition started, waited for and read
// into the shared buffer. A failure turns it idle and reaches the window as a message; the text
// is then read on the window's thread.
class CReglageNetteteThread
{
  public:
    static constexpr std::uint32_t TAILLE_BLOC = 32768;
    static constexpr int PAUSE_MS = 100;
    static constexpr int ATTENTE_MAX_MS = 10000;
    static constexpr int ATTENTE_TAMPON_MS = 3000;

    // Starts the thread, idle.
    explicit CReglageNetteteThread(CScannerTq4400* scanner);
    // Asks the thread to stop and waits for its end.
    ~CReglageNetteteThread();
    CReglageNetteteThread(const CReglageNetteteThread&) = delete;
    CReglageNetteteThread& operator=(const CReglageNetteteThread&) = delete;

    void Affecte_Fenetre(HWND fenetre, UINT message);
    void Affecte_ReglagesADC(const GainsADC& gains);
    void Affecte_TimingsCCD(const TimingsCCD& timings);
    void Affecte_TaillePM(std::uint32_t nbLignes, std::uint32_t tailleLigne);
    void Demarre() { m_EnMarche = true; }
    void Suspend() { m_EnMarche = false; }
    void Arrete();
    bool EstArrete() const { return m_Arrete; }
    bool EstEnMarche() const { return m_EnMarche; }

    // The buffer, held by the caller until LibereDonnees; null when it has none or stays taken
    // 3000 ms (nothing is held then).
    std::vector<std::uint8_t>* DonneDonnees();
    void LibereDonnees();
    // The text of the last failure.
    std::string Donne_Erreur() const;

  private:
    DWORD Boucle();
    // False when a command failed (reported).
    bool Passe();
    // The failure of a command; false.
    bool Echec(const char* commande);
    // Keeps the text, turns idle and warns the window; false.
    bool Signale(std::string texte);
    bool Prend(int delaiMs);

    CScannerTq4400* m_pScanner;
    mutable std::mutex m_Mutex; // the records, the window and the failure text
    GainsADC m_Gains{};
    TimingsCCD m_Timings{};
    std::uint32_t m_NbLignes = 0;
    std::uint32_t m_TailleLigne = 0;
    HWND m_Fenetre = nullptr;
    UINT m_Message = 0;
    std::string m_Erreur;
    std::atomic<bool> m_ReglagesChanges{false};
    std::atomic<bool> m_EnMarche{false};
    std::atomic<bool> m_ArretDemande{false};
    std::atomic<bool> m_Arrete{false};

    // The buffer and who holds it.
    std::mutex m_MutexTampon;
    std::condition_variable m_Libere;
    bool m_Pris = false;
    std::vector<std::uint8_t> m_Tampon;

    platform::Thread m_Thread;
};
