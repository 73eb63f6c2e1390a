/*
 * Holds the user's named balance settings: reads them from an ini file, converts them to and from
 * the engine's parameter structure, and keeps the list with its selection. Charger() fills absent
 * values with a "not defined" marker, and EstComplet() uses it to reject sections that lack a
 * value. Entries are addressed by index, and names are compared without regard to case or spaces.
 * Range checks are made here, so a bad index gives null, -1 or no change.
 */
#include "ReglagesOrbel.h"

#include "SourceParametresOrbel.h"

#include "toolbase/Ini.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace
{

constexpr const char* SECTION_GENERALE = "GeneralSettings";

// Brings a switch to exactly 0 or 1: 5 and -1 both become 1.
std::uint8_t interrupteur(std::int32_t value)
{
    return value != 0 ? 1 : 0;
}

// Builds the form in which names are compared: "Mon Film" and "monfilm" give the same key. A null
// name gives an empty key. The cast to unsigned char is needed because tolower is undefined for
// negative values, which accented letters can have.
std::string cleNom(const char* name)
{
    std::string cle;
    for (const char* p = name; p && *p; ++p)
        if (*p != ' ')
            cle += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return cle;
}

void copieNom(char (&destination)[262], const std::string& name)
{
    // Leaves room for the terminating zero: a name of 300 characters keeps its first 261.
    const std::size_t longueur = std::min<std::size_t>(name.size(), sizeof destination - 1);
    std::memcpy(destination, name.data(), longueur);
    destination[longueur] = '\0';
}

} // namespace

// A single field still at its marker makes the setting incomplete. Region and contrast are
// required for both film kinds, not just for the one in use.
bool SReglagesOrbel::EstComplet() const
{
    for (std::int32_t v : {ToneScale, LockBeam, DyeFade, UnderExposure, NoiseReduction, RedEye,
                           NegativeRegionID, NegativeContrastID, ReversalRegionID, ReversalContrastID})
        if (v == NON_DEFINI)
            return false;
    for (float v : {Density, Cyan, Magenta, Yellow})
        if (v == NON_DEFINI_REEL)
            return false;
    return true;
}

// Kind 0 is negative and 1 is reversal. Another kind reads as not defined here, and the two
// setters below ignore it.
std::int32_t SReglagesOrbel::Region(int kind) const
{
    return kind == 0 ? NegativeRegionID : kind == 1 ? ReversalRegionID : NON_DEFINI;
}

std::int32_t SReglagesOrbel::Contraste(int kind) const
{
    return kind == 0 ? NegativeContrastID : kind == 1 ? ReversalContrastID : NON_DEFINI;
}

void SReglagesOrbel::AffecteRegion(int kind, std::int32_t id)
{
    if (kind == 0)
        NegativeRegionID = id;
    else if (kind == 1)
        ReversalRegionID = id;
}

void SReglagesOrbel::AffecteContraste(int kind, std::int32_t id)
{
    if (kind == 0)
        NegativeContrastID = id;
    else if (kind == 1)
        ReversalContrastID = id;
}

// Switches are reduced to 0 or 1 and a tone scale of 0 is sent as 1; the other values pass
// unchanged. Completeness is not tested here, so a marker in a region or offset would reach the
// engine as it stands.
SParametresOrbel SReglagesOrbel::VersMoteur() const
{
    SParametresOrbel p{};
    p.EchelleTons = ToneScale == 0 ? 1 : ToneScale;
    p.bSousExposition = interrupteur(UnderExposure);
    p.bLockBeam = interrupteur(LockBeam);
    p.bDyeFade = interrupteur(DyeFade);
    p.RegionNegatif = NegativeRegionID;
    p.ContrasteNegatif = NegativeContrastID;
    p.RegionInversible = ReversalRegionID;
    p.ContrasteInversible = ReversalContrastID;
    p.DecalageDensite = Density;
    p.DecalageCyan = Cyan;
    p.DecalageMagenta = Magenta;
    p.DecalageJaune = Yellow;
    p.bReductionBruit = interrupteur(NoiseReduction);
    p.bYeuxRouges = interrupteur(RedEye);
    return p;
}

