#pragma once

#include <array>
#include <functional>
#include <memory>

class QWidget;

// The constructor of each page code of the main sheet. A code whose page
// class is not built adds nothing.
class CFabriquePages
{
  public:
    using Constructeur = std::function<std::unique_ptr<QWidget>()>;

    // The program's page classes.
    CFabriquePages();

    void Enregistre(int code, Constructeur constructeur);
    // Null for a code without a constructor or outside the table.
    std::unique_ptr<QWidget> Cree(int code) const;

  private:
    std::array<Constructeur, 30> m_Constructeurs;
};
