/*
 * Turns a page code or a page class name into a new page widget. PagesScanBench() registers the
 * builders in two tables, and Cree() and CreeParNom() later look one up and run it, handing the
 * widget to the caller, or null when there is no builder. Building is deferred: a builder that
 * needs the scanner, the lists, the settings file or a folder asks the running CScanBenchApp at
 * the moment it is called, so filling the tables needs no application. The small functions at the
 * top give a null, empty or default value when no application exists, which spares the builders
 * using them that test.
 */
#include "app/FabriquePages.h"

#include "diag/DiagnosticManagerQt.h"
#include "scanner/CheminsDonnees.h"
#include "shell/ScanBenchApp.h"
#include "shell/TablePages.h"

#include "diag/DiagnosticPageVue.h"
#include "pages/AcqMoyenneRGBPageVue.h"
#include "pages/CalibrationFilmPageVue.h"
#include "pages/CalibrationPageVue.h"
#include "pages/EmbarquePageVue.h"
#include "pages/FifoSramPageVue.h"
#include "pages/FiltrePageVue.h"
#include "pages/MoteurPageVue.h"
#include "pages/NetteteRGBPageVue.h"
#include "pages/PasseVueApsPageVue.h"
#include "pages/PasseVueDiapoPageVue.h"
#include "pages/PasseVuePageVue.h"
#include "pages/PrnuRGBPageVue.h"
#include "pages/ProgPeripheriquePageVue.h"
#include "pages/ProgrammeEepromPageVue.h"
#include "pages/RegistrePageVue.h"
#include "pages/RegistrePages.h"
#include "pages/RegistreScsiPageVue.h"
#include "pages/SPIPageVue.h"
#include "pages/ScanPageVue.h"
#include "pages/ScanUserPageVue.h"
#include "pages/StatusPageVue.h"
#include "pages/TestFiltrePageVue.h"
#include "pages/TimingCCDPageVue.h"
#include "pages/TransfScsiPageVue.h"
#include "sensito/SensitoFilmPageVue.h"

#include <QWidget>

namespace
{

// Null both when no application exists and when the application has no scanner to give. It is read
// again at each call, so a page gets the scanner held at the time it is built, not the one held
// when the factory was filled.
CScannerTq4400* ScannerApplication()
{
    const CScanBenchApp* app = CScanBenchApp::Donne_Instance();
    return app ? app->Donne_Scanner() : nullptr;
}

const CListesNommees* ListesApplication()
{
    const CScanBenchApp* app = CScanBenchApp::Donne_Instance();
    return app ? app->Donne_ListesNommees() : nullptr;
}

// Outside a run a page keeps no settings.
std::string FichierIniApplication()
{
    const CScanBenchApp* app = CScanBenchApp::Donne_Instance();
    return app ? app->Donne_FichierIni() : std::string();
}

// Gives the address of the manager the application returns by reference: the page that receives it
// does not own it, and must expect null when no application exists.
CAnalysisManager* AnalyseApplication()
{
    CScanBenchApp* app = CScanBenchApp::Donne_Instance();
    return app ? &app->Donne_AnalysisManager() : nullptr;
}

// The folder the pages write their files in: the program's current folder.
std::string DossierApplication()
{
    const CScanBenchApp* app = CScanBenchApp::Donne_Instance();
    return app ? app->Donne_RepertoireCourant() : std::string(".");
}

// Without an application the answer is false, so a page built alone starts in the ordinary mode.
bool ModeUpdateGateApplication()
{
    const CScanBenchApp* app = CScanBenchApp::Donne_Instance();
    return app && app->EstModeUpdateGate();
}

std::string ConstantesDriverApplication()
{
    const CScanBenchApp* app = CScanBenchApp::Donne_Instance();
    return app ? app->Donne_FichierConstantesDriver() : std::string();
}

// A diagnostic page over the diagnostic engine.
CFabriquePages::Constructeur PageDiagnostic(CDiagnosticPageVue::eGenre genre)
{
    // The kind is captured by value, so codes 2 and 3 share this body and still give two different
    // pages. Each call makes its own manager, so a page built again never shares one with the page
    // it replaces.
    return [genre]
    {
        CScanBenchApp* app = CScanBenchApp::Donne_Instance();
        CDiagnosticPage::SContexte contexte{ScannerApplication(), ModeUpdateGateApplication(),
                                            app ? app->Donne_LangueAide() : 1, DossierApplication()};
        // The manager takes the scanner from the same context the page receives, so both work on
        // one pointer even if the application's scanner changes between two builds.
        auto manager = std::make_unique<CDiagnosticManagerQt>(contexte.scanner);
        // The page built again by the "User / S.U." switch goes on with the scanner of the page before.
        if (app)
            manager->Affecte_Session(&app->Donne_SessionDiagnostic());
        return std::make_unique<CDiagnosticPageVue>(genre, std::move(manager), contexte,
                                                    DossierDonneesDriver());
    };
}

// Nothing has to be captured here, so this function goes into the table as a builder itself, where
// PageDiagnostic() and PageRegistres() are called to return one.
std::unique_ptr<QWidget> PageScanUser()
{
    return std::make_unique<CScanUserPageVue>(ScannerApplication(), AnalyseApplication(),
                                              FichierIniApplication(), DossierApplication());
}

// Register pages share one view class and differ by the Page object given to it. For instance
// PageRegistres<CMax7064Page>("MAX7064") builds a CMax7064Page, then the CRegistrePageVue that
// takes it over with that title. A new Page type must accept the scanner, the lists and the
// settings file, in that order.
template <typename Page> CFabriquePages::Constructeur PageRegistres(const char* titre)
{
    // Only the pointer to the title is captured, not its text, so the text must outlive the
    // builder. The string literals of the table do; a pointer into a temporary string would not.
    return [titre]
    {
        return std::make_unique<CRegistrePageVue>(
            std::make_unique<Page>(ScannerApplication(), ListesApplication(), FichierIniApplication()),
            titre);
    };
}

} // namespace

