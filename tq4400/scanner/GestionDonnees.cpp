/*
 * Holds the scanner's settings and calibration data and finds them by resolution mask, carrier
 * type and set number. Small helpers turn these keys into array slots, and out-of-range keys
 * mostly fall back to slot 0 rather than fail. Tuning values live in the parameters of the four
 * carrier objects, to which the accessors pass on; calibration results, tables and black levels
 * live in this object. The constructor builds the carriers, runs Echange_INI(true) and then
 * creates the results, so the accessors rely on a finished construction. Nothing here locks.
 */
#include "scanner/GestionDonnees.h"

#include <algorithm>

#include "carriers/PasseVue.h"
#include "runtime/LectureBornee.h"
#include "toolbase/IniLecture.h"

namespace
{

// One bit each, and a call takes exactly one of them: they are compared as whole values, never
// combined.
constexpr int MASQUE_SCAN_HR = 1;
constexpr int MASQUE_SCAN_MR = 2;
constexpr int MASQUE_PRESCAN_HR = 4;
constexpr int MASQUE_PRESCAN_MR = 8;
constexpr int CLASSE_MOYENNE = 0;
constexpr int CLASSE_HAUTE = 1;
constexpr std::size_t TAILLE_TABLE_3 = 3 * CGestionDonnees::NB_PIXELS_TABLE;

// Scan and prescan of one resolution share a class: masks 1 and 4 are high, 2 and 8 medium. An
// unknown mask such as 3 counts as medium here, although IndexResolution gives it slot 0, that of
// the high scan.
bool EstClasseHaute(int masque)
{
    return masque == MASQUE_SCAN_HR || masque == MASQUE_PRESCAN_HR;
}

// Set 1 has slot 1; any other number, 2 included, has slot 0.
int IndexSet(int set)
{
    return set == 1 ? 1 : 0;
}

} // namespace

CGestionDonnees::CGestionDonnees(IServicesPasseVue* services, const std::string& fichierConstantes,
                                 const std::string& fichierParametres, bool sauveALaDestruction)
    : m_FichierConstantes(fichierConstantes), m_FichierParametres(fichierParametres),
      m_bSauveALaDestruction(sauveALaDestruction),
      m_TablesNoirLigne(static_cast<std::size_t>(NB_RESOLUTIONS) * NB_PIXELS_TABLE, 0),
      m_TablesCalibration(NB_RESOLUTIONS * TAILLE_TABLE_3, 0),
      m_TablesDsnu(NB_RESOLUTIONS * 2 * TAILLE_TABLE_3, 0),
      m_TablesCompensation16(2 * static_cast<std::size_t>(NB_PIXELS_TABLE), 0)
{
    std::unique_ptr<CPasseVue> passeVues[NB_PASSE_VUES] = {
        std::make_unique<CPasseVue135>(services), std::make_unique<CPasseVueAPS>(services),
        std::make_unique<CPasseVue120>(services), std::make_unique<CPasseVueDiapo>(services)};
    for (auto& passeVue : passeVues)
    {
        // Each carrier is filed under the type it reports, not under its place in the list above.
        // The four types must therefore be distinct and in range: two carriers with one index
        // would replace each other and leave an empty slot, which Parametres would dereference.
        const int index = IndexTypePasseVue(passeVue->Donne_Type());
        m_PasseVues[index] = std::move(passeVue);
    }
    // The calibration results do not exist yet during this call; they are built after it, from the
    // ADC offsets and the global gains.
    Echange_INI(true);
    for (auto& resultat : m_Resultats)
        resultat = std::make_unique<ResultatCalibration>(m_OffsetsADC, m_GainsADCGlobaux);
}

CGestionDonnees::~CGestionDonnees()
{
    // Comes before the releases below, so the exchange still finds the carriers, tables and
    // results in place.
    if (m_bSauveALaDestruction)
        Echange_INI(false);
    for (auto& passeVue : m_PasseVues)
        passeVue.reset();
    for (auto& table : m_TablesNiveauxNoir)
        table.reset();
    for (auto& resultat : m_Resultats)
        resultat.reset();
}

