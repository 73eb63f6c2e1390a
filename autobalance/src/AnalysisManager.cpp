/*
 * Decides which analysis handles each pair of document and media, and drives the module manager
 * through its life cycle. Init reads the table from a constants file, may force one type over it,
 * loads the libraries and hands them their file paths; UnInit undoes whichever steps were reached.
 * Queries about the current analysis fetch a fresh status or behaviour record from the module
 * manager instead of keeping a copy. The context object is tied to the same module manager, so
 * driver calls and these methods act on one shared state.
 */
#include "autobalance/AnalysisManager.h"

#include "toolbase/IniLecture.h"

#include "platform/message_box.h"
#include "platform/paths.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace
{

constexpr const char* TITRE_MESSAGE = "AutoBalance";

std::string chemin(const std::string& folder, const char* name)
{
    // An empty folder means the current directory, so the name is joined to "." rather than to
    // nothing.
    return platform::join_path(folder.empty() ? "." : folder, name);
}

// Copies a path into its record field; false when it would not fit whole.
bool copieChemin(char (&field)[TAILLE_CHEMIN], const std::string& path)
{
    // The longest path accepted has TAILLE_CHEMIN - 1 characters, because the copy below also
    // writes the terminator.
    if (path.size() >= TAILLE_CHEMIN)
        return false;
    std::memcpy(field, path.c_str(), path.size() + 1);
    return true;
}

bool fichierExiste(const std::string& path)
{
    // With an error code the test does not throw for an unreadable path; it simply answers false,
    // as it does for a directory.
    std::error_code erreur;
    return std::filesystem::is_regular_file(platform::normalise_separators(path), erreur);
}

// The name and its terminator only: the caller's text may be shorter than the record's field.
void copieNom(char* text, const SInfosStatusAnalyse& status)
{
    // The length is limited so that a name filling its whole field still leaves room for the
    // terminator. The caller's buffer must hold the name plus one byte.
    const std::size_t longueur = strnlen(status.Nom, TAILLE_CHEMIN - 1);
    std::memcpy(text, status.Nom, longueur);
    text[longueur] = '\0';
}

bool enCours(int etape, int bas, int haut)
{
    // The lower step is included and the upper one is not, so a phase that has reached its closing
    // step no longer counts as running. This relies on step values growing in life-cycle order.
    return etape >= bas && etape < haut;
}

} // namespace

CAnalysisManager::CAnalysisManager()
{
    // Both calls pass addresses inside or of this object, so it must stay in place for as long as
    // they are used.
    m_Contexte.SetGestionnaireAnalyse(&m_Gestionnaire);
    m_Gestionnaire.SetManager(this);
    for (auto& ligne : m_Table)
    {
        for (auto& cellule : ligne)
            cellule = analyse::AUCUNE;
    }
}

CAnalysisManager::~CAnalysisManager() = default;

bool CAnalysisManager::PrepareInitLib(const std::string& constantsFolder, const std::string& settingsFolder,
                                      SParamInitLib& init) const
{
    std::error_code erreur;
    // If the current directory cannot be read, this is an empty string instead of an exception.
    const std::string courant = std::filesystem::current_path(erreur).string();
    init.Valeur300 = 300;
    init.Valeur96 = 96;
    init.Valeur128 = 128;
    // The chain stops at the first path that does not fit, leaving the fields after it unfilled;
    // the caller must then discard the record.
    return copieChemin(init.SpotIhm, chemin(settingsFolder, "SpotIhm.ini")) &&
           copieChemin(init.Ae, chemin(constantsFolder, "Ae.cst")) &&
           copieChemin(init.Bascule, chemin(constantsFolder, "Bascule.cst")) &&
           copieChemin(init.Boundary, chemin(constantsFolder, "Boundary.cst")) &&
           copieChemin(init.OrbelSettings, chemin(settingsFolder, "OrbelSettings.ini")) &&
           copieChemin(init.ExposureLevels, chemin(constantsFolder, "ExposureLevels.cst")) &&
           copieChemin(init.EyeTechConstantes, chemin(constantsFolder, "EyeTechSettings.cst")) &&
           copieChemin(init.EyeTechSettings, chemin(settingsFolder, "EyeTechSettings.ini")) &&
           copieChemin(init.DossierCourant, courant) &&
           copieChemin(init.DossierConstantes, constantsFolder.empty() ? courant : constantsFolder);
}

bool CAnalysisManager::Init(const std::string& constantsFolder, const std::string& settingsFolder)
{
    return Init(constantsFolder, settingsFolder, analyse::AUCUNE);
}

