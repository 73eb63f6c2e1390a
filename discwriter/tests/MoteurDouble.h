#pragma once

#include "discwriter/AppelsMoteur.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// A double of the engine's calls: presents recorders and discs a pseudo-drive
// cannot (DVD kinds, closed discs, no disc, a burn that will not start) and
// records the calls that build and burn an image.
struct MoteurDouble
{
    struct Peripherique
    {
        bool graveur = true;
        bool dvd = false;
        unsigned char vitessePeripherique = 48;
        unsigned char vitesseDisque = 40;
    };

    std::vector<Peripherique> peripheriques{Peripherique{}};
    bool pret = true;
    unsigned char genre = 2;
    bool inscriptible = true;
    unsigned char sessions = 0;
    unsigned long blocsLibres = 333000;
    unsigned long blocsTotal = 333000;
    bool finalise = true;
    bool burnProof = true;
    bool gravureDemarre = true;
    // Component states given while burning, then the end with codeFin.
    std::deque<int> etats;
    int codeFin = 0;
    unsigned long tailleImage = 100;
    unsigned long blocsEcrits = 0;
    std::deque<unsigned long> progression; // blocks written at each writing state
    bool insertionsRefusees = false;       // every file or folder insertion fails
    std::string raison;                    // the engine's last error

    // What the burner did, one line per call that changes the engine.
    std::vector<std::string> appels;
    std::vector<std::uint64_t> instantsDiscIs; // clock time of each disc kind query
    int selection = -1;

    // The disc in the recorder: its kind, whether it can be written, its sessions and blocks.
    void PresenteDisque(unsigned char genreDisque, bool inscriptibleDisque, unsigned char sessionsDisque,
                        unsigned long libres, unsigned long total);

    std::vector<std::string> Appels() const;
    int Nombre(const std::string& appel) const;
    void Note(std::string appel);

    mutable std::recursive_mutex verrou;
    CALL_Completion fin = nullptr;
    void* utilisateur = nullptr;
};

// Installs the double as the engine's calls for a scope.
class MoteurDoubleInstalle
{
  public:
    explicit MoteurDoubleInstalle(MoteurDouble& moteur);
    ~MoteurDoubleInstalle();
    MoteurDoubleInstalle(const MoteurDoubleInstalle&) = delete;
    MoteurDoubleInstalle& operator=(const MoteurDoubleInstalle&) = delete;

  private:
    const SAppelsMoteur* m_Precedent;
};
