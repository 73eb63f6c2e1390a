#include "carriers/ParamPasseVue.h"

#include <cstdio>
#include <memory>
#include <string>

#include "carriers/PasseVue.h"
#include "carriers/TablePasseVue.h"
#include "toolbase/IniLecture.h"

namespace
{

std::string NomSection(const char* prefixe, int r, const char* nomType)
{
    char section[96];
    std::snprintf(section, sizeof section, "%s_%s_%s", prefixe, NomResolutionPasseVue(r), nomType);
    return section;
}

// Unsigned words go through the profile's unsigned reader.
void LitMot(CIni& ini, std::uint32_t& mot, unsigned long defaut, const char* cle)
{
    unsigned long valeur = mot;
    ini.Echange(valeur, defaut, cle);
    mot = static_cast<std::uint32_t>(valeur);
}

// Offsets that are not a multiple of 8 go to the next one away from zero (13 -> 16, -13 -> -16).
int MultipleDe8(int decalage)
{
    const int reste = decalage % 8;
    if (reste == 0)
        return decalage;
    return decalage > 0 ? decalage + (8 - reste) : decalage - (8 + reste);
}

} // namespace

CParamPasseVue::CParamPasseVue(CPasseVue* passeVue) : m_pPasseVue(passeVue) {}

void CParamPasseVue::Lecture_INI(const char* fichierParametres, const char* fichierConstantes,
                                 int indexPasseVue, bool lecture)
{
    const SDescriptionPasseVue& description = DescriptionPasseVue(indexPasseVue);
    EchangeReglages(fichierParametres, description.sectionReglages, lecture);
    if (!lecture)
        return;

    const bool est120 = indexPasseVue == TYPE_PASSE_VUE_120;
    const int decalage = est120 ? 0 : MultipleDe8(m_DecalageCentrage);
    for (int r = 0; r < NB_RESOLUTIONS; ++r)
        LectureResolution(fichierConstantes, r, description.nom, decalage, !est120);
    m_AcqIntensite.Lecture_INI(fichierConstantes, description.sectionIntensite);
    m_AcqIntensitePro.Lecture_INI(fichierConstantes, description.sectionIntensitePro);
}

void CParamPasseVue::EchangeReglages(const char* fichierParametres, const char* section, bool lecture)
{
    CIni ini(fichierParametres, section, lecture ? eIniLecture : eIniEcriture);
    ini.Echange(m_SeuilDetectionFilm, 128, "FILM_DETECTION_THRESHOLD");
    ini.Echange(m_DecalageCentrage, 0, "CENTERING_VERTICAL_OFFSET");
    ini.Echange(m_BarcodeTop, -1, "BARCODE_TOP_POSITION");
    ini.Echange(m_BarcodeBottom, -1, "BARCODE_BOTTOM_POSITION");
    ini.Echange(m_UseBarcodePositions, false, "USE_BARCODE_POSITIONS");
    ini.Echange(m_TransmissionPlay, 0, "TRANSMISSION_PLAY");
    ini.Echange(m_SlowScanOffset, 0, "SLOW_SCAN_OFFSET");
}

