#pragma once

#include <string>

namespace CommonMachines
{

// A table-driven state machine: for each (event, state) the next state and
// the number of the function the subclass runs. The tables belong to the
// subclass and outlive the machine. Failures go to the trace log.
class CMachine
{
  public:
    CMachine(std::string nom, unsigned nbEtats, unsigned nbEvenements, unsigned nbFonctions,
             const int* const* tableFonctions, const int* const* tableEtats, int etatDepart,
             int fonctionDepart, int fonctionAbandon, int fonctionFin);
    virtual ~CMachine() = default;

    bool Start(void* argument);
    bool Event(int evenement, void* argument);
    void Dump() const;

    int Donne_EtatCourant() const { return m_nEtatCourant; }
    int Donne_EtatPrecedent() const { return m_nEtatPrecedent; }

  protected:
    virtual bool Execute(int fonction, void* argument) = 0;

    std::string m_strNom;
    unsigned m_nNbEtats;
    unsigned m_nNbEvenements;
    unsigned m_nNbFonctions;
    const int* const* m_pTableFonctions;
    const int* const* m_pTableEtats;
    int m_nEtatDepart;
    int m_nFonctionDepart;
    int m_nFonctionAbandon;
    int m_nFonctionFin;
    int m_nEtatCourant = -1;
    int m_nEtatPrecedent = -1;
    bool m_bEtatSauve = false;
    int m_nEtatSauve = -1;
};

} // namespace CommonMachines
