/*
 * Owns the analysis modules and drives them through a fixed life cycle: load, init, start, orders,
 * films, images, analysis, rendering, stop, uninit, release. Each call is first checked against
 * the current step, then passed on to one module or to all of them. OuvreOrdre picks the module
 * for the order's document and media, and the calls that follow go to it until FermeOrdre.
 * Failures return false and usually leave a code in m_Erreur. The mutex m_Rendu keeps rendering
 * apart from analysis and from the calls that free photos.
 */
#include "autobalance/GestionnaireAnalyse.h"

#include "autobalance/AnalyseAE.h"
#include "autobalance/AnalyseEyeTech.h"
#include "autobalance/AnalyseOrbel.h"
#include "autobalance/AnalysisManager.h"

#include <cstring>

using namespace erreur_analyse;

namespace
{

// Start, Stop and UnInit follow this order. A type added to NB_TYPES must be listed here too: an
// entry left out is zero-filled and would name type 0 instead.
constexpr int ORDRE_MODULES[analyse::NB_TYPES] = {analyse::EYETECH, analyse::FILM_EXPOSURE, analyse::ORBEL};

bool typeModule(eAnalysisType type)
{
    return type >= 0 && type < analyse::NB_TYPES;
}

// Half-open range: haut itself is refused, so a closed order no longer counts as open.
bool entre(int cur, int bas, int haut)
{
    return cur >= bas && cur < haut;
}

} // namespace

// The manager implements the same interface as its modules but is no engine itself, hence the type
// AUCUNE.
CGestionnaireAnalyse::CGestionnaireAnalyse() : CAutoBalanceInterface(analyse::AUCUNE) {}

CGestionnaireAnalyse::~CGestionnaireAnalyse() = default;

std::unique_ptr<CAutoBalanceInterface> CGestionnaireAnalyse::FabriqueParDefaut(eAnalysisType type)
{
    switch (type)
    {
    case analyse::FILM_EXPOSURE:
        return std::make_unique<CAnalyseAE>();
    case analyse::EYETECH:
        return std::make_unique<CAnalyseEyeTech>();
    case analyse::ORBEL:
        return std::make_unique<CAnalyseOrbel>();
    default:
        return nullptr;
    }
}

// Tells whether step may follow current. Some cases name the exact predecessors, others compare
// the numeric values of eEtape, so reordering or inserting enumerators changes which calls are
// accepted. For instance, eEtapeStart is accepted after eEtapeInit or eEtapeStop, and refused
// right after eEtapeCharge.
bool CGestionnaireAnalyse::EtapeAutorisee(eEtape step, eEtape current)
{
    const int cur = current;
    switch (step)
    {
    // Modules can be released or initialised only before their first Init or after UnInit, never
    // while started.
    case eEtapeLibere:
    case eEtapeInit:
        return cur == eEtapeCharge || cur == eEtapeUnInit;
    case eEtapeCharge:
        return cur < eEtapeCharge;
    case eEtapeReserve2:
    case eEtapeStatus:
    case eEtapeUISettings0:
    case eEtapeUISettings1:
        return cur >= eEtapeCharge;
    case eEtapeStatusPhoto:
    case eEtapeRelanceAnalyse:
    case eEtapeSettingsSpot:
    case eEtapeReserve17:
    case eEtapeRenderPrescan:
    case eEtapeRenderScan:
        // Needs an analysis to have been launched in an order that is still open.
        return entre(cur, eEtapeLanceAnalyse, eEtapeFermeOrdre);
    case eEtapeStart:
        return cur == eEtapeInit || cur == eEtapeStop;
    case eEtapeOuvreOrdre:
    case eEtapeStop:
        return cur == eEtapeStart || cur == eEtapeFermeOrdre;
    case eEtapeTailles:
    case eEtapeOuvreFilm:
    case eEtapeFermeOrdre:
        return entre(cur, eEtapeOuvreOrdre, eEtapeFermeOrdre);
    case eEtapeAjouteImage:
        return cur == eEtapeOuvreFilm || cur == eEtapeAjouteImage;
    case eEtapeFermeFilm:
        return cur == eEtapeOuvreOrdre || cur == eEtapeAjouteImage;
    case eEtapeLanceAnalyse:
        // The first analysis comes right after the film is closed; repeating it goes through
        // RelanceAnalyse.
        return cur == eEtapeFermeFilm;
    case eEtapeUnInit:
        return cur == eEtapeStop;
    }
    return false;
}