void CParamPasseVue::LectureResolution(const char* fichierConstantes, int r, const char* nomType,
                                       int decalage, bool appliqueDecalage)
{
    SResolution& res = m_Res[r];
    auto section = [&](const char* prefixe)
    { return std::make_unique<CIniLecture>(fichierConstantes, NomSection(prefixe, r, nomType).c_str()); };

    auto ini = section("PARAM_TAILLE");
    ini->Echange(res.granularite, 1048576, "GRANULARITE");
    ini->Echange(res.nbLignes, 0, "NBLIGNES");

    ini = section("PARAM_THREADS");
    ini->Echange(res.nbPhotosATraiter, 2, "NB_PHOTOS_A_TRAITER_POUR_BLOCAGE_SCAN");
    ini->Echange(res.nbPhotosASauver, 2, "NB_PHOTOS_A_SAUVER_POUR_BLOCAGE_SCAN");

    ini = section("TIMINGS_CCD");
    TimingsCCD& t = res.timings;
    LitMot(*ini, t.dwLenD, 0, "LEND");
    LitMot(*ini, t.dwLenF, 0, "LENF");
    LitMot(*ini, t.dwHBlankD, 0, "HBLANKD");
    LitMot(*ini, t.dwHBlankF, 0, "HBLANKF");
    LitMot(*ini, t.dwLogR, 0, "LOGR");
    LitMot(*ini, t.dwLogG, 0, "LOGG");
    LitMot(*ini, t.dwLogB, 0, "LOGB");
    LitMot(*ini, t.dwLogIR, 0, "LOGIR");
    LitMot(*ini, t.dwTgD, 0, "TGD");
    LitMot(*ini, t.dwTgF, 0, "TGF");
    if (appliqueDecalage)
        AppliqueDecalageCentrage(decalage, 0, r);

    ini = section("GAINS_ADC");
    GainsADC& g = res.gains;
    LitMot(*ini, g.dwGainR, 0, "GAIN_R");
    LitMot(*ini, g.dwGainG, 0, "GAIN_G");
    LitMot(*ini, g.dwGainB, 0, "GAIN_B");
    LitMot(*ini, g.dwOffsetR, 0, "OFFSET_R");
    LitMot(*ini, g.dwOffsetG, 0, "OFFSET_G");
    LitMot(*ini, g.dwOffsetB, 0, "OFFSET_B");

    ini = section("PARAM_DMA");
    LitMot(*ini, res.dma.dwNbBlocs, 32, "NB_BLOCS");
    LitMot(*ini, res.dma.dwTaille, 32768, "TAILLE");
    LitMot(*ini, res.dma.dwDmaReady, 1, "DMA_READY");

    ini = section("CONSIGNES_PV");
    ConsignesPV& c = res.consignes;
    ini->Echange(c.dwDebutIT, 0, "PV_DEBUT_IT");
    ini->Echange(c.dwPWMInit, 0, "PV_PWM_INIT");
    ini->Echange(c.dwConsigne, 0, "PV_CONSIGNE");
    ini->Echange(c.dwDirection, 0, "PV_DIRECTION");
    ini->Echange(c.dwKI, 0, "PV_KI");
    ini->Echange(c.dwKP, 0, "PV_KP");
    ini->Echange(c.dwKD, 0, "PV_KD");

    ini = section("DECOUPAGE");
    ParamDecoup& d = res.decoupage;
    LitMot(*ini, d.dwTailleConvolution, 0, "TAILLE_CONVOLUTION");
    LitMot(*ini, d.dwFrontConvolution, 0, "FRONT_CONVOLUTION");
    LitMot(*ini, d.dwNbMoyennes, 0, "NB_MOYENNES");
    ini->Echange(d.fMoyenneMinX, 0.0, "MOYENNE_MIN_X");
    ini->Echange(d.fMoyenneMaxX, 0.0, "MOYENNE_MAX_X");
    LitMot(*ini, d.dwTaillePhoto, 0, "TAILLE_PHOTO");
    LitMot(*ini, d.dwTailleIntervue, 0, "TAILLE_INTERVUE");
    ini->Echange(d.fCoefFront, 0.0, "COEF_FRONT");
    ini->Echange(d.fCoefLongueur, 0.0, "COEF_LONGUEUR");
    ini->Echange(d.fCoefInter, 0.0, "COEF_INTER");

    ini = section("INTMAX_PRNU");
    LitMot(*ini, res.intMaxPrnu.dwR, 1000, "INTMAX_R");
    LitMot(*ini, res.intMaxPrnu.dwG, 1000, "INTMAX_G");
    LitMot(*ini, res.intMaxPrnu.dwB, 1000, "INTMAX_B");

    ini = section("TAILLE_PHOTO");
    ini->Echange(res.taillePhoto.dwLongueur, 1500, "TAILLE_PHOTO_LONGUEUR");
    ini->Echange(res.taillePhoto.dwHauteur, 1000, "TAILLE_PHOTO_HAUTEUR");

    const std::string sectionPrnu = NomSection("PARAM_PRNU", r, nomType);
    ini = std::make_unique<CIniLecture>(fichierConstantes, sectionPrnu.c_str());
    ini->Echange(res.offsetsPrnu.dwR, 0, "OFFSET_PRNU_R");
    ini->Echange(res.offsetsPrnu.dwG, 0, "OFFSET_PRNU_G");
    ini->Echange(res.offsetsPrnu.dwB, 0, "OFFSET_PRNU_B");
    res.fonctionPrnu.Lecture_INI(fichierConstantes, sectionPrnu.c_str(), "LUT_PRNU_");
}

void CParamPasseVue::Affecte_DecalageCentrage(int v)
{
    AppliqueDecalageCentrageTous(v, m_DecalageCentrage);
    m_DecalageCentrage = v;
}

void CParamPasseVue::AppliqueDecalageCentrage(int nouveau, int ancien, int r)
{
    TimingsCCD& t = m_Res[Index(r)].timings;
    const std::uint32_t d = static_cast<std::uint32_t>(nouveau - ancien);
    t.dwLenF -= d;
    t.dwHBlankD -= d;
    t.dwHBlankF -= d;
    if (m_pPasseVue)
        m_pPasseVue->DemandeCalibration();
}

void CParamPasseVue::AppliqueDecalageCentrageTous(int nouveau, int ancien)
{
    for (int r = 0; r < NB_RESOLUTIONS; ++r)
        AppliqueDecalageCentrage(nouveau, ancien, r);
}
