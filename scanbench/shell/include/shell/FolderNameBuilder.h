#pragma once

#include <string>

// The rule that names the folders the scan page saves its images into:
// prefix, then a date (or date and time) and a four-digit index, or the
// word "Garbage" for one reused folder.
class CFolderNameBuilder
{
  public:
    enum Suffixe
    {
        SuffixeIndex = 0,
        SuffixeDateIndex = 1,
        SuffixeDateHeure = 2,
        SuffixeGarbage = 3,
    };

    static constexpr int INDEX_MAX = 9999;
    static constexpr const char* PREFIXE_DEFAUT = "tests";
    static constexpr int SUFFIXE_DEFAUT = SuffixeGarbage;

    CFolderNameBuilder(int suffixMode, const char* prefix);

    // Characters a folder name cannot hold (and dots) are dropped; a new
    // prefix restarts the index.
    void Affecte_Prefixe(const char* prefix);
    // A new mode restarts the index; an unknown mode is mode 0.
    void Affecte_Suffixe(int mode);
    // The next index (not in mode 3); past 9999 it wraps to 0 and the prefix gains "#".
    void Suivant();
    // Makes the folder of the current name inside the owner's folder, skipping
    // names already taken (mode 3 reuses its folder); the name, or empty on failure.
    std::string CreeRepertoire();

    // The folder the names are made in (the current folder by default).
    void Affecte_DossierParent(const std::string& folder) { m_DossierParent = folder; }
    const std::string& Donne_DossierParent() const { return m_DossierParent; }

    const std::string& Donne_Nom() const { return m_Nom; }
    const std::string& Donne_Prefixe() const { return m_Prefixe; }
    int Donne_Suffixe() const { return m_Suffixe; }
    int Donne_Index() const { return m_Index; }
    // Recomposes the name at the current time.
    void Compose();

    // Prefix and Suffix of the section, defaults "tests" and 3.
    void Lecture_INI(const char* file, const char* section);
    void Sauvegarde_INI(const char* file, const char* section) const;

    // The prefix without \ / : * ? " < > | and dots.
    static std::string FiltrePrefixe(const char* prefix);

  private:
    std::string m_Prefixe;
    int m_Suffixe = -1;
    int m_Index = 0;
    std::string m_FormatDate;
    std::string m_Nom;
    std::string m_DossierParent = ".";
};
