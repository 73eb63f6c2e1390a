/*
 * Drives the EyeTech engine for film analysis, from loading its library to asking it for each
 * picture's status. Init keeps the caller's parameters, reads the settings, puts the matching LUT
 * in place and loads the engine; Start then initialises it and sends the settings. After that an
 * order is opened, then a film, and LanceAnalyse closes the strip so that pictures can be queried
 * by index. The engine pointer, the settings and the picture list are shared by these calls, and
 * the calls that need the engine return false while it is not loaded.
 */
#include "autobalance/AnalyseEyeTech.h"

#include "AnalyseCommun.h"
#include "EyeTechLibrairie.h"

#include "platform/clock.h"
#include "platform/paths.h"
#include "toolbase/Fichier.h"
#include "toolbase/Repertoire.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{

// The engine's value of 10-bit code i is 4 x (offset + i / 300) x 1024, kept within 14 bits.
constexpr float DECALAGES[3] = {1.1f, 0.95f, 0.8f};
constexpr std::uint32_t PAUSE_ARRET_MS = 1000;
constexpr const char* LUT_EN_PLACE = "EyeTech4Corvane.lut";

using Tables = std::array<std::array<std::uint16_t, CAnalyseEyeTech::TAILLE_TABLE>, 3>;

// With i = 300, red gives (1.1 + 1) x 1024 = 2150.4, rounded to 2150 and stored as 8600. From i =
// 870 red reaches 4096 and is held at 4095, so its entries stay at 16380; green gets there at 915
// and blue at 960.
Tables construitTables()
{
    Tables tables{};
    for (int c = 0; c < 3; ++c)
    {
        for (int i = 0; i < CAnalyseEyeTech::TAILLE_TABLE; ++i)
        {
            // Single precision, a half rounding up, as the engine expects.
            const float r = std::floor((DECALAGES[c] + static_cast<float>(i) / 300.0f) * 1024.0f + 0.5f);
            tables[c][i] = static_cast<std::uint16_t>(4 * std::clamp(static_cast<int>(r), 0, 4095));
        }
    }
    return tables;
}

// 4 x the low 16 bits of the film's minimum density carried into the engine's scale.
int minimumFilm(std::uint16_t density, int colour)
{
    // Uses the same offsets as the tables, so film base and pixels share one scale, but the value
    // is truncated rather than rounded. A blue density of 300 gives 1.8 x 1024 = 1843.2, hence
    // 7372. Nothing saturates here: red densities above about 18870 pass 65535 and wrap.
    const float d = density;
    const auto valeur = static_cast<std::int64_t>((d / 300.0f + DECALAGES[colour]) * 1024.0f);
    return 4 * static_cast<int>(static_cast<std::uint16_t>(valeur & 0xFFFF));
}

} // namespace

// Only the folder is remembered; the library is loaded by Init.
CAnalyseEyeTech::CAnalyseEyeTech(std::filesystem::path engineFolder)
    : CAutoBalanceInterface(analyse::EYETECH), m_DossierMoteur(std::move(engineFolder))
{
}

CAnalyseEyeTech::CAnalyseEyeTech() : CAnalyseEyeTech(platform::library_folder()) {}

CAnalyseEyeTech::~CAnalyseEyeTech() = default;

bool CAnalyseEyeTech::EstCombinaisonSupportee(eDocumentType document, eMediaType media)
{
    return analyse::EstCombinaisonValide(document, media) &&
           (document == analyse::DOC_135 || document == analyse::DOC_APS) && media == analyse::MEDIA_NEGATIF;
}

// The tables are built on the first call and live until the program ends, so callers may keep the
// pointer. An out-of-range colour is pulled to the nearest one: -1 reads red, 5 reads blue.
const std::uint16_t* CAnalyseEyeTech::TableCode(int colour)
{
    static const Tables tables = construitTables();
    return tables[static_cast<std::size_t>(std::clamp(colour, 0, 2))].data();
}

// The pointer is null before Init and after Stop, and may also hold a library that failed to load;
// both count as not ready. True does not mean that Start has run.
bool CAnalyseEyeTech::MoteurPret() const
{
    return m_pMoteur && m_pMoteur->EstCharge();
}

bool CAnalyseEyeTech::Donne_Status(SInfosStatusAnalyse* status)
{
    if (!status)
        return false;
    *status = SInfosStatusAnalyse{};
    copieTexte(status->Nom, NOM);
    status->Defaut1 = 1.0;
    status->Defaut2 = 1.0;
    status->Defaut3 = 100;
    return true;
}