// Slot of a mask in the arrays kept per resolution: 1, 2, 4 and 8 give 0, 1, 2 and 3. An unknown
// mask gives 0, so the result is a valid index whatever the input.
int CGestionDonnees::IndexResolution(int masque)
{
    switch (masque)
    {
    case MASQUE_SCAN_HR:
        return 0;
    case MASQUE_SCAN_MR:
        return 1;
    case MASQUE_PRESCAN_HR:
        return 2;
    case MASQUE_PRESCAN_MR:
        return 3;
    default:
        return 0;
    }
}

int CGestionDonnees::IndexTypePasseVue(int type)
{
    // A negative type, or one of NB_PASSE_VUES or more, falls back to carrier 0.
    return type >= 0 && type < NB_PASSE_VUES ? type : 0;
}

CPasseVue* CGestionDonnees::Donne_PasseVue(int type) const
{
    // The carrier stays owned here; callers must not delete it or keep it beyond this object's
    // life.
    return m_PasseVues[IndexTypePasseVue(type)].get();
}

CParamPasseVue& CGestionDonnees::Parametres(int type) const
{
    // The reference leads to the carrier's own parameters, so what a setter writes through it is
    // what the next getter reads.
    return *Donne_PasseVue(type)->Donne_Parametres();
}

int CGestionDonnees::ClasseResolution(int masque) const
{
    return EstClasseHaute(masque) ? CLASSE_HAUTE : CLASSE_MOYENNE;
}

// ---- carrier tuning

ParamDMA CGestionDonnees::Donne_ParamDMA(int masque, int type) const
{
    // Like the tuning getters that follow, this returns a value, not a reference: to change one
    // field, read the whole, modify it and hand it back to the matching setter.
    return Parametres(type).Donne_ParamDMA(IndexResolution(masque));
}

void CGestionDonnees::Affecte_ParamDMA(int masque, int type, const ParamDMA& v)
{
    // Only the slot of this mask changes: a write with mask 1 goes to slot 0 and leaves the
    // prescan of the same class, mask 4 in slot 2, as it was.
    Parametres(type).Affecte_ParamDMA(IndexResolution(masque), v);
}

ConsignesPV CGestionDonnees::Donne_ConsignesPV(int masque, int type) const
{
    return Parametres(type).Donne_ConsignesPV(IndexResolution(masque));
}

void CGestionDonnees::Affecte_ConsignesPV(int masque, int type, const ConsignesPV& v)
{
    Parametres(type).Affecte_ConsignesPV(IndexResolution(masque), v);
}

ParamDecoup CGestionDonnees::Donne_Decoupage(int masque, int type) const
{
    return Parametres(type).Donne_Decoupage(IndexResolution(masque));
}

void CGestionDonnees::Affecte_Decoupage(int masque, int type, const ParamDecoup& v)
{
    Parametres(type).Affecte_Decoupage(IndexResolution(masque), v);
}

TimingsCCD CGestionDonnees::Donne_TimingsCCD(int masque, int type) const
{
    return Parametres(type).Donne_TimingsCCD(IndexResolution(masque));
}

void CGestionDonnees::Affecte_TimingsCCD(int masque, int type, const TimingsCCD& v)
{
    Parametres(type).Affecte_TimingsCCD(IndexResolution(masque), v);
}

GainsADC CGestionDonnees::Donne_GainsADC(int masque, int type) const
{
    return Parametres(type).Donne_GainsADC(IndexResolution(masque));
}

void CGestionDonnees::Affecte_GainsADC(int masque, int type, const GainsADC& v)
{
    Parametres(type).Affecte_GainsADC(IndexResolution(masque), v);
}

int CGestionDonnees::Donne_Granularite(int masque, int type) const
{
    return Parametres(type).Donne_Granularite(IndexResolution(masque));
}

void CGestionDonnees::Affecte_Granularite(int masque, int type, int v)
{
    Parametres(type).Affecte_Granularite(IndexResolution(masque), v);
}

int CGestionDonnees::Donne_NbLignes(int masque, int type) const
{
    return Parametres(type).Donne_NbLignes(IndexResolution(masque));
}

void CGestionDonnees::Affecte_NbLignes(int masque, int type, int v)
{
    Parametres(type).Affecte_NbLignes(IndexResolution(masque), v);
}

