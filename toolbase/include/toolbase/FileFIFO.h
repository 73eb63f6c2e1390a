#pragma once

#include "toolbase/Purify.h"

#include <string>

// A text file kept as a list of at most a given number of lines: each new line
// goes to the top (default) or the bottom, and once the file is full the
// oldest line goes.
class CFileFIFO : public CPurify
{
  public:
    static constexpr std::size_t LONGUEUR_MAX_LIGNE = 2047;

    // A null or empty separator means "\r\n".
    CFileFIFO(const char* fileName, int maximum, const char* separator = nullptr);
    ~CFileFIFO() override = default;

    void Affecte_bAjouteDebut(bool atStart) { m_bAjouteDebut = atStart; }
    bool Donne_bAjouteDebut() const { return m_bAjouteDebut; }

    // A line longer than 2047 bytes is cut. On a file error the system's text is
    // shown in a message box, the file keeps its previous content and the
    // result is false.
    bool Ajoute(const char* line);

  private:
    bool Erreur(int erreur);

    std::string m_NomFichier;
    std::string m_Separateur;
    int m_Maximum;
    bool m_bAjouteDebut = true;
};