// Checks without moving the current step, which suits queries and settings that may come at
// several points of the cycle.
bool CGestionnaireAnalyse::Autorise(eEtape step)
{
    if (EtapeAutorisee(step))
        return true;
    m_Erreur = ETAPE;
    return false;
}

// The step moves before the work is done and is not put back if the module then fails. An order
// that failed to open can therefore still be closed.
bool CGestionnaireAnalyse::Entre(eEtape step)
{
    if (!Autorise(step))
        return false;
    m_Etape = step;
    return true;
}

// Returning false allows the form "call || Echec(code)", where the code is stored only when the
// call fails. Success does not clear an older code, except in Start and Stop.
bool CGestionnaireAnalyse::Echec(int code)
{
    m_Erreur = code;
    return false;
}

// Creates the modules the manager says are in use; the others stay null, and without a manager
// none is created. The first creation failure ends the loop, leaving the modules already made in
// place.
bool CGestionnaireAnalyse::ChargeLibrairiesDisponibles()
{
    if (!Entre(eEtapeCharge))
        return false;
    for (int type = 0; type < analyse::NB_TYPES; ++type)
    {
        m_Modules[type].reset();
        if (!m_pManager || !m_pManager->IsAnalysisUsed(type))
            continue;
        m_Modules[type] = m_Fabrique ? m_Fabrique(type) : nullptr;
        if (!m_Modules[type])
            return Echec(CREATION);
    }
    return true;
}

bool CGestionnaireAnalyse::LibereLibrairiesDisponibles()
{
    if (!Entre(eEtapeLibere))
        return false;
    // This is a plain pointer into m_Modules, so it is cleared before the modules are destroyed.
    m_pModuleCourant = nullptr;
    for (int type = 0; type < analyse::NB_TYPES; ++type)
    {
        m_Modules[type].reset();
        m_bDisponible[type] = false;
    }
    return true;
}

bool CGestionnaireAnalyse::EstDisponible(eAnalysisType type) const
{
    return typeModule(type) && m_bDisponible[type].load();
}

// The caller only borrows the module; it stays owned here and dies when the libraries are released
// or loaded again.
CAutoBalanceInterface* CGestionnaireAnalyse::GetLibrairie(eAnalysisType type) const
{
    return typeModule(type) ? m_Modules[type].get() : nullptr;
}

CAutoBalanceInterface* CGestionnaireAnalyse::GetLibrairie(eDocumentType document, eMediaType media) const
{
    if (!m_pManager || !CAnalysisManager::EstCombinaisonValide(document, media))
        return nullptr;
    return GetLibrairie(m_pManager->GetAnalysis(document, media));
}

// True as soon as the module exists, even before Init. Whether its latest Init, Start, Stop or
// UnInit succeeded is what EstDisponible tells.
bool CGestionnaireAnalyse::EstInitialise(eAnalysisType type) const
{
    return GetLibrairie(type) != nullptr;
}

bool CGestionnaireAnalyse::EstCombinaisonSupportee(eDocumentType document, eMediaType media,
                                                   eAnalysisType& type)
{
    if (!analyse::EstCombinaisonValide(document, media))
        return false;
    switch (type)
    {
    case analyse::FILM_EXPOSURE:
        return CAnalyseAE::EstCombinaisonSupportee(document, media);
    case analyse::EYETECH:
        return CAnalyseEyeTech::EstCombinaisonSupportee(document, media);
    case analyse::ORBEL:
        return true;
    default:
        return false;
    }
}