int CGestionDonnees::Donne_NbPhotosATraiter(int masque, int type) const
{
    return Parametres(type).Donne_NbPhotosATraiter(IndexResolution(masque));
}

int CGestionDonnees::Donne_NbPhotosASauver(int masque, int type) const
{
    return Parametres(type).Donne_NbPhotosASauver(IndexResolution(masque));
}

IntMaxPrnu CGestionDonnees::Donne_IntMaxPrnu(int masque, int type) const
{
    return Parametres(type).Donne_IntMaxPrnu(IndexResolution(masque));
}

void CGestionDonnees::Affecte_IntMaxPrnu(int masque, int type, const IntMaxPrnu& v)
{
    Parametres(type).Affecte_IntMaxPrnu(IndexResolution(masque), v);
}

TaillePhoto CGestionDonnees::Donne_TaillePhoto(int masque, int type) const
{
    return Parametres(type).Donne_TaillePhoto(IndexResolution(masque));
}

void CGestionDonnees::Affecte_TaillePhoto(int masque, int type, const TaillePhoto& v)
{
    Parametres(type).Affecte_TaillePhoto(IndexResolution(masque), v);
}

// ---- carrier-wide values

int CGestionDonnees::Donne_SlowScanOffset(int type) const
{
    // The values from here on take no mask: a carrier has one of each for all its resolutions.
    return Parametres(type).Donne_SlowScanOffset();
}

void CGestionDonnees::Affecte_SlowScanOffset(int type, int v)
{
    Parametres(type).Affecte_SlowScanOffset(v);
}

int CGestionDonnees::Donne_TransmissionPlay(int type) const
{
    return Parametres(type).Donne_TransmissionPlay();
}

void CGestionDonnees::Affecte_TransmissionPlay(int type, int v)
{
    Parametres(type).Affecte_TransmissionPlay(v);
}

int CGestionDonnees::Donne_BarcodeTopPosition(int type) const
{
    return Parametres(type).Donne_BarcodeTopPosition();
}

void CGestionDonnees::Affecte_BarcodeTopPosition(int type, int v)
{
    Parametres(type).Affecte_BarcodeTopPosition(v);
}

int CGestionDonnees::Donne_BarcodeBottomPosition(int type) const
{
    return Parametres(type).Donne_BarcodeBottomPosition();
}

void CGestionDonnees::Affecte_BarcodeBottomPosition(int type, int v)
{
    Parametres(type).Affecte_BarcodeBottomPosition(v);
}

bool CGestionDonnees::Donne_UseBarcodePositions(int type) const
{
    return Parametres(type).Donne_UseBarcodePositions();
}

void CGestionDonnees::Affecte_UseBarcodePositions(int type, bool v)
{
    Parametres(type).Affecte_UseBarcodePositions(v);
}

int CGestionDonnees::Donne_SeuilDetectionFilm135() const
{
    // The literal types 0, 1 and 2 stand for 135, APS and 120 in the threshold and centring
    // accessors; they must agree with the types the carriers report.
    return Parametres(0).Donne_SeuilDetectionFilm();
}

int CGestionDonnees::Donne_SeuilDetectionFilmAps() const
{
    return Parametres(1).Donne_SeuilDetectionFilm();
}

int CGestionDonnees::Donne_SeuilDetectionFilm120() const
{
    return Parametres(2).Donne_SeuilDetectionFilm();
}

void CGestionDonnees::Affecte_SeuilDetectionFilm135(int v)
{
    Parametres(0).Affecte_SeuilDetectionFilm(v);
}

void CGestionDonnees::Affecte_SeuilDetectionFilmAps(int v)
{
    Parametres(1).Affecte_SeuilDetectionFilm(v);
}

void CGestionDonnees::Affecte_SeuilDetectionFilm120(int v)
{
    Parametres(2).Affecte_SeuilDetectionFilm(v);
}

int CGestionDonnees::Donne_CentrageVertical135() const
{
    return Parametres(0).Donne_DecalageCentrage();
}

int CGestionDonnees::Donne_CentrageVerticalAps() const
{
    return Parametres(1).Donne_DecalageCentrage();
}

