#pragma once

#include <map>
#include <memory>
#include <string>

// A numbered string table: what a language module provides to the process.
// One catalogue is current at a time (empty until a language module is chosen).
class CCatalogueChaines
{
  public:
    CCatalogueChaines() = default;

    // Reads "number=text" lines (C escapes \n \r \t \\ in text; ';' starts a
    // comment line). False when the file cannot be read or a line is malformed;
    // the catalogue then stays as it was.
    bool Charge(const std::string& fichier);

    void Affecte_Chaine(unsigned numero, std::string texte);
    // Empty when the number is absent.
    std::string Donne_Chaine(unsigned numero) const;
    bool EstVide() const { return m_Chaines.empty(); }

    static std::shared_ptr<const CCatalogueChaines> Donne_Courant();
    // A null catalogue makes the current one empty.
    static void Affecte_Courant(std::shared_ptr<const CCatalogueChaines> catalogue);

  private:
    std::map<unsigned, std::string> m_Chaines;
};
