/*
 * Loads a carrier's tuning from two INI files and keeps the CCD line windows in step with the
 * centring offset. Lecture_INI first exchanges the carrier-wide values with the settings file; a
 * save ends there, while a read goes on to the four resolutions and the two intensity records of
 * the constants file. That order matters, because the offset read first is rounded and taken off
 * each resolution's freshly read timings. Later offset changes move the windows by the difference
 * between new and old.
 */
#include "carriers/ParamPasseVue.h"

#include <cstdio>
#include <memory>
#include <string>

#include "carriers/PasseVue.h"
#include "carriers/TablePasseVue.h"
#include "runtime/LectureBornee.h"
#include "toolbase/IniLecture.h"

namespace
{

std::string NomSection(const char* prefixe, int r, const char* nomType)
{
    // snprintf stops at 95 characters plus the final zero, so a longer name would be cut and would
    // then select a different section.
    char section[96];
    std::snprintf(section, sizeof section, "%s_%s_%s", prefixe, NomResolutionPasseVue(r), nomType);
    return section;
}

// Ranges of the hand-edited keys: pixels along the CCD (the centring offset moves the line window
// across it), lines of a block, photos held in the treatment and save queues, DMA blocks.
constexpr int PIXELS_CCD = 8000;
constexpr int LIGNES_MAX = 1000000;
constexpr int PHOTOS_EN_ATTENTE_MAX = 64;
// CCD window and gain registers hold 16 bits; integration times are longer.
constexpr std::uint32_t INTEGRATION_MAX = 1000000;
constexpr std::uint32_t MOT16 = 0xFFFFu;
constexpr double COEF_MAX = 1000000.0;

// Offsets that are not a multiple of 8 go to the next one away from zero (13 -> 16, -13 -> -16).
int MultipleDe8(int decalage)
{
    // The remainder takes the sign of the offset, hence the two formulas below: 13 leaves 5 and
    // gives 13 + 3 = 16, while -13 leaves -5 and gives -13 - 3 = -16.
    const int reste = decalage % 8;
    if (reste == 0)
        return decalage;
    return decalage > 0 ? decalage + (8 - reste) : decalage - (8 + reste);
}

} // namespace

// CPasseVue passes itself while it is still being constructed, so the pointer is only stored here
// and must not be called yet.
CParamPasseVue::CParamPasseVue(CPasseVue* passeVue) : m_pPasseVue(passeVue) {}

// A save writes only the carrier-wide values: timings, gains or other per-resolution values
// changed through the setters are not stored, and the next read replaces them from the constants
// file.
void CParamPasseVue::Lecture_INI(const char* fichierParametres, const char* fichierConstantes,
                                 int indexPasseVue, bool lecture)
{
    const SDescriptionPasseVue& description = DescriptionPasseVue(indexPasseVue);
    EchangeReglages(fichierParametres, description.sectionReglages, lecture);
    if (!lecture)
        return;

    // For the 120 carrier the offset is still read and saved, but LectureResolution leaves the
    // windows alone. For the others even an offset of 0 goes through AppliqueDecalageCentrage,
    // which asks for a calibration.
    const bool est120 = indexPasseVue == TYPE_PASSE_VUE_120;
    // Only the windows get the rounded value: with 13 in the settings file they move by 16, while
    // m_DecalageCentrage stays 13 for a later save.
    const int decalage = est120 ? 0 : MultipleDe8(m_DecalageCentrage);
    for (int r = 0; r < NB_RESOLUTIONS; ++r)
        LectureResolution(fichierConstantes, r, description.nom, decalage, !est120);
    m_AcqIntensite.Lecture_INI(fichierConstantes, description.sectionIntensite);
    m_AcqIntensitePro.Lecture_INI(fichierConstantes, description.sectionIntensitePro);
}

// One body serves both directions, so a key has the same name, default and range when read and
// when written. The boolean goes through `ini` directly because it has no range.
void CParamPasseVue::EchangeReglages(const char* fichierParametres, const char* section, bool lecture)
{
    const eIni mode = lecture ? eIniLecture : eIniEcriture;
    CIni ini(fichierParametres, section, mode);
    CIniBornee bornee = LectureBornee(ini, mode);
    bornee.Echange(m_SeuilDetectionFilm, 128, 0, 65535, "FILM_DETECTION_THRESHOLD");
    bornee.Echange(m_DecalageCentrage, 0, -PIXELS_CCD, PIXELS_CCD, "CENTERING_VERTICAL_OFFSET");
    // The lower bound is -1 and not 0 so that the default of both barcode positions lies within
    // its own range.
    bornee.Echange(m_BarcodeTop, -1, -1, LIGNES_MAX, "BARCODE_TOP_POSITION");
    bornee.Echange(m_BarcodeBottom, -1, -1, LIGNES_MAX, "BARCODE_BOTTOM_POSITION");
    ini.Echange(m_UseBarcodePositions, false, "USE_BARCODE_POSITIONS");
    bornee.Echange(m_TransmissionPlay, 0, -65535, 65535, "TRANSMISSION_PLAY");
    bornee.Echange(m_SlowScanOffset, 0, -PIXELS_CCD, PIXELS_CCD, "SLOW_SCAN_OFFSET");
}