CFabriquePages::CFabriquePages() = default;

// Each page class registers here as it is written.
CFabriquePages CFabriquePages::PagesScanBench()
{
    // One row gives the same builder two keys: CMoteurPage can be made with code 22 or with its
    // class name.
    struct SPage
    {
        int code;
        const char* classe;
        Constructeur constructeur;
    };
    // No page is made while this table is filled: the helpers called in it merely return builders.
    // The code is written in each row and does not come from the row's position, so the rows may
    // be reordered, but a code or class name used twice would keep the last builder alone.
    const SPage pages[] = {
        {0, "CEmbarquePage",
         []
         {
             return std::make_unique<CEmbarquePageVue>(ScannerApplication(), FichierIniApplication(),
                                                       ModeUpdateGateApplication(), DossierApplication());
         }},
        {1, "CCalibrationFilmPage", [] { return std::make_unique<CCalibrationFilmPageVue>(); }},
        {2, "CDiagnosticPageTec", PageDiagnostic(CDiagnosticPageVue::eGenre::Technicien)},
        {3, "CDiagnosticPageProd", PageDiagnostic(CDiagnosticPageVue::eGenre::Production)},
        {4, "CScanUserPage", PageScanUser},
        {5, "CAcexPage", PageRegistres<CAcexPage>("Acex")},
        {6, "CAcex2Page", PageRegistres<CAcex2Page>("Acex")},
        {7, "CAD982XIRPage", PageRegistres<CAD982XIRPage>("AD982XIR")},
        {8, "CAD982XRGBPage", PageRegistres<CAD982XRGBPage>("AD982XRGB")},
        {9, "CMax7064Page", PageRegistres<CMax7064Page>("MAX7064")},
        {10, "CFifoSramPage",
         [] { return std::make_unique<CFifoSramPageVue>(ScannerApplication(), FichierIniApplication()); }},
        {11, "CRegistreScsiPage",
         [] { return std::make_unique<CRegistreScsiPageVue>(ScannerApplication()); }},
        {12, "CTransfScsiPage",
         [] { return std::make_unique<CTransfScsiPageVue>(ScannerApplication(), FichierIniApplication()); }},
        {13, "CTimingCCDPage",
         [] { return std::make_unique<CTimingCCDPageVue>(ScannerApplication(), FichierIniApplication()); }},
        {14, "CSPIPage",
         [] { return std::make_unique<CSPIPageVue>(ScannerApplication(), ListesApplication()); }},
        {15, "CFiltrePage",
         [] { return std::make_unique<CFiltrePageVue>(ScannerApplication(), FichierIniApplication()); }},
        {16, "CPasseVuePage",
         [] { return std::make_unique<CPasseVuePageVue>(ScannerApplication(), DossierApplication()); }},
        {17, "CPasseVueApsPage",
         [] { return std::make_unique<CPasseVueApsPageVue>(ScannerApplication(), FichierIniApplication()); }},
        {18, "CPasseVueDiapoPage",
         [] { return std::make_unique<CPasseVueDiapoPageVue>(ScannerApplication(), DossierApplication()); }},
        {19, "CProgPeripheriquePage",
         []
         {
             return std::make_unique<CProgPeripheriquePageVue>(ScannerApplication(),
                                                               ConstantesDriverApplication(),
                                                               DossierDonneesDriver(), DossierApplication());
         }},
        {20, "CTestFiltrePage", [] { return std::make_unique<CTestFiltrePageVue>(ScannerApplication()); }},
        {21, "CProgrammeEepromPage",
         [] { return std::make_unique<CProgrammeEepromPageVue>(ScannerApplication(), ListesApplication()); }},
        {22, "CMoteurPage",
         []
         {
             return std::make_unique<CMoteurPageVue>(ScannerApplication(), FichierIniApplication(),
                                                     DossierApplication());
         }},
        {23, "CPrnuRGBPage",
         []
         {
             return std::make_unique<CPrnuRGBPageVue>(ScannerApplication(), FichierIniApplication(),
                                                      DossierApplication());
         }},
        {24, "CAcqMoyenneRGBPage",
         []
         { return std::make_unique<CAcqMoyenneRGBPageVue>(ScannerApplication(), FichierIniApplication()); }},
        {25, "CNetteteRGBPage",
         [] { return std::make_unique<CNetteteRGBPageVue>(ScannerApplication(), FichierIniApplication()); }},
        {26, "CCalibrationPage",
         []
         {
             // The analysis manager follows the same rule as AnalyseApplication(): the page gets
             // null when no application exists.
             CScanBenchApp* app = CScanBenchApp::Donne_Instance();
             return std::make_unique<CCalibrationPageVue>(ScannerApplication(), FichierIniApplication(),
                                                          DossierApplication(),
                                                          app ? &app->Donne_AnalysisManager() : nullptr);
         }},
        {27, "CDebugPage", PageRegistres<CDebugPage>("Debug")},
        {28, "CStatusPage", [] { return std::make_unique<CStatusPageVue>(ScannerApplication()); }},
        {29, "CSensitoFilmPage",
         []
         {
             CScanBenchApp* app = CScanBenchApp::Donne_Instance();
             // The folder comes before the scanner here, the reverse of the calibration page
             // above.
             return std::make_unique<CSensitoFilmPageVue>(DossierApplication(), ScannerApplication(),
                                                          app ? &app->Donne_AnalysisManager() : nullptr);
         }},
    };
    CFabriquePages fabrique;
    for (const SPage& page : pages)
    {
        // The row is const, so each of the two calls receives its own copy of the builder, and the
        // moves inside them leave the row intact. If DescriptionPage() does not know the code,
        // this call does nothing, yet the next one still makes the page available by name.
        fabrique.Enregistre(page.code, page.constructeur);
        fabrique.EnregistreClasse(page.classe, page.constructeur);
    }
    // Made by its class name only: no page code creates it.
    fabrique.EnregistreClasse("CEmbarquePageTec",
                              []
                              {
                                  // Takes no working folder, unlike the CEmbarquePageVue built for
                                  // code 0.
                                  return std::make_unique<CEmbarquePageTecVue>(ScannerApplication(),
                                                                               FichierIniApplication(),
                                                                               ModeUpdateGateApplication());
                              });
    // No page code shows the scan test page: it is made by its class name only.
    fabrique.EnregistreClasse("CScanPage",
                              []
                              {
                                  return std::make_unique<CScanPageVue>(
                                      ScannerApplication(), AnalyseApplication(), FichierIniApplication());
                              });
    return fabrique;
}