// Succeeds even when an engine other than film exposure fails, so a caller that needs a given
// engine asks EstDisponible afterwards. A film exposure failure ends the loop at once, since it is
// the fallback for the others.
bool CGestionnaireAnalyse::Init(const SParamInitLib* init)
{
    if (!init)
        return Echec(ARGUMENT);
    if (!Entre(eEtapeInit))
        return false;
    for (int type = 0; type < analyse::NB_TYPES; ++type)
    {
        CAutoBalanceInterface* module = m_Modules[type].get();
        const bool disponible = module && module->Init(init);
        m_bDisponible[type] = disponible;
        if (!module || disponible)
            continue;
        if (type == analyse::FILM_EXPOSURE)
            return Echec(INIT_FILM_EXPOSURE);
        // A failing engine hands its combinations to film exposure, which needs no engine.
        if (m_pManager)
            m_pManager->SwitchAnalysis(type, analyse::FILM_EXPOSURE);
    }
    return true;
}

// Calls every module even after one has failed, so a single failure does not leave the rest
// unstarted or unstopped. If EyeTech refuses and the other two accept, all three have been called
// and the result is false. An absent module is marked unavailable but does not count as a failure.
bool CGestionnaireAnalyse::PourChaqueModule(bool (CAutoBalanceInterface::*operation)())
{
    bool tous = true;
    for (int type : ORDRE_MODULES)
    {
        CAutoBalanceInterface* module = m_Modules[type].get();
        const bool reponse = module && (module->*operation)();
        m_bDisponible[type] = reponse;
        if (module)
            tous = tous && reponse;
    }
    return tous;
}

bool CGestionnaireAnalyse::Start()
{
    if (!Entre(eEtapeStart))
        return false;
    const bool ok = PourChaqueModule(&CAutoBalanceInterface::Start);
    m_Erreur = ok ? AUCUNE : START;
    return ok;
}

bool CGestionnaireAnalyse::Stop()
{
    if (!Entre(eEtapeStop))
        return false;
    const bool ok = PourChaqueModule(&CAutoBalanceInterface::Stop);
    m_Erreur = ok ? AUCUNE : STOP;
    return ok;
}

bool CGestionnaireAnalyse::UnInit()
{
    if (!Entre(eEtapeUnInit))
        return false;
    const bool ok = PourChaqueModule(&CAutoBalanceInterface::UnInit);
    if (!ok)
        m_Erreur = UNINIT;
    return ok;
}

// A null order is refused before the step moves, so the call can be repeated with a valid one.
bool CGestionnaireAnalyse::OuvreOrdre(const SParamOuvreOrdre* order)
{
    if (!order)
        return Echec(ARGUMENT);
    if (!Entre(eEtapeOuvreOrdre))
        return false;
    CAutoBalanceInterface* module = GetLibrairie(order->Document, order->Media);
    // Stored even when null, so that no module of an earlier order remains current.
    m_pModuleCourant = module;
    if (!module)
        return Echec(PAS_DE_MODULE);
    return module->OuvreOrdre(order) || Echec(OUVRE_ORDRE);
}

bool CGestionnaireAnalyse::FermeOrdre()
{
    // The module frees its photos: a rendering under way finishes first.
    std::lock_guard verrou(m_Rendu);
    if (!Entre(eEtapeFermeOrdre))
        return false;
    // Cleared before the module closes, so it stops being the current one while its photos go
    // away. A rendering that waited on the lock then finds the step at eEtapeFermeOrdre and is
    // refused.
    CAutoBalanceInterface* module = m_pModuleCourant.exchange(nullptr);
    if (!module)
        return Echec(PAS_DE_MODULE);
    return module->FermeOrdre() || Echec(FERME_ORDRE);
}

// Goes to every loaded module, not just the current one, and leaves the step unchanged. Outside an
// open order the sizes are dropped and ETAPE is recorded.
void CGestionnaireAnalyse::Affecte_TaillePrescan(int first, int second)
{
    if (!Autorise(eEtapeTailles))
        return;
    for (int type : ORDRE_MODULES)
    {
        if (m_Modules[type])
            m_Modules[type]->Affecte_TaillePrescan(first, second);
    }
}