// Here `r` indexes m_Res directly, without the fallback of Index(), so it must be 0 to 3; the loop
// in Lecture_INI ensures this.
void CParamPasseVue::LectureResolution(const char* fichierConstantes, int r, const char* nomType,
                                       int decalage, bool appliqueDecalage)
{
    SResolution& res = m_Res[r];
    // The bounded reader is built on the INI reader, so it is declared second and is therefore
    // destroyed first on return.
    std::unique_ptr<CIniLecture> ini;
    std::unique_ptr<CIniBornee> bornee;
    // Makes one section current by replacing both readers. Each exchange below goes to the section
    // opened last, so a key moved across a section() call would be looked up in the wrong place.
    auto section = [&](const char* prefixe)
    {
        ini = std::make_unique<CIniLecture>(fichierConstantes, NomSection(prefixe, r, nomType).c_str());
        bornee = std::make_unique<CIniBornee>(LectureBornee(*ini));
    };

    section("PARAM_TAILLE");
    bornee->Echange(res.granularite, 1048576, 1, 1 << 30, "GRANULARITE");
    bornee->Echange(res.nbLignes, 0, 0, LIGNES_MAX, "NBLIGNES");

    section("PARAM_THREADS");
    bornee->Echange(res.nbPhotosATraiter, 2, 1, PHOTOS_EN_ATTENTE_MAX,
                    "NB_PHOTOS_A_TRAITER_POUR_BLOCAGE_SCAN");
    bornee->Echange(res.nbPhotosASauver, 2, 1, PHOTOS_EN_ATTENTE_MAX, "NB_PHOTOS_A_SAUVER_POUR_BLOCAGE_SCAN");

    section("TIMINGS_CCD");
    TimingsCCD& t = res.timings;
    bornee->Echange(t.dwLenD, 0u, 0u, MOT16, "LEND");
    bornee->Echange(t.dwLenF, 0u, 0u, MOT16, "LENF");
    bornee->Echange(t.dwHBlankD, 0u, 0u, MOT16, "HBLANKD");
    bornee->Echange(t.dwHBlankF, 0u, 0u, MOT16, "HBLANKF");
    bornee->Echange(t.dwLogR, 0u, 0u, INTEGRATION_MAX, "LOGR");
    bornee->Echange(t.dwLogG, 0u, 0u, INTEGRATION_MAX, "LOGG");
    bornee->Echange(t.dwLogB, 0u, 0u, INTEGRATION_MAX, "LOGB");
    bornee->Echange(t.dwLogIR, 0u, 0u, INTEGRATION_MAX, "LOGIR");
    bornee->Echange(t.dwTgD, 0u, 0u, MOT16, "TGD");
    bornee->Echange(t.dwTgF, 0u, 0u, MOT16, "TGF");
    // This has to follow the reading of the timings, as the offset is subtracted from them in
    // place. The old offset is 0 because they have just been reloaded; a second load thus does not
    // count the offset twice.
    if (appliqueDecalage)
        AppliqueDecalageCentrage(decalage, 0, r);

    section("GAINS_ADC");
    GainsADC& g = res.gains;
    bornee->Echange(g.dwGainR, 0u, 0u, MOT16, "GAIN_R");
    bornee->Echange(g.dwGainG, 0u, 0u, MOT16, "GAIN_G");
    bornee->Echange(g.dwGainB, 0u, 0u, MOT16, "GAIN_B");
    bornee->Echange(g.dwOffsetR, 0u, 0u, MOT16, "OFFSET_R");
    bornee->Echange(g.dwOffsetG, 0u, 0u, MOT16, "OFFSET_G");
    bornee->Echange(g.dwOffsetB, 0u, 0u, MOT16, "OFFSET_B");

    section("PARAM_DMA");
    bornee->Echange(res.dma.dwNbBlocs, 32u, 1u, 4096u, "NB_BLOCS");
    bornee->Echange(res.dma.dwTaille, 32768u, 1u, 1u << 26, "TAILLE");
    bornee->Echange(res.dma.dwDmaReady, 1u, 0u, MOT16, "DMA_READY");

    section("CONSIGNES_PV");
    ConsignesPV& c = res.consignes;
    bornee->Echange(c.dwDebutIT, 0, -65535, 65535, "PV_DEBUT_IT");
    bornee->Echange(c.dwPWMInit, 0, -65535, 65535, "PV_PWM_INIT");
    bornee->Echange(c.dwConsigne, 0, -65535, 65535, "PV_CONSIGNE");
    bornee->Echange(c.dwDirection, 0, -65535, 65535, "PV_DIRECTION");
    bornee->Echange(c.dwKI, 0, -65535, 65535, "PV_KI");
    bornee->Echange(c.dwKP, 0, -65535, 65535, "PV_KP");
    bornee->Echange(c.dwKD, 0, -65535, 65535, "PV_KD");

    section("DECOUPAGE");
    ParamDecoup& d = res.decoupage;
    bornee->Echange(d.dwTailleConvolution, 0u, 0u, MOT16, "TAILLE_CONVOLUTION");
    bornee->Echange(d.dwFrontConvolution, 0u, 0u, MOT16, "FRONT_CONVOLUTION");
    bornee->Echange(d.dwNbMoyennes, 0u, 0u, MOT16, "NB_MOYENNES");
    bornee->Echange(d.fMoyenneMinX, 0.0, -COEF_MAX, COEF_MAX, "MOYENNE_MIN_X");
    bornee->Echange(d.fMoyenneMaxX, 0.0, -COEF_MAX, COEF_MAX, "MOYENNE_MAX_X");
    bornee->Echange(d.dwTaillePhoto, 0u, 0u, LIGNES_MAX, "TAILLE_PHOTO");
    bornee->Echange(d.dwTailleIntervue, 0u, 0u, LIGNES_MAX, "TAILLE_INTERVUE");
    bornee->Echange(d.fCoefFront, 0.0, -COEF_MAX, COEF_MAX, "COEF_FRONT");
    bornee->Echange(d.fCoefLongueur, 0.0, -COEF_MAX, COEF_MAX, "COEF_LONGUEUR");
    bornee->Echange(d.fCoefInter, 0.0, -COEF_MAX, COEF_MAX, "COEF_INTER");

    section("INTMAX_PRNU");
    bornee->Echange(res.intMaxPrnu.dwR, 1000u, 0u, MOT16, "INTMAX_R");
    bornee->Echange(res.intMaxPrnu.dwG, 1000u, 0u, MOT16, "INTMAX_G");
    bornee->Echange(res.intMaxPrnu.dwB, 1000u, 0u, MOT16, "INTMAX_B");

    section("TAILLE_PHOTO");
    bornee->Echange(res.taillePhoto.dwLongueur, 1500, 1, LIGNES_MAX, "TAILLE_PHOTO_LONGUEUR");
    bornee->Echange(res.taillePhoto.dwHauteur, 1000, 1, LIGNES_MAX, "TAILLE_PHOTO_HAUTEUR");

    // fonctionPrnu takes a file and a section name instead of the open reader, so the name is
    // built again here, with the same prefix as the section() call below.
    const std::string sectionPrnu = NomSection("PARAM_PRNU", r, nomType);
    section("PARAM_PRNU");
    bornee->Echange(res.offsetsPrnu.dwR, 0, -65535, 65535, "OFFSET_PRNU_R");
    bornee->Echange(res.offsetsPrnu.dwG, 0, -65535, 65535, "OFFSET_PRNU_G");
    bornee->Echange(res.offsetsPrnu.dwB, 0, -65535, 65535, "OFFSET_PRNU_B");
    res.fonctionPrnu.Lecture_INI(fichierConstantes, sectionPrnu.c_str(), "LUT_PRNU_");
}

void CParamPasseVue::Affecte_DecalageCentrage(int v)
{
    // The stored offset is still the old one during this call and is replaced only afterwards; the
    // other way round the difference would be 0 and no window would move. Going from 16 to 24
    // takes 8 off.
    AppliqueDecalageCentrageTous(v, m_DecalageCentrage);
    m_DecalageCentrage = v;
}

void CParamPasseVue::AppliqueDecalageCentrage(int nouveau, int ancien, int r)
{
    TimingsCCD& t = m_Res[Index(r)].timings;
    // A negative difference wraps round in 32 bits, and subtracting it then adds: from 0 to -16, a
    // dwLenF of 5000 becomes 5016.
    const std::uint32_t d = static_cast<std::uint32_t>(nouveau - ancien);
    // These three values move together; dwLenD, the TG pair and the integration times stay as they
    // were.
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
