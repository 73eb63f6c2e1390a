#pragma once

#include <string>

// A test's medium: the film the operator inserts before its acquisition.
class CDiagMedia
{
  public:
    explicit CDiagMedia(int media = 0) { SetMedium(media); }

    // The row's name, reference, film kind and frame count; an id outside
    // the table changes only the id.
    void SetMedium(int media);

    int Donne_Id() const { return m_nId; }
    const std::string& Donne_Nom() const { return m_strNom; }
    const std::string& Donne_Reference() const { return m_strReference; }
    int Donne_GenreFilm() const { return m_nGenreFilm; }
    int Donne_NbVues() const { return m_nNbVues; }
    void Affecte_Nom(const std::string& nom) { m_strNom = nom; }
    void Affecte_NbVues(int nbVues) { m_nNbVues = nbVues; }

  private:
    int m_nId = 0;
    std::string m_strNom;
    std::string m_strReference;
    int m_nGenreFilm = 0;
    int m_nNbVues = 0;
};