bool CAnalyseEyeTech::Affecte_SpecialBehaviour(SParamAnalyseSpecialBehaviour* behaviour)
{
    // The terminating zero is looked for first, because the copy expects a text that ends inside
    // the field.
    if (!behaviour || !cheminValide(behaviour->Comportement))
        return false;
    copieTexte(m_Comportement, behaviour->Comportement);
    return true;
}

void CAnalyseEyeTech::CopieLutEyeTech(const char* constantsFolder)
{
    const char* choisi = nullptr;
    // The setting type picks the LUT; with another type the file already in the folder is left as
    // it is.
    switch (m_Settings.Donne_TypeSettings())
    {
    case eReglagesLow:
        choisi = "EyeTech4CorvaneLow.lut";
        break;
    case eReglagesMiddle:
        choisi = "EyeTech4CorvaneMiddle.lut";
        break;
    case eReglagesStrong:
        choisi = "EyeTech4CorvaneStrong.lut";
        break;
    default:
        return;
    }
    CRepertoire dossier(constantsFolder);
    if (!dossier.EstValide())
        return;
    CFichier source(dossier, choisi);
    if (!source.EstValide())
        return;
    // Copied over the file in place: a failed copy leaves the previous one working.
    CFichier cible(dossier, LUT_EN_PLACE);
    source.CopieFichier(cible);
}

bool CAnalyseEyeTech::ChargeMoteur()
{
    // The old engine is released before the new one is built, so two never exist at once.
    m_pMoteur.reset();
    m_pMoteur = std::make_unique<CEyeTechLibrairie>(m_DossierMoteur);
    if (!m_pMoteur->EstCharge())
        return false;
    // The working directory is the folder where CopieLutEyeTech puts its file. The memory settings
    // are not sent if the directory is refused.
    return m_pMoteur->isConfigWorkingDirectory(m_ParamInit.DossierConstantes) != 0 &&
           m_pMoteur->isConfigMemoryManagement(m_ParamInit.Valeur96, m_ParamInit.Valeur128) != 0;
}

bool CAnalyseEyeTech::Init(const SParamInitLib* init)
{
    if (!init || !cheminValide(init->EyeTechConstantes) || !cheminValide(init->EyeTechSettings) ||
        !cheminValide(init->DossierConstantes))
        return false;
    // Kept whole because Start reads it again to configure a new engine after a Stop.
    m_ParamInit = *init;
    if (m_ParamInit.EyeTechConstantes[0] != '\0')
    {
        copieTexte(m_CheminConstantesEyeTech, m_ParamInit.EyeTechConstantes);
        // Order matters: the setting type must be read before CopieLutEyeTech, which chooses its
        // file by it, and the file must be in place before the engine is loaded.
        m_Settings.LectureINI(m_CheminConstantesEyeTech);
        m_Settings.LectureINISettingType(m_ParamInit.EyeTechSettings);
        CopieLutEyeTech(m_ParamInit.DossierConstantes);
    }
    if (!ChargeMoteur())
        return false;
    // Builds the tables now rather than during the first film or picture.
    TableCode(0);
    return true;
}

bool CAnalyseEyeTech::AppliqueReglagesEyeTech()
{
    if (!MoteurPret())
        return false;
    const SListeParametres& s = *m_Settings.Donne_pSettings(m_Settings.Donne_TypeSettings());
    CEyeTechLibrairie& m = *m_pMoteur;
    // The chain stops at the first value the engine refuses with 0, and the settings after it are
    // not sent.
    return m.isSetBalanceUnder(s.BalanceUnder[0], s.BalanceUnder[1], s.BalanceUnder[2]) &&
           m.isSetBalanceNormal(s.BalanceNormal[0], s.BalanceNormal[1], s.BalanceNormal[2]) &&
           m.isSetBalanceOver(s.BalanceOver[0], s.BalanceOver[1], s.BalanceOver[2]) &&
           m.isSetContrastUnder(s.ContrastUnder) && m.isSetContrast(s.Contrast) &&
           m.isSetSaturation(s.Saturation) && m.isSetDensityPlusCorrection(s.DensityPlus) &&
           m.isSetDensityMinusCorrection(s.DensityMinus) && m.isSetTungstenCorrection(s.Tungsten) &&
           m.isSetHighlightCorrection(s.HighlightsRegions) && m.isSetShadowCorrection(s.ShadowRegions) &&
           m.isSetDensityCalculation(s.DensityCalculation) && m.isSetColorCalculation(s.ColorCalculation) &&
           m.isSetSkipParameters(s.LowContrastCriteria, s.UnderExpositionCriteria, s.OverExpositionCriteria,
                                 s.FoggedPartCriteria, s.FogFirst);
}