int CGestionDonnees::Donne_CentrageVertical120() const
{
    return Parametres(2).Donne_DecalageCentrage();
}

void CGestionDonnees::Affecte_CentrageVertical135(int v)
{
    Parametres(0).Affecte_DecalageCentrage(v);
}

void CGestionDonnees::Affecte_CentrageVerticalAps(int v)
{
    Parametres(1).Affecte_DecalageCentrage(v);
}

void CGestionDonnees::Affecte_CentrageVertical120(int v)
{
    Parametres(2).Affecte_DecalageCentrage(v);
}

ParamAcqIntensite CGestionDonnees::Donne_ParamAcqIntensite(int type) const
{
    const CParamPasseVue& p = Parametres(type);
    // Model 1 alone reads the Pro values; every other model reads the ordinary ones.
    return m_ModeleScanner == 1 ? p.Donne_ParamAcqIntensitePro() : p.Donne_ParamAcqIntensite();
}

void CGestionDonnees::Affecte_ParamAcqIntensite(int type, const ParamAcqIntensite& v)
{
    CParamPasseVue& p = Parametres(type);
    p.Affecte_ParamAcqIntensite(v);
    // The ordinary values are written for every model, the Pro ones only for models 0 and 1. Under
    // model 0 both sets thus end up equal, while under model 2 the Pro set keeps its earlier
    // content.
    if (m_ModeleScanner == 0 || m_ModeleScanner == 1)
        p.Affecte_ParamAcqIntensitePro(v);
}

// ---- calibration results and tables

ResultatCalibration* CGestionDonnees::Donne_ResultatCalibration(int masque) const
{
    // One result per class, not per resolution: masks 1 and 4 get the same object, as do 2 and 8.
    return m_Resultats[ClasseResolution(masque)].get();
}

// Copies into the existing object instead of replacing it, so pointers from
// Donne_ResultatCalibration stay valid and show the new content. The flag is common to both
// classes: storing either one raises it.
void CGestionDonnees::Affecte_ResultatCalibration(int masque, const ResultatCalibration& resultat)
{
    *m_Resultats[ClasseResolution(masque)] = resultat;
    m_bResultatsCalibres = true;
}

int CGestionDonnees::Donne_EtatCalibration(int masque) const
{
    return Donne_ResultatCalibration(masque)->nbSets;
}

TimingsCCD CGestionDonnees::Donne_TimingsCalibres(int masque, int set) const
{
    return Donne_ResultatCalibration(masque)->timings[IndexSet(set)];
}

GainsADC CGestionDonnees::Donne_GainsCalibres(int masque, int set) const
{
    return Donne_ResultatCalibration(masque)->gains[IndexSet(set)];
}

TripletInt CGestionDonnees::Donne_CompensationPrescan(int masque) const
{
    return EstClasseHaute(masque) ? m_CompensationHaute : m_CompensationMoyenne;
}

// An unknown mask changes nothing here, whereas the getter answers it with the medium value.
void CGestionDonnees::Affecte_CompensationPrescan(int masque, const TripletInt& v)
{
    if (EstClasseHaute(masque))
        m_CompensationHaute = v;
    else if (masque == MASQUE_SCAN_MR || masque == MASQUE_PRESCAN_MR)
        m_CompensationMoyenne = v;
}

std::uint32_t* CGestionDonnees::Donne_TableNoirLigne(int masque)
{
    // Each resolution has NB_PIXELS_TABLE values in one shared vector: mask 4 is slot 2 and starts
    // at 2 * NB_PIXELS_TABLE. Writing past its share would spoil the next resolution's table.
    return m_TablesNoirLigne.data() + static_cast<std::size_t>(IndexResolution(masque)) * NB_PIXELS_TABLE;
}

std::uint32_t* CGestionDonnees::Donne_TableCalibration(int masque)
{
    return m_TablesCalibration.data() + static_cast<std::size_t>(IndexResolution(masque)) * TAILLE_TABLE_3;
}