// Applies the same rules as VersMoteur(), so a round trip may change a setting once (tone scale 0
// comes back as 1), but a second one changes nothing more.
SReglagesOrbel SReglagesOrbel::DepuisMoteur(const SParametresOrbel& p)
{
    SReglagesOrbel r;
    r.ToneScale = p.EchelleTons == 0 ? 1 : p.EchelleTons;
    r.UnderExposure = interrupteur(p.bSousExposition);
    r.LockBeam = interrupteur(p.bLockBeam);
    r.DyeFade = interrupteur(p.bDyeFade);
    r.NegativeRegionID = p.RegionNegatif;
    r.NegativeContrastID = p.ContrasteNegatif;
    r.ReversalRegionID = p.RegionInversible;
    r.ReversalContrastID = p.ContrasteInversible;
    r.Density = p.DecalageDensite;
    r.Cyan = p.DecalageCyan;
    r.Magenta = p.DecalageMagenta;
    r.Yellow = p.DecalageJaune;
    r.NoiseReduction = interrupteur(p.bReductionBruit);
    r.RedEye = interrupteur(p.bYeuxRouges);
    return r;
}

// The source may be null, in which case Charger() skips its check. Otherwise it must still exist
// whenever Charger() is called.
CListeReglagesOrbel::CListeReglagesOrbel(CSourceParametresOrbel* source) : m_pSource(source) {}

CListeReglagesOrbel::~CListeReglagesOrbel() = default;

// Replaces the list with the content of the file. An empty path is refused before the list is
// touched; a file that does not exist gives an empty list and counts as success.
bool CListeReglagesOrbel::Charger(const std::string& path)
{
    if (path.empty())
        return false;
    m_Entrees.clear();
    std::error_code erreur;
    if (!std::filesystem::exists(path, erreur))
        return true;
    CIni ini(path.c_str());
    ini.RechercheSections(path.c_str());
    for (int s = 0; s < ini.Donne_NbSection(); ++s)
    {
        const std::string section = ini.Donne_Section(s);
        if (section == SECTION_GENERALE)
            continue;
        const char* sec = section.c_str();
        SReglagesOrbel r;
        // The markers serve as defaults, so a missing key can be told from a stored value and
        // EstComplet() catches it below.
        const int n = SReglagesOrbel::NON_DEFINI;
        const float f = SReglagesOrbel::NON_DEFINI_REEL;
        ini.Donne(&r.ToneScale, "ToneScale", n, sec);
        ini.Donne(&r.LockBeam, "LockBeam", n, sec);
        ini.Donne(&r.DyeFade, "DyeFade", n, sec);
        ini.Donne(&r.UnderExposure, "UnderExposure", n, sec);
        ini.Donne(&r.Density, "Density", f, sec);
        ini.Donne(&r.Cyan, "Cyan", f, sec);
        ini.Donne(&r.Magenta, "Magenta", f, sec);
        ini.Donne(&r.Yellow, "Yellow", f, sec);
        ini.Donne(&r.NoiseReduction, "NoiseReduction", n, sec);
        ini.Donne(&r.RedEye, "RedEye", n, sec);
        ini.Donne(&r.NegativeRegionID, "NegativeRegionID", n, sec);
        ini.Donne(&r.NegativeContrastID, "NegativeContrastID", n, sec);
        ini.Donne(&r.ReversalRegionID, "ReversalRegionID", n, sec);
        ini.Donne(&r.ReversalContrastID, "ReversalContrastID", n, sec);
        std::string nom = section;
        // Such sections carry their display name in a key: "RendererSettings3" with
        // UserSettingsID=Portrait is listed as "Portrait". Other sections are listed under their
        // own name.
        if (section.find("RendererSettings") != std::string::npos)
            ini.Donne(nom, "UserSettingsID", "", sec);
        // A setting without a name ends the file.
        if (nom.empty())
            break;
        int lectureSeule = 0;
        int selectionne = 0;
        ini.Donne(&lectureSeule, "ReadOnlySetting", 0, sec);
        ini.Donne(&selectionne, "CurrentUserSelected", 0, sec);
        // Of two sections with the same name, the first acceptable one wins. Completeness is
        // tested before the source is asked, so the source sees no markers. A rejected section is
        // skipped and reading goes on.
        if (ExisteNom(nom.c_str()) || !r.EstComplet() || (m_pSource && !m_pSource->ValiderReglages(&r)))
            continue;
        SReglageUtilisateurOrbel entree;
        entree.bSelectionne = selectionne != 0;
        entree.bLectureSeule = lectureSeule != 0;
        copieNom(entree.Nom, nom);
        entree.Reglages = r;
        m_Entrees.push_back(entree);
    }
    return true;
}