void CFabriquePages::Enregistre(int code, Constructeur constructeur)
{
    // DescriptionPage() is the one guard before the index: a negative code cast to std::size_t
    // would become a huge index. The table must therefore have a slot for every code it accepts.
    // An unknown code is dropped without a word to the caller, and a known code registered twice
    // keeps the last builder.
    if (DescriptionPage(code))
        m_Constructeurs[static_cast<std::size_t>(code)] = std::move(constructeur);
}

std::unique_ptr<QWidget> CFabriquePages::Cree(int code) const
{
    // The order matters: the code is checked before it serves as an index. The second test covers
    // a known code for which no builder was registered, whose slot is still empty.
    if (!DescriptionPage(code) || !m_Constructeurs[static_cast<std::size_t>(code)])
        return nullptr;
    return m_Constructeurs[static_cast<std::size_t>(code)]();
}

void CFabriquePages::EnregistreClasse(const std::string& nomClasse, Constructeur constructeur)
{
    // Any name is accepted, with no check against the page descriptions, which lets pages without
    // a code be registered. A name already present has its builder replaced.
    m_Classes[nomClasse] = std::move(constructeur);
}

std::unique_ptr<QWidget> CFabriquePages::CreeParNom(const std::string& nomClasse) const
{
    // Uses find() because operator[] would insert an empty entry for an unknown name, which a
    // const method cannot do. The match is exact, case included.
    const auto classe = m_Classes.find(nomClasse);
    if (classe == m_Classes.end() || !classe->second)
        return nullptr;
    return classe->second();
}
