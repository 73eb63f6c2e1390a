/*
 * Creates page widgets from registered constructors, found by numeric code or by class name.
 * PagesScanBench fills the tables; Cree and CreeParNom then run the constructor found on every
 * call and hand its widget to the caller, or return null when there is none.
 */
#include "app/FabriquePages.h"

#include "shell/ScanBenchApp.h"
#include "shell/TablePages.h"

#include "pages/StatusPageVue.h"

#include <QWidget>

namespace
{

CScannerTq4400* ScannerApplication()
{
    const CScanBenchApp* app = CScanBenchApp::Donne_Instance();
    return app ? app->Donne_Scanner() : nullptr;
}

} // namespace

CFabriquePages::CFabriquePages() = default;

// Each page class registers here as it is written.
CFabriquePages CFabriquePages::PagesScanBench()
{
    CFabriquePages fabrique;
    // The scanner is looked up when a page is created, not at registration, and is null without an
    // application.
    auto status = [] { return std::make_unique<CStatusPageVue>(ScannerApplication()); };
    fabrique.Enregistre(28, status);
    fabrique.EnregistreClasse("CStatusPage", status);
    return fabrique;
}

void CFabriquePages::Enregistre(int code, Constructeur constructeur)
{
    // A code without a description is ignored silently.
    if (DescriptionPage(code))
        m_Constructeurs[static_cast<std::size_t>(code)] = std::move(constructeur);
}

std::unique_ptr<QWidget> CFabriquePages::Cree(int code) const
{
    if (!DescriptionPage(code) || !m_Constructeurs[static_cast<std::size_t>(code)])
        return nullptr;
    return m_Constructeurs[static_cast<std::size_t>(code)]();
}

void CFabriquePages::EnregistreClasse(const std::string& nomClasse, Constructeur constructeur)
{
    m_Classes[nomClasse] = std::move(constructeur);
}

std::unique_ptr<QWidget> CFabriquePages::CreeParNom(const std::string& nomClasse) const
{
    const auto classe = m_Classes.find(nomClasse);
    // Calling an empty std::function would throw, so it counts as not found.
    if (classe == m_Classes.end() || !classe->second)
        return nullptr;
    return classe->second();
}