void CGestionnaireAnalyse::Affecte_TailleScan(int first, int second)
{
    if (!Autorise(eEtapeTailles))
        return;
    for (int type : ORDRE_MODULES)
    {
        if (m_Modules[type])
            m_Modules[type]->Affecte_TailleScan(first, second);
    }
}

bool CGestionnaireAnalyse::OuvreFilm(const SParamOuvreFilm* film)
{
    if (!film)
        return Echec(ARGUMENT);
    // A new film frees the photos of the last one, as closing the order does.
    std::lock_guard verrou(m_Rendu);
    if (!Entre(eEtapeOuvreFilm))
        return false;
    CAutoBalanceInterface* module = ModuleCourant();
    if (!module)
        return Echec(PAS_DE_MODULE);
    return module->OuvreFilm(film) || Echec(OUVRE_FILM);
}

// May be repeated for each image of the film. A null image returns false without recording a code
// or moving the step.
bool CGestionnaireAnalyse::AjouteImage(ALGImage* image, const SParamAjoutephoto* param)
{
    if (!image)
        return false;
    if (!param)
        return Echec(ARGUMENT);
    if (!Entre(eEtapeAjouteImage))
        return false;
    CAutoBalanceInterface* module = ModuleCourant();
    if (!module)
        return Echec(PAS_DE_MODULE);
    return module->AjouteImage(image, param) || Echec(AJOUTE_IMAGE);
}

bool CGestionnaireAnalyse::FermeFilm(const SParamFermeFilm* film)
{
    if (!Entre(eEtapeFermeFilm))
        return false;
    CAutoBalanceInterface* module = ModuleCourant();
    if (!module)
        return Echec(PAS_DE_MODULE);
    return module->FermeFilm(film) || Echec(FERME_FILM);
}

bool CGestionnaireAnalyse::LanceAnalyse(SParamLanceAnalyse* analysis)
{
    // Taken before the step check, so the step is judged only once a rendering under way has
    // finished.
    std::lock_guard verrou(m_Rendu);
    if (!Entre(eEtapeLanceAnalyse))
        return false;
    CAutoBalanceInterface* module = ModuleCourant();
    if (!module)
        return Echec(PAS_DE_MODULE);
    return module->LanceAnalyse(analysis) || Echec(ANALYSE);
}

bool CGestionnaireAnalyse::RelanceAnalyse(SParamLanceAnalyse* analysis)
{
    std::lock_guard verrou(m_Rendu);
    if (!Entre(eEtapeRelanceAnalyse))
        return false;
    CAutoBalanceInterface* module = ModuleCourant();
    if (!module)
        return Echec(PAS_DE_MODULE);
    return module->RelanceAnalyse(analysis) || Echec(ANALYSE);
}

// Does not take m_Rendu, unlike the analysis and rendering calls.
bool CGestionnaireAnalyse::Affecte_SettingsSpot(int index, SSettingsSpotChouchou* spots)
{
    if (!spots)
        return Echec(ARGUMENT);
    if (!Entre(eEtapeSettingsSpot))
        return false;
    CAutoBalanceInterface* module = ModuleCourant();
    if (!module)
        return Echec(PAS_DE_MODULE);
    return module->Affecte_SettingsSpot(index, spots) || Echec(SETTINGS_SPOT);
}

bool CGestionnaireAnalyse::LanceRenderPrescan(int index, const SParamRenderPrescan* param, ALGImage* out)
{
    // Held for the whole rendering, so prescan and scan renderings run one at a time.
    std::lock_guard verrou(m_Rendu);
    if (!param)
        return Echec(ARGUMENT);
    if (!Entre(eEtapeRenderPrescan))
        return false;
    CAutoBalanceInterface* module = ModuleCourant();
    if (!module)
        return Echec(PAS_DE_MODULE);
    return module->LanceRenderPrescan(index, param, out) || Echec(RENDER_PRESCAN);
}