// Appends without testing for duplicate names or missing values, so the caller does that
// beforehand. The indexes of existing entries do not change.
void CListeReglagesOrbel::Ajouter(const SReglagesOrbel& settings, const char* name, bool readOnly)
{
    SReglageUtilisateurOrbel entree;
    entree.bLectureSeule = readOnly;
    if (name)
        copieNom(entree.Nom, name);
    entree.Reglages = settings;
    m_Entrees.push_back(entree);
}

void CListeReglagesOrbel::Supprimer(int index)
{
    if (index >= 0 && index < DonneNombre())
        m_Entrees.erase(m_Entrees.begin() + index);
}

// Leaves exactly one entry selected. An index out of range keeps the current selection, so -1
// cannot be used to clear it.
void CListeReglagesOrbel::AffecterSelection(int index)
{
    if (index < 0 || index >= DonneNombre())
        return;
    for (auto& entree : m_Entrees)
        entree.bSelectionne = false;
    m_Entrees[static_cast<std::size_t>(index)].bSelectionne = true;
}

// Charger() takes the selection marks as the file gives them, so several entries may carry one;
// the first counts. Gives -1 when none does.
int CListeReglagesOrbel::DonneIndexSelection() const
{
    for (std::size_t i = 0; i < m_Entrees.size(); ++i)
        if (m_Entrees[i].bSelectionne)
            return static_cast<int>(i);
    return -1;
}

// The pointer leads into the list itself, so changes through it take effect there. Do not keep it
// across Ajouter(), Supprimer() or Charger(), which may move or destroy entries.
SReglagesOrbel* CListeReglagesOrbel::DonneReglages(int index)
{
    if (index < 0 || index >= DonneNombre())
        return nullptr;
    return &m_Entrees[static_cast<std::size_t>(index)].Reglages;
}

const SReglageUtilisateurOrbel* CListeReglagesOrbel::DonneEntree(int index) const
{
    if (index < 0 || index >= DonneNombre())
        return nullptr;
    return &m_Entrees[static_cast<std::size_t>(index)];
}

int CListeReglagesOrbel::DonneIndexNom(const char* name) const
{
    const std::string cle = cleNom(name);
    // A null, empty or blank name matches nothing; otherwise it would find an entry that was added
    // without a name.
    if (cle.empty())
        return -1;
    for (std::size_t i = 0; i < m_Entrees.size(); ++i)
        if (cleNom(m_Entrees[i].Nom) == cle)
            return static_cast<int>(i);
    return -1;
}

// True for an empty list as well, so it does not tell whether there are settings at all.
bool CListeReglagesOrbel::SontComplets() const
{
    return std::all_of(m_Entrees.begin(), m_Entrees.end(),
                       [](const SReglageUtilisateurOrbel& e) { return e.Reglages.EstComplet(); });
}
