#include "app/FabriquePages.h"

#include "shell/TablePages.h"

#include <QWidget>

// Each page class registers here as it is written.
CFabriquePages::CFabriquePages() = default;

void CFabriquePages::Enregistre(int code, Constructeur constructeur)
{
    if (DescriptionPage(code))
        m_Constructeurs[static_cast<std::size_t>(code)] = std::move(constructeur);
}

std::unique_ptr<QWidget> CFabriquePages::Cree(int code) const
{
    if (!DescriptionPage(code) || !m_Constructeurs[static_cast<std::size_t>(code)])
        return nullptr;
    return m_Constructeurs[static_cast<std::size_t>(code)]();
}