bool CAnalysisManager::Init(const std::string& constantsFolder, const std::string& settingsFolder,
                            eAnalysisType forced)
{
    bool resultat = ReadAnalysisIniFile(chemin(constantsFolder, "AutoBalance.cst"));
    // Forcing comes after the file is read, which would overwrite it, and before the libraries are
    // loaded, so loading starts with the final table.
    if (resultat && forced != analyse::AUCUNE)
        ForceAnalysisType(forced);
    if (resultat)
        resultat = m_Gestionnaire.ChargeLibrairiesDisponibles();
    else
        platform::message_box(MESSAGE_FICHIER_INVALIDE, TITRE_MESSAGE, MB_OK);
    if (!resultat)
    {
        platform::message_box(MESSAGE_CHARGEMENT, TITRE_MESSAGE, MB_OK);
        return false;
    }
    SParamInitLib init{};
    // Folders whose paths do not fit the record are refused rather than cut.
    if (!PrepareInitLib(constantsFolder, settingsFolder, init))
    {
        platform::message_box(MESSAGE_CHARGEMENT, TITRE_MESSAGE, MB_OK);
        return false;
    }
    return m_Gestionnaire.Init(&init);
}

bool CAnalysisManager::UnInit()
{
    // Closes from the inside out: order, then start, then init, then the libraries. The current
    // step is read again before each test because the previous closing call may have changed it.
    // The first failure stops the sequence with the outer levels still in place, so a later call
    // can resume from there.
    const int etape = m_Gestionnaire.DonneEtapeCourante();
    if (enCours(etape, eEtapeOuvreOrdre, eEtapeFermeOrdre) && !m_Gestionnaire.FermeOrdre())
        return false;
    if (enCours(m_Gestionnaire.DonneEtapeCourante(), eEtapeStart, eEtapeStop) && !m_Gestionnaire.Stop())
        return false;
    if (enCours(m_Gestionnaire.DonneEtapeCourante(), eEtapeInit, eEtapeUnInit) && !m_Gestionnaire.UnInit())
        return false;
    return m_Gestionnaire.LibereLibrairiesDisponibles();
}

bool CAnalysisManager::RestartIfError()
{
    if (!m_Gestionnaire.Donne_EstEnErreur())
        return true;
    if (enCours(m_Gestionnaire.DonneEtapeCourante(), eEtapeOuvreOrdre, eEtapeFermeOrdre))
        m_Gestionnaire.FermeOrdre();
    if (!m_Gestionnaire.Stop())
        return false;
    return m_Gestionnaire.Start();
}

bool CAnalysisManager::ReadAnalysisIniFile(const std::string& path)
{
    // Tested before the table is cleared, so a missing file leaves the current assignments alone.
    if (!fichierExiste(path))
        return false;
    for (auto& ligne : m_Table)
    {
        for (auto& cellule : ligne)
            cellule = analyse::AUCUNE;
    }
    CIniLecture ini(path.c_str());
    for (int document = 0; document < analyse::NB_DOCUMENTS; ++document)
    {
        const std::string section = "FilmType" + std::to_string(document);
        for (int media = 0; media < analyse::NB_MEDIAS; ++media)
        {
            if (!EstCombinaisonValide(document, media))
                continue;
            // Each type is read from a section per document and a key per media: document 1 with
            // media 2 is "MediaType2" in "FilmType1". A missing key reads as 0, which must pass
            // the same support test as a written value.
            int valeur = 0;
            ini.Donne(&valeur, ("MediaType" + std::to_string(media)).c_str(), 0, section.c_str());
            // One unsupported value rejects the whole file. The cells read before it stay filled,
            // so the table must not be used after false.
            if (!EstCombinaisonSupportee(document, media, valeur))
                return false;
            m_Table[document][media] = valeur;
        }
    }
    return true;
}

eAnalysisType CAnalysisManager::GetAnalysis(eDocumentType document, eMediaType media) const
{
    if (!EstCombinaisonValide(document, media))
        return analyse::AUCUNE;
    return m_Table[document][media];
}

bool CAnalysisManager::SetAnalysis(eDocumentType document, eMediaType media, eAnalysisType type)
{
    if (!EstCombinaisonValide(document, media))
        return false;
    // Only the pair itself is checked, not whether the type supports it; EstCombinaisonSupportee
    // answers that separately.
    m_Table[document][media] = type;
    return true;
}

void CAnalysisManager::ForceAnalysisType(eAnalysisType type)
{
    for (int document = 0; document < analyse::NB_DOCUMENTS; ++document)
    {
        for (int media = 0; media < analyse::NB_MEDIAS; ++media)
        {
            // Pairs the forced type cannot handle keep the type they already had, so the table can
            // remain mixed.
            if (EstCombinaisonValide(document, media) && EstCombinaisonSupportee(document, media, type))
                m_Table[document][media] = type;
        }
    }
}

void CAnalysisManager::SwitchAnalysis(eAnalysisType from, eAnalysisType to)
{
    for (auto& ligne : m_Table)
    {
        for (int media = 0; media < analyse::NB_MEDIAS; ++media)
        {
            // Replaces the type wherever it appears without a support test, so the caller must
            // choose a replacement suited to all those pairs.
            if (ligne[media] == from)
                ligne[media] = to;
        }
    }
}

bool CAnalysisManager::IsAnalysisUsed(eAnalysisType type) const
{
    for (const auto& ligne : m_Table)
    {
        for (int media = 0; media < analyse::NB_MEDIAS; ++media)
        {
            if (ligne[media] == type)
                return true;
        }
    }
    return false;
}

