#pragma once

#include "toolbase/MultipleInstanceApp.h"

#include <string>

// A named resource made exclusive between processes.
class CRessourceCritique : public CMultipleInstanceApp
{
  public:
    static constexpr std::size_t TAILLE_MAX_NOM = 259;

    explicit CRessourceCritique(const char* name);
    ~CRessourceCritique() override;

    bool EstRessourceDisponible();
    // True when this call took the resource.
    bool OccupperRessource();
    void LibererRessource();
    // Retries every pause ms until the resource is taken (true) or timeout ms
    // have passed (false); timeout INFINITE waits for ever.
    bool AttendrePourOccupperRessource(unsigned long pause, unsigned long timeout);

  private:
    std::string m_Nom;
};
