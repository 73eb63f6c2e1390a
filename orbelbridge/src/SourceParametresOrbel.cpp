/*
 * Reads what the engine currently uses, through a loader object of its own, and turns it into
 * named settings or checks settings against it. LireParametres and LireRegions fill the stored
 * record and lists, which DonneReglagesMoteur and ValiderReglages then consult without calling the
 * engine, so the reads come first. The region lists are filled by the engine and handed back to
 * it, which ties their life to the binding. A failed parameter read makes the object unusable
 * until RelierMoteur binds again.
 */
#include "SourceParametresOrbel.h"

#include "NomsErreursOrbel.h"
#include "TraceOrbel.h"

#include <cmath>

namespace
{

// The engine's call answered a code; one that throws answers nothing and counts as failed.
template <class Appel> int appel(Appel&& call)
{
    try
    {
        return call();
    }
    catch (...)
    {
        return MO_UNEXPECTED_ERROR;
    }
}

} // namespace

CSourceParametresOrbel::CSourceParametresOrbel(std::filesystem::path partnerFolder)
    : m_DossierPartenaire(std::move(partnerFolder))
{
    RelierMoteur();
}

CSourceParametresOrbel::~CSourceParametresOrbel()
{
    // Done in the body because the loader, declared after the lists, would otherwise be destroyed
    // before them and could no longer take them back.
    LibereListes();
}

void CSourceParametresOrbel::LibereListes()
{
    if (m_pChargeur && m_pChargeur->EstCharge())
    {
        TraceOrbel("MO_FreeRegionList()");
        // A list without regions is not handed back: its fill failed or gave nothing. The code of
        // the call is ignored, as the records are dropped either way.
        for (auto* liste : {m_pNegatif.get(), m_pInversible.get()})
            if (liste && liste->pRegions)
                appel([&] { return m_pChargeur->MO_FreeRegionList(liste); });
    }
    m_pNegatif.reset();
    m_pInversible.reset();
}

void CSourceParametresOrbel::LibererMoteur()
{
    // Lists the engine filled go back to it while it is still bound.
    LibereListes();
    m_pChargeur.reset();
}

void CSourceParametresOrbel::RelierMoteur()
{
    m_pChargeur = std::make_unique<CChargeurMoteurOrbel>(m_DossierPartenaire);
    m_bUtilisable = m_pChargeur->EstCharge();
}

bool CSourceParametresOrbel::LireParametres()
{
    if (!m_pChargeur || !m_pChargeur->EstCharge())
        return false;
    m_pParametres = std::make_unique<SParametresOrbel>();
    TraceOrbel("MO_Get_ORBEL_Params()");
    const bool ok =
        DonneNomErreur(appel([&] { return m_pChargeur->MO_Get_ORBEL_Params(m_pParametres.get()); }));
    if (!ok)
        m_bUtilisable = false;
    return ok;
}

bool CSourceParametresOrbel::LireRegions()
{
    if (!m_pChargeur || !m_pChargeur->EstCharge())
        return false;
    LibereListes();
    m_pNegatif = std::make_unique<SListeRegionsOrbel>();
    m_pInversible = std::make_unique<SListeRegionsOrbel>();
    TraceOrbel("MO_GetRegionList()");
    bool ok = DonneNomErreur(appel([&] { return m_pChargeur->MO_GetRegionList(m_pNegatif.get(), 0); }));
    // The reversal list (kind 1) is asked for only once the negative one (kind 0) has succeeded;
    // after a failure ValiderReglages finds no reversal region and refuses.
    if (ok)
        ok = DonneNomErreur(appel([&] { return m_pChargeur->MO_GetRegionList(m_pInversible.get(), 1); }));
    return ok;
}

void CSourceParametresOrbel::DonneReglagesMoteur(SReglagesOrbel* settings) const
{
    if (settings && m_pParametres)
        *settings = SReglagesOrbel::DepuisMoteur(*m_pParametres);
}

std::string CSourceParametresOrbel::AjouterReglageDefaut(CListeReglagesOrbel* list)
{
    if (!m_bUtilisable || !list || !list->SontComplets())
        return {};
    std::string nom = NOM_INITIAL;
    bool lectureSeule = true;
    if (list->ExisteNom(NOM_INITIAL))
    {
        // The first call adds the read-only initial entry, the second an editable current one, and
        // a third replaces that one. The loop looks the name up again after each removal because
        // indexes shift and duplicates may exist.
        for (int i = list->DonneIndexNom(NOM_COURANT); i >= 0; i = list->DonneIndexNom(NOM_COURANT))
            list->Supprimer(i);
        nom = NOM_COURANT;
        lectureSeule = false;
    }
    SReglagesOrbel reglages;
    DonneReglagesMoteur(&reglages);
    list->Ajouter(reglages, nom.c_str(), lectureSeule);
    return nom;
}

bool CSourceParametresOrbel::Contient(const SListeRegionsOrbel* list, std::int32_t region,
                                      std::int32_t contrast)
{
    if (!list || !list->pRegions)
        return false;
    for (std::int32_t r = 0; r < list->NbRegions; ++r)
    {
        const SRegionOrbel& zone = list->pRegions[r];
        if (zone.IdRegion != region || !zone.pContrastes)
            continue;
        for (std::int32_t c = 0; c < zone.NbContrastes; ++c)
            if (zone.pContrastes[c].IdContraste == contrast)
                return true;
    }
    return false;
}

bool CSourceParametresOrbel::ValiderReglages(const SReglagesOrbel* settings) const
{
    if (!settings)
        return false;
    if (!Contient(m_pNegatif.get(), settings->NegativeRegionID, settings->NegativeContrastID) ||
        !Contient(m_pInversible.get(), settings->ReversalRegionID, settings->ReversalContrastID))
        return false;
    // Written as a negated <= so that NaN, which fails every comparison, is refused too. Both 5.0
    // and -5.0 pass; an unset -1000.0 does not.
    for (float decalage : {settings->Density, settings->Cyan, settings->Magenta, settings->Yellow})
        if (!(std::fabs(decalage) <= DECALAGE_MAX))
            return false;
    return true;
}