bool CGestionnaireAnalyse::LanceRenderScan(int index, ALGImage* scan, const SParamRenderScan* param,
                                           ALGImage* out, SParamSortieRenderScan* output)
{
    std::lock_guard verrou(m_Rendu);
    if (!scan || !param)
        return Echec(ARGUMENT);
    if (!Entre(eEtapeRenderScan))
        return false;
    CAutoBalanceInterface* module = ModuleCourant();
    if (!module)
        return Echec(PAS_DE_MODULE);
    if (!module->LanceRenderScan(index, scan, param, out, output))
        return Echec(RENDER_SCAN);
    // The result must end up somewhere, in the out image or in the file named by Sortie. The name
    // is read after the module's call, and with neither present the call fails even though the
    // module reported success.
    const bool fichier = output && output->Sortie[0] != '\0';
    if (!out && !fichier)
        return Echec(RENDER_SCAN);
    return true;
}

// A missing module gives ARGUMENT here, not PAS_DE_MODULE, and is tested before the step.
bool CGestionnaireAnalyse::DonneStatusPhoto(int index, SInfosStatusPhoto* status)
{
    CAutoBalanceInterface* module = ModuleCourant();
    if (!module || !status)
        return Echec(ARGUMENT);
    if (!Autorise(eEtapeStatusPhoto))
        return false;
    return module->DonneStatusPhoto(index, status) || Echec(ARGUMENT);
}

bool CGestionnaireAnalyse::DonnePhotoSansAnalyse(int index, ALGImage* out)
{
    CAutoBalanceInterface* module = ModuleCourant();
    if (!module)
        return Echec(ARGUMENT);
    if (!Autorise(eEtapeStatusPhoto))
        return false;
    // A refusal by the module is passed on without a code, so m_Erreur keeps its previous value.
    return module->DonnePhotoSansAnalyse(index, out);
}

int CGestionnaireAnalyse::Donne_NombreImagesAjoutees()
{
    CAutoBalanceInterface* module = ModuleCourant();
    if (!module)
    {
        m_Erreur = PAS_DE_MODULE;
        return 0;
    }
    return module->Donne_NombreImagesAjoutees();
}

eAnalysisType CGestionnaireAnalyse::Donne_NomProcesseur()
{
    CAutoBalanceInterface* module = ModuleCourant();
    if (!module)
    {
        m_Erreur = PAS_DE_MODULE;
        return analyse::AUCUNE;
    }
    return module->Donne_NomProcesseur();
}

// Common path of the per-type queries: check the step without moving it, find the module, run the
// query.
bool CGestionnaireAnalyse::StatusType(eAnalysisType type, eEtape step,
                                      const std::function<bool(CAutoBalanceInterface&)>& query)
{
    if (!Autorise(step))
        return false;
    CAutoBalanceInterface* module = GetLibrairie(type);
    // An unloaded module counts as success and the query does not run, so the caller's structure
    // stays as it was; fill it beforehand.
    if (!module)
        return true;
    return query(*module) || Echec(ARGUMENT);
}

bool CGestionnaireAnalyse::Donne_Status(eAnalysisType type, SInfosStatusAnalyse* status)
{
    // AUCUNE returns false without recording a code, unlike a null structure.
    if (type == analyse::AUCUNE)
        return false;
    if (!status)
        return Echec(ARGUMENT);
    return StatusType(type, eEtapeStatus,
                      [status](CAutoBalanceInterface& m) { return m.Donne_Status(status); });
}

bool CGestionnaireAnalyse::Donne_SpecialBehaviour(eAnalysisType type,
                                                  SParamAnalyseSpecialBehaviour* behaviour)
{
    if (type == analyse::AUCUNE)
        return false;
    if (!behaviour)
        return Echec(ARGUMENT);
    return StatusType(type, eEtapeStatus,
                      [behaviour](CAutoBalanceInterface& m) { return m.Donne_SpecialBehaviour(behaviour); });
}