std::uint32_t* CGestionDonnees::Donne_TableDsnu(int masque, int set)
{
    // The two sets of a resolution lie side by side: mask 4 with set 1 gives 2 * 2 + 1 = 5, so its
    // table starts after five blocks of TAILLE_TABLE_3 values.
    const std::size_t index = static_cast<std::size_t>(IndexResolution(masque)) * 2 + IndexSet(set);
    return m_TablesDsnu.data() + index * TAILLE_TABLE_3;
}

std::uint16_t* CGestionDonnees::Donne_TableCompensation16(int set)
{
    // Set 2 has the first half and set 1 the second, the same order as IndexSet; but another
    // number gives null here instead of slot 0, so the caller must test the result.
    if (set == 2)
        return m_TablesCompensation16.data();
    if (set == 1)
        return m_TablesCompensation16.data() + NB_PIXELS_TABLE;
    return nullptr;
}

TripletDouble CGestionDonnees::Donne_NiveauxNoir(int masque, int set) const
{
    return m_NiveauxNoir[IndexResolution(masque)][IndexSet(set)];
}

void CGestionDonnees::Affecte_NiveauxNoir(int masque, int set, const TripletDouble& v)
{
    m_NiveauxNoir[IndexResolution(masque)][IndexSet(set)] = v;
}

SNiveauNoir* CGestionDonnees::Donne_TableNiveauxNoir(int masque) const
{
    // Null until a table has been handed over for this resolution, and again after RazCalibration.
    return m_TablesNiveauxNoir[IndexResolution(masque)].get();
}

void CGestionDonnees::Affecte_TableNiveauxNoir(int masque, std::unique_ptr<SNiveauNoir[]> table)
{
    // Takes ownership and frees the table held before, so a pointer obtained earlier for this
    // resolution is no longer valid.
    m_TablesNiveauxNoir[IndexResolution(masque)] = std::move(table);
}

// Zeroes the line black tables and the 16-bit compensation in place, so pointers to them stay
// valid, and frees the black level tables. The calibration and DSNU tables, the black level
// triplets, the prescan compensations and the calibration results keep their values.
void CGestionDonnees::RazCalibration()
{
    std::fill(m_TablesNoirLigne.begin(), m_TablesNoirLigne.end(), 0u);
    std::fill(m_TablesCompensation16.begin(), m_TablesCompensation16.end(), std::uint16_t{0});
    for (auto& table : m_TablesNiveauxNoir)
        table.reset();
}

// ---- global values

void CGestionDonnees::Affecte_ResolutionAps(const TimingsCCD& timings, int resolution)
{
    m_TimingsAps = timings;
    m_ResolutionAps = resolution;
}

ConsignesPVAps CGestionDonnees::Donne_ConsignesPVAps(int index) const
{
    // Three entries, 0 to 2; another index reads entry 0, and the setter below writes there by the
    // same rule.
    return m_ConsignesPVAps[index >= 0 && index < 3 ? index : 0];
}

void CGestionDonnees::Affecte_ConsignesPVAps(int index, const ConsignesPVAps& v)
{
    m_ConsignesPVAps[index >= 0 && index < 3 ? index : 0] = v;
}

int CGestionDonnees::Donne_ValeurTable40(int index, int nbFrames) const
{
    // The offsets apply from m_NbFramesOffsets frames upwards: were it 20, a film of 19 frames
    // would get 0 for every index.
    if (nbFrames < m_NbFramesOffsets)
        return 0;
    // Unlike the other lookups, an index too high takes the last entry rather than the first; a
    // negative one takes entry 0.
    return m_OffsetsFrames[std::clamp(index, 0, NB_FRAMES_TABLE - 1)];
}

// Goes to the settings file on each call, no member keeping the value; 120 is returned when the
// exchange leaves the variable untouched.
int CGestionDonnees::Donne_FilmLevelPercentAps() const
{
    CIni ini(m_FichierParametres.c_str(), "FILM_CARRIER_APS", eIniLecture);
    int pourcent = 120;
    LectureBornee(ini).Echange(pourcent, 120, 0, 1000, "FILM_LEVEL_PERCENT");
    return pourcent;
}

int CGestionDonnees::Donne_MillivoltsPositif() const
{
    // Without a voltage of its own, positive film uses the negative's.
    return m_bTensionPositiveSpecifique ? m_MillivoltsPositif : m_MillivoltsNegatif;
}
