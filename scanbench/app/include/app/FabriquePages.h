#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QWidget;

// The constructor of each page code of the main sheet, and of the page classes
// that are also made by their class name. A code whose page class is not built
// adds nothing.
class CFabriquePages
{
  public:
    using Constructeur = std::function<std::unique_ptr<QWidget>()>;

    // No page at all.
    CFabriquePages();
    // Every page class of the program, by code and by class name.
    static CFabriquePages PagesScanBench();

    void Enregistre(int code, Constructeur constructeur);
    // Null for a code without a constructor or outside the table.
    std::unique_ptr<QWidget> Cree(int code) const;

    void EnregistreClasse(const std::string& nomClasse, Constructeur constructeur);
    // Null for a class name without a constructor.
    std::unique_ptr<QWidget> CreeParNom(const std::string& nomClasse) const;

  private:
    std::array<Constructeur, 30> m_Constructeurs;
    std::map<std::string, Constructeur> m_Classes;
};