bool CAnalyseEyeTech::Start()
{
    // After a Stop the engine comes back configured as Init left it.
    if (!m_pMoteur && !ChargeMoteur())
        return false;
    if (!MoteurPret())
        return false;
    // The settings go in after initialisation, whatever its outcome; the result returned is that
    // of the initialisation alone.
    const bool ok = m_pMoteur->isInitialize() != 0;
    AppliqueReglagesEyeTech();
    return ok;
}

bool CAnalyseEyeTech::Stop()
{
    if (!MoteurPret())
        return false;
    m_pMoteur->isUninitialize();
    // Blocks the calling thread for a second between shutting the engine down and releasing its
    // library.
    Sleep(PAUSE_ARRET_MS);
    m_pMoteur.reset();
    // Buffer and picture numbers belong to the engine just released and mean nothing to the next
    // one.
    m_Images.clear();
    return true;
}

bool CAnalyseEyeTech::UnInit()
{
    // Saves the settings only; the engine is released by Stop.
    m_Settings.SauvegardeINI();
    return true;
}

bool CAnalyseEyeTech::OuvreOrdre(const SParamOuvreOrdre* order)
{
    if (!order || !MoteurPret())
        return false;
    // Settings that need reading again are reloaded and sent before the order opens, so the whole
    // order runs with them.
    if (m_Settings.EstInitialise() && m_Settings.EstINIARelire())
    {
        m_Settings.LectureINI(m_CheminConstantesEyeTech);
        AppliqueReglagesEyeTech();
    }
    // The engine is told 1 for APS and 0 for 135 or 120; other documents are refused.
    switch (order->Document)
    {
    case analyse::DOC_135:
    case analyse::DOC_120:
        return m_pMoteur->isOpenOrder(0) != 0;
    case analyse::DOC_APS:
        return m_pMoteur->isOpenOrder(1) != 0;
    default:
        return false;
    }
}

bool CAnalyseEyeTech::FermeOrdre()
{
    // The list is emptied even when no engine is there to close the order.
    VideListeImages();
    return MoteurPret() && m_pMoteur->isCloseOrder() != 0;
}

bool CAnalyseEyeTech::OuvreFilm(const SParamOuvreFilm* film)
{
    CAutoBalanceInterface::OuvreFilm(film);
    // Done before the checks, so pictures of the previous film can't be reached by index even if
    // this one is refused.
    m_Images.clear();
    if (!film || !MoteurPret())
        return false;
    return m_pMoteur->isOpenStrip(minimumFilm(film->DensiteMin[0], 0), minimumFilm(film->DensiteMin[1], 1),
                                  minimumFilm(film->DensiteMin[2], 2), film->CodeFilm1) != 0;
}

bool CAnalyseEyeTech::FermeFilm([[maybe_unused]] const SParamFermeFilm* film)
{
    // Nothing is left to close: the engine's strip was closed by LanceAnalyse.
    return true;
}

bool CAnalyseEyeTech::LanceAnalyse([[maybe_unused]] SParamLanceAnalyse* analysis)
{
    return MoteurPret() && m_pMoteur->isCloseStrip() != 0;
}

bool CAnalyseEyeTech::RelanceAnalyse([[maybe_unused]] SParamLanceAnalyse* analysis)
{
    return false;
}

bool CAnalyseEyeTech::Affecte_SettingsSpot([[maybe_unused]] int index,
                                           [[maybe_unused]] SSettingsSpotChouchou* spots)
{
    // Spots are accepted but have no effect on this engine.
    return true;
}

bool CAnalyseEyeTech::DonneStatusPhoto(int index, SInfosStatusPhoto* status)
{
    // The index is checked against the base class's count but used on m_Images, so both lists must
    // grow together.
    if (!status || index < 0 || index >= Donne_NombreImages() || !MoteurPret())
        return false;
    int etat = 0;
    // A return of 0 means the query failed; the picture's own state comes back in etat, where 0
    // means a good picture.
    if (m_pMoteur->isCheckImage(m_Images[static_cast<std::size_t>(index)].Numero, &etat) == 0)
        return false;
    status->bPhoto = etat == 0;
    status->Valeur = -1;
    status->Donnees = 0;
    return true;
}

bool CAnalyseEyeTech::DonnePhotoSansAnalyse([[maybe_unused]] int index, [[maybe_unused]] ALGImage* out)
{
    return false;
}