bool CGestionnaireAnalyse::Affecte_SpecialBehaviour(eAnalysisType type,
                                                    SParamAnalyseSpecialBehaviour* behaviour)
{
    if (type == analyse::AUCUNE)
        return false;
    if (!behaviour)
        return Echec(ARGUMENT);
    return StatusType(type, eEtapeStatus,
                      [behaviour](CAutoBalanceInterface& m)
                      { return m.Affecte_SpecialBehaviour(behaviour); });
}

void CGestionnaireAnalyse::Libere_UISettings(eAnalysisType type, eTypeUISettings kind)
{
    if (type == analyse::AUCUNE || kind == eTypeUISettingsInvalide)
    {
        m_Erreur = ARGUMENT;
        return;
    }
    // Each kind of settings has its own step to check.
    if (kind == eTypeUISettings0 && !Autorise(eEtapeUISettings0))
        return;
    if (kind == eTypeUISettings1 && !Autorise(eEtapeUISettings1))
        return;
    if (CAutoBalanceInterface* module = GetLibrairie(type))
        module->Libere_UISettings(kind);
}

HWND CGestionnaireAnalyse::Donne_UISettings(eAnalysisType type, HWND parent, eTypeUISettings kind)
{
    if (type == analyse::AUCUNE || kind == eTypeUISettingsInvalide)
    {
        m_Erreur = ARGUMENT;
        return nullptr;
    }
    if (kind == eTypeUISettings0 && !Autorise(eEtapeUISettings0))
        return nullptr;
    if (kind == eTypeUISettings1 && !Autorise(eEtapeUISettings1))
        return nullptr;
    CAutoBalanceInterface* module = GetLibrairie(type);
    // Passes the manager itself as the caller. An absent module gives null without an error code.
    return module ? module->Donne_UISettings(this, parent, kind) : nullptr;
}

HWND CGestionnaireAnalyse::Donne_UISettings(HWND parent, eTypeUISettings kind)
{
    CAutoBalanceInterface* module = ModuleCourant();
    if (!module || kind == eTypeUISettingsInvalide)
    {
        m_Erreur = ARGUMENT;
        return nullptr;
    }
    // The overloads without a type look up the current module's type and delegate to the typed
    // version, which does the step check.
    return Donne_UISettings(module->Donne_NomProcesseur(), parent, kind);
}

void CGestionnaireAnalyse::Libere_UISettings(eTypeUISettings kind)
{
    CAutoBalanceInterface* module = ModuleCourant();
    if (!module || kind == eTypeUISettingsInvalide)
    {
        m_Erreur = ARGUMENT;
        return;
    }
    Libere_UISettings(module->Donne_NomProcesseur(), kind);
}

// Needs an open order to have a current module; the typed overload also works outside one.
bool CGestionnaireAnalyse::Donne_Status(SInfosStatusAnalyse* status)
{
    CAutoBalanceInterface* module = ModuleCourant();
    if (!module || !status)
        return Echec(ARGUMENT);
    return Donne_Status(module->Donne_NomProcesseur(), status);
}

bool CGestionnaireAnalyse::Donne_SpecialBehaviour(SParamAnalyseSpecialBehaviour* behaviour)
{
    CAutoBalanceInterface* module = ModuleCourant();
    if (!module || !behaviour)
        return Echec(ARGUMENT);
    return Donne_SpecialBehaviour(module->Donne_NomProcesseur(), behaviour);
}

bool CGestionnaireAnalyse::Affecte_SpecialBehaviour(SParamAnalyseSpecialBehaviour* behaviour)
{
    CAutoBalanceInterface* module = ModuleCourant();
    if (!module || !behaviour)
        return Echec(ARGUMENT);
    // The module is found again by its type, so the type it reports must match its slot in
    // m_Modules.
    return Affecte_SpecialBehaviour(module->Donne_NomProcesseur(), behaviour);
}