bool CAnalysisManager::IsAnalysisAvailable(eAnalysisType type) const
{
    return m_Gestionnaire.EstDisponible(type);
}

bool CAnalysisManager::EstCombinaisonSupportee(eDocumentType document, eMediaType media,
                                               eAnalysisType type) const
{
    // AUCUNE is refused here first, so it can never count as a supported choice when a file is
    // read or a type is forced.
    if (type == analyse::AUCUNE)
        return false;
    return CGestionnaireAnalyse::EstCombinaisonSupportee(document, media, type);
}

bool CAnalysisManager::EstCombinaisonValide(eDocumentType document, eMediaType media)
{
    return analyse::EstCombinaisonValide(document, media);
}

template <typename Champ> bool CAnalysisManager::FlagStatus(Champ champ)
{
    // The caller names the wanted flag with a member pointer, so one query serves all the methods
    // below. False can mean either that the flag is off or that no status could be obtained.
    SInfosStatusAnalyse status{};
    if (!m_Gestionnaire.Donne_Status(AnalyseCourante(), &status))
        return false;
    return status.*champ;
}

bool CAnalysisManager::IsCurrentAnalysisAlternativeDensityLUTAvailable()
{
    return FlagStatus(&SInfosStatusAnalyse::bAlternativeDensityLUT);
}

bool CAnalysisManager::IsCurrentAnalysisAutomaticDensityLUTAvailable()
{
    return FlagStatus(&SInfosStatusAnalyse::bAutomaticDensityLUT);
}

bool CAnalysisManager::IsCurrentAnalysisSpecificOrientationBehaviour()
{
    return FlagStatus(&SInfosStatusAnalyse::bSpecificOrientation);
}

bool CAnalysisManager::IsCurrentAnalysisAutomaticSharpnessAvailable()
{
    return FlagStatus(&SInfosStatusAnalyse::bAutomaticSharpness);
}

bool CAnalysisManager::IsCurrentAnalysisReAnalysisAvailable()
{
    return FlagStatus(&SInfosStatusAnalyse::bReAnalyse);
}

bool CAnalysisManager::IsCurrentAnalysisRenderingExclusive()
{
    return FlagStatus(&SInfosStatusAnalyse::bRenduExclusif);
}

bool CAnalysisManager::IsCurrentAnalysisSpotAvailable()
{
    return FlagStatus(&SInfosStatusAnalyse::bSpot);
}

SParamAnalyseSpecialBehaviour CAnalysisManager::Comportement()
{
    SParamAnalyseSpecialBehaviour comportement{};
    // The result is not tested: the record starts zeroed, so if the manager fills nothing in, the
    // flags read as false.
    m_Gestionnaire.Donne_SpecialBehaviour(AnalyseCourante(), &comportement);
    return comportement;
}

bool CAnalysisManager::GetAnalysisImagesInverted()
{
    return Comportement().bImagesInversees;
}

bool CAnalysisManager::GetCurrentAnalysisAutomaticDensityLUTUsed()
{
    return Comportement().bAutomaticDensityLUTUsed;
}

bool CAnalysisManager::IsCurrentAnalysisAutomaticDensityLUTUsed()
{
    return GetCurrentAnalysisAutomaticDensityLUTUsed();
}

void CAnalysisManager::SetAnalysisImagesInverted(bool inverted)
{
    // Reads the whole record, changes one flag and writes it back, because the manager takes a
    // complete record; starting from an empty one would erase the other settings.
    SParamAnalyseSpecialBehaviour comportement = Comportement();
    comportement.bImagesInversees = inverted;
    m_Gestionnaire.Affecte_SpecialBehaviour(AnalyseCourante(), &comportement);
}

void CAnalysisManager::SetCurrentAnalysisAutomaticDensityLUTUsed(bool used)
{
    SParamAnalyseSpecialBehaviour comportement = Comportement();
    comportement.bAutomaticDensityLUTUsed = used;
    m_Gestionnaire.Affecte_SpecialBehaviour(AnalyseCourante(), &comportement);
}

bool CAnalysisManager::GetAnalysisID(eAnalysisType type, char* text) const
{
    if (!text || type == analyse::AUCUNE)
        return false;
    // Asks the module of the given type directly, whether or not it is the current one. A module
    // that fills in the name but answers false still counts as a failure, and text is left
    // untouched.
    CAutoBalanceInterface* module = m_Gestionnaire.GetLibrairie(type);
    SInfosStatusAnalyse status{};
    if (!module || !module->Donne_Status(&status))
        return false;
    copieNom(text, status);
    return true;
}

void CAnalysisManager::GetCurrentAnalysisID(char* text)
{
    if (!text)
        return;
    SInfosStatusAnalyse status{};
    // Failure is silent and leaves text unchanged, so a caller that needs to notice it must put a
    // known value there first.
    if (!m_Gestionnaire.Donne_Status(AnalyseCourante(), &status))
        return;
    copieNom(text, status);
}
