/*
 * Keeps one page's CCD timings, ADC gains and offsets, and line settings in step between the
 * screen, the members and one INI section. The m_Echange callback links the controls: true brings
 * the edits into the members and may refuse, false shows the members. Activation loads and shows,
 * deactivation takes and saves, and a cycle launch takes the edits before it opens the dialogue,
 * which Prepare can then fill.
 */
#include "pages/NetteteRGBPage.h"

#include "pages/ReglageNetteteDial.h"

#include "toolbase/Ini.h"

namespace
{

constexpr const char* SECTION = "NETTETE";

struct SCle
{
    const char* cle;
    std::uint32_t CNetteteRGBPage::*membre;
    int defaut;
};
// Loading and saving both walk this table, so a row added here is handled in both directions.
// Changing a key cuts off the value already stored under the old one.
constexpr std::array<SCle, 6> CLES_PAGE = {{{"PM_NB_LIGNES", &CNetteteRGBPage::m_NbLignes, 200},
                                            {"PM_TAILLE_LIGNE", &CNetteteRGBPage::m_TailleLigne, 2688},
                                            {"DECAL_PIXELS", &CNetteteRGBPage::m_Debut, 0},
                                            {"DECAL_R", &CNetteteRGBPage::m_DecalageRouge, 0},
                                            {"DECAL_G", &CNetteteRGBPage::m_DecalageVert, 0},
                                            {"DECAL_B", &CNetteteRGBPage::m_DecalageBleu, 0}}};

} // namespace

// Exactly one of the two member pointers is set in each row. The INI code tests timing first and
// otherwise follows gain, so a row must not leave both null.
const std::array<CNetteteRGBPage::SEdit, 15>& CNetteteRGBPage::Edits()
{
    static const std::array<SEdit, 15> edits = {{{1072, &TimingsCCD::dwLenD, nullptr, "CCD_LEND"},
                                                 {1073, &TimingsCCD::dwLenF, nullptr, "CCD_LENF"},
                                                 {1074, &TimingsCCD::dwHBlankD, nullptr, "CCD_HBD"},
                                                 {1075, &TimingsCCD::dwHBlankF, nullptr, "CCD_HBF"},
                                                 {1081, &TimingsCCD::dwLogR, nullptr, "CCD_LOGR"},
                                                 {1082, &TimingsCCD::dwLogG, nullptr, "CCD_LOGG"},
                                                 {1083, &TimingsCCD::dwLogB, nullptr, "CCD_LOGB"},
                                                 {1084, &TimingsCCD::dwTgD, nullptr, "CCD_TG1D"},
                                                 {1097, &TimingsCCD::dwTgF, nullptr, "CCD_TG1F"},
                                                 {1129, nullptr, &GainsADC::dwGainR, "ADC_GAIN_R"},
                                                 {1130, nullptr, &GainsADC::dwGainG, "ADC_GAIN_G"},
                                                 {1131, nullptr, &GainsADC::dwGainB, "ADC_GAIN_B"},
                                                 {1132, nullptr, &GainsADC::dwOffsetR, "ADC_OFFSET_R"},
                                                 {1133, nullptr, &GainsADC::dwOffsetG, "ADC_OFFSET_G"},
                                                 {1134, nullptr, &GainsADC::dwOffsetB, "ADC_OFFSET_B"}}};
    return edits;
}

CNetteteRGBPage::CNetteteRGBPage(CScannerTq4400* scanner, std::string fichierIni)
    : m_pScanner(scanner), m_FichierIni(std::move(fichierIni))
{
    Lecture_INI();
}

void CNetteteRGBPage::Lecture_INI()
{
    if (m_FichierIni.empty())
        return;
    const char* fichier = m_FichierIni.c_str();
    CIni ini;
    // Donne fills an int while the members are unsigned. A stored -1 becomes 4294967295 here, and
    // the cast in Sauvegarde_INI turns it back into -1.
    const auto lit = [&](std::uint32_t& membre, const char* cle, int defaut)
    {
        int valeur = defaut;
        ini.Donne(&valeur, cle, defaut, SECTION, fichier);
        membre = static_cast<std::uint32_t>(valeur);
    };
    for (const SCle& cle : CLES_PAGE)
        lit(this->*cle.membre, cle.cle, cle.defaut);
    // The edits' labels are the keys.
    for (const SEdit& e : Edits())
        lit(e.timing ? m_Timings.*e.timing : m_Gains.*e.gain, e.libelle, 0);
}

void CNetteteRGBPage::Sauvegarde_INI() const
{
    if (m_FichierIni.empty())
        return;
    const char* fichier = m_FichierIni.c_str();
    CIni ini;
    for (const SCle& cle : CLES_PAGE)
        ini.Affecte(static_cast<int>(this->*cle.membre), cle.cle, SECTION, fichier);
    for (const SEdit& e : Edits())
        ini.Affecte(static_cast<int>(e.timing ? m_Timings.*e.timing : m_Gains.*e.gain), e.libelle, SECTION,
                    fichier);
}

// A page without a callback counts as accepted, so only a refusal by the exchange itself gives
// false.
bool CNetteteRGBPage::PrendControles()
{
    return !m_Echange || m_Echange(true);
}

bool CNetteteRGBPage::OnSetActive()
{
    // Loading comes before showing, so the controls get the stored values and any member change
    // not saved is dropped.
    Lecture_INI();
    if (m_Echange)
        m_Echange(false);
    return true;
}

bool CNetteteRGBPage::OnKillActive()
{
    // A refused exchange leaves the INI untouched and passes false to the caller.
    if (!PrendControles())
        return false;
    Sauvegarde_INI();
    return true;
}

void CNetteteRGBPage::OnDestroy()
{
    // Unlike OnKillActive, a refusal does not stop the save: the members are written as they then
    // stand.
    PrendControles();
    Sauvegarde_INI();
}

// Reads the members, not the controls, so PrendControles has to run first for the latest edits to
// count.
void CNetteteRGBPage::Prepare(CReglageNetteteDial& dialogue) const
{
    dialogue.Affecte_TimingsCCD(m_Timings);
    dialogue.Affecte_ReglagesADC(m_Gains);
    dialogue.Affecte_TaillePM(m_NbLignes, m_TailleLigne);
    dialogue.Affecte_Decalages(m_Debut, m_DecalageRouge, m_DecalageVert, m_DecalageBleu);
}

void CNetteteRGBPage::OnLancerCycle()
{
    if (!PrendControles())
        return;
    if (m_Dialogue)
        m_Dialogue();
}
