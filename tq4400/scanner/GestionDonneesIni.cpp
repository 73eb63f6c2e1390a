// Moving the parameter set's own keys between its members and the two driver files.
#include <algorithm>
#include <cstdio>
#include <string>

#include "carriers/PasseVue.h"
#include "runtime/LectureBornee.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/Lamp.h"
#include "toolbase/Ini.h"

namespace
{

constexpr const char* ORIGINE = "ScanTq4400";
constexpr int MILLIVOLTS_MIN = 12000;
constexpr int MILLIVOLTS_MAX = 23000;
// Upper limit for reading a voltage, well above the lamp's range, so that slightly high values are
// still read and then clamped.
constexpr int MILLIVOLTS_ABSURDES = 100000;
constexpr long SECONDES_EXTINCTION_MIN = 1800;
// The lamp always gets these fan idle values, whatever the file holds.
constexpr long SECONDES_REPOS_VENTILATEUR = 30;
// Must stay strictly increasing, since InterpoleOffset divides by the gap between neighbours. The
// numbers are also part of the key names, so changing one orphans the value stored in existing
// files.
constexpr int FRAMES_CONTROLE[3] = {0, 18, 35};
constexpr int OFFSETS_CONTROLE_DEFAUT[3] = {0, 60, 120};
// Ranges of the hand-edited keys: pixels along the CCD, motor steps, waits, sample counts, densities.
constexpr int PIXELS_CCD = CGestionDonnees::NB_PIXELS_TABLE;
constexpr int PAS_MOTEUR_MAX = 1000000;
constexpr int DELAI_MAX_MS = 600000;
constexpr std::uint32_t PERIODE_MAX_MS = 3600000;
constexpr int ECHANTILLONS_MAX = 10000;
constexpr double DENSITE_MAX = 10.0;
constexpr long SECONDES_MAX = 7 * 24 * 3600;
constexpr std::uint32_t INTEGRATION_MAX = 1000000;

// Builds the key of a control frame: 18 gives FRAME_18.
std::string CleFrame(int frame)
{
    char cle[32];
    std::snprintf(cle, sizeof cle, "%s_%d", "FRAME", frame);
    return cle;
}

// Entry i of the 40-entry offset table from the control points (x, v): flat outside them,
// linear between the two that enclose i, truncated toward zero.
int InterpoleOffset(int i, const int (&x)[3], const int (&v)[3])
{
    // Handles the entries at or before the first control point. Together with the next test it
    // leaves the search only values strictly between x[0] and x[2], which guarantees that an
    // interval is found.
    if (i <= x[0])
        return v[0];
    if (i >= x[2])
        return v[2];
    // Binary search over the control points. The upper bound starts one past the last index, but
    // only x[bas] and x[milieu] are read, and milieu stays below haut, so x[3] is not touched.
    int bas = 0;
    int haut = 3;
    int a = 0;
    for (;;)
    {
        const int milieu = (bas + haut) / 2;
        // Both ends are included, so an i equal to a middle control point falls in the interval on
        // its left. The result is the same from either side: entry 18 gives v[1] exactly.
        if (x[bas] <= i && i <= x[milieu])
        {
            if (milieu == bas + 1)
            {
                a = bas;
                break;
            }
            haut = milieu;
        }
        else
        {
            if (haut == milieu + 1)
            {
                a = milieu;
                break;
            }
            bas = milieu;
        }
    }
    // With the default points, entry 10 lies in the first interval and gives 0 + 60 * 10 / 18 =
    // 33.3, stored as 33. Entry 20 lies in the second and gives 60 + 60 * 2 / 17 = 67.06, stored
    // as 67. The cast to double comes before the division, which would otherwise be done on
    // integers.
    const double valeur = v[a] + static_cast<double>(v[a + 1] - v[a]) * (i - x[a]) / (x[a + 1] - x[a]);
    return static_cast<int>(valeur);
}

void EchangeMot16(CIniBornee& bornee, std::uint16_t& mot, int defaut, const char* cle,
                  const char* section = nullptr)
{
    // The exchange works on an int, so the word is copied out first; that way a save writes its
    // present value.
    int valeur = mot;
    bornee.Echange(valeur, defaut, 0, 0xFFFF, cle, section);
    // The 0 to 0xFFFF range asked for above is what makes this narrowing lossless.
    mot = static_cast<std::uint16_t>(valeur);
}

// Optical densities of a film.
void EchangeTriplet(CIniBornee& bornee, TripletDouble& valeurs, const TripletDouble& defauts,
                    const std::string& prefixe)
{
    // The suffixes follow the R, G, B order of the triplet. No section is passed, so the caller
    // must have named one in an earlier call.
    static constexpr const char* CANAUX[3] = {"R", "G", "B"};
    for (int c = 0; c < 3; ++c)
        bornee.Echange(valeurs[c], defauts[c], -DENSITE_MAX, DENSITE_MAX, (prefixe + CANAUX[c]).c_str());
}

} // namespace

void CGestionDonnees::Echange_INI(bool chargement)
{
    TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "%s %s",
              chargement ? "Chargement depuis" : "Sauvegarde dans", m_FichierParametres.c_str());
    // The INI object is local to this call and is gone when it returns, before the carriers open
    // the same settings file for their own part.
    EchangeParametres(chargement);
    if (!chargement)
    {
        for (auto& passeVue : m_PasseVues)
            passeVue->Sauvegarde_INI(m_FichierParametres.c_str(), m_FichierConstantes.c_str());
        // Saving ends here because the constants file is an input only.
        return;
    }
    TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "Chargement depuis %s", m_FichierConstantes.c_str());
    // Comes after the settings on purpose: both files are needed for a full load, and this step
    // also loads the carriers from the two of them.
    ChargeConstantes();
}

void CGestionDonnees::EchangeParametres(bool chargement)
{
    const eIni mode = chargement ? eIniLecture : eIniEcriture;
    CIni ini(m_FichierParametres.c_str(), mode);
    // Wraps the same INI object, so bounded and plain calls can be mixed. Calls without a section
    // name continue in the one named last, which makes the order of the lines below part of the
    // file format.
    CIniBornee bornee = LectureBornee(ini, mode);
    EchangeLampe(bornee);

    if (chargement)
    {
        // Read into a plain bool first, as the member is atomic and cannot be passed as a bool
        // pointer.
        bool cycleDx = true;
        ini.Donne(&cycleDx, "CYCLE_DX", true, "GENERAL");
        m_bCycleDx = cycleDx;
        // A fresh load forgets any earlier run-time choice, so the value just read will not be
        // written back.
        m_bCycleDxChoisi = false;
        // This key and the two DX_INTERFACE ones are only read, still in the GENERAL section. A
        // save leaves them as they stand in the file.
        ini.Donne(&m_bNouveauTraitementDx, "NEW_DX_PROCESSING", true);
        bornee.Donne(m_DxInterfaceMax, 60, 0, 65535, "DX_INTERFACE_MAX");
        bornee.Donne(m_DxInterfaceWin, 6, 0, 65535, "DX_INTERFACE_WIN");
    }
    else if (m_bCycleDxChoisi)
        ini.Affecte(m_bCycleDx.load(), "CYCLE_DX", "GENERAL");

    // Names its section explicitly because the one left open above depends on the direction and on
    // whether a barcode choice was made.
    ini.Echange(m_bCorrectionDsnu, true, "USE_DSNU_CORRECTION", "DSNU");
    ini.Echange(m_bCorrectionDsnuTous, false, "CORRECT_ALL");
    bornee.Echange(m_SeuilDsnu, 50, 0, 65535, "DSNU_THRESHOLD");
    bornee.Echange(m_CompensationMoyenne[0], 0, -65535, 65535, "PRESCAN_MR_COMPENSATION_R");
    bornee.Echange(m_CompensationMoyenne[1], 0, -65535, 65535, "PRESCAN_MR_COMPENSATION_G");
    bornee.Echange(m_CompensationMoyenne[2], 0, -65535, 65535, "PRESCAN_MR_COMPENSATION_B");
    bornee.Echange(m_CompensationHaute[0], 0, -65535, 65535, "PRESCAN_HR_COMPENSATION_R");
    bornee.Echange(m_CompensationHaute[1], 0, -65535, 65535, "PRESCAN_HR_COMPENSATION_G");
    bornee.Echange(m_CompensationHaute[2], 0, -65535, 65535, "PRESCAN_HR_COMPENSATION_B");
    bornee.Echange(m_MinimumSumGDynamic, 5, 0, 65535, "MINIMUM_SUMG_DYNAMIC", "FRAMING_COMPENSATION");
    bornee.Echange(m_SeuilSurDensite, 60, 0, 65535, "OVER_DENSITY_THRESHOLD", "GENERAL");
    // The offset is kept in the settings file, while its limit, MAX_FAST_SCAN_OFFSET, is read from
    // a section of the same name in the constants file.
    bornee.Echange(m_FastScanOffset, 0, -PIXELS_CCD, PIXELS_CCD, "FAST_SCAN_OFFSET", "CCD_IR");
    bornee.Echange(m_PositionParOptiqueAps, 0, -PAS_MOTEUR_MAX, PAS_MOTEUR_MAX, "OPTICAL_PAR_POSITION",
                   "APS_OPTICAL_PAR");
    bornee.Echange(m_PWM0Aps, 10, 0, 65535, "PWM0", "APS_REGULATION");
    bornee.Echange(m_KPwmAps, 1800, 0, 65535, "KPWM");
    // The debug mask lives in the constants file only.
    ini.DeleteSectionComplete("MODE_DEBUG");
    EchangeOffsetsFrames(ini, chargement);
}

// A voltage near the lamp's range is held to it, as the lamp expects; one far outside is refused.
void CGestionDonnees::EchangeLampe(CIniBornee& bornee)
{
    CIni& ini = bornee.Ini();
    bornee.Echange(m_MillivoltsNegatif, 19000, 0, MILLIVOLTS_ABSURDES, "MILLIVOLTS_COLOR_NEGATIVE", "LAMP");
    // The accepted input range is wider than the lamp's: 25000 is read and then lowered to 23000,
    // and 11000 is raised to 12000.
    m_MillivoltsNegatif = std::clamp(m_MillivoltsNegatif, MILLIVOLTS_MIN, MILLIVOLTS_MAX);
    bornee.Echange(m_MillivoltsPositif, 15000, 0, MILLIVOLTS_ABSURDES, "MILLIVOLTS_COLOR_POSITIVE");
    m_MillivoltsPositif = std::clamp(m_MillivoltsPositif, MILLIVOLTS_MIN, MILLIVOLTS_MAX);

    long preheat = 0;
    long extinction = 0;
    long periodeRepos = 0;
    long dureeRepos = 0;
    // The lamp class holds these timings, not the parameter set. Fetching them first means that a
    // save writes the values in use. The two fan values are fetched only because the call returns
    // all four.
    CLamp::Donne_Timings(&preheat, &extinction, &periodeRepos, &dureeRepos);
    bornee.Echange(preheat, 20, 0, SECONDES_MAX, "SECONDS_PREHEAT");
    bornee.Echange(extinction, SECONDES_EXTINCTION_MIN, 0, SECONDES_MAX, "SECONDS_SHUTDOWN");
    if (extinction < SECONDES_EXTINCTION_MIN)
    {
        // A delay of 600 s in the file becomes 1800 before it reaches the lamp. The same key is
        // then assigned the corrected value.
        extinction = SECONDES_EXTINCTION_MIN;
        ini.Affecte(static_cast<int>(extinction), "SECONDS_SHUTDOWN");
    }
    // The fan idle keys keep what the file held: saving writes back the values last loaded.
    bornee.Echange(m_SecondesReposVentilateur, SECONDES_REPOS_VENTILATEUR, 0, SECONDES_MAX,
                   "SECONDS_FAN_IDLE_PERIOD");
    bornee.Echange(m_SecondesVentilateurAllume, SECONDES_REPOS_VENTILATEUR, 0, SECONDES_MAX,
                   "SECONDS_FAN_IDLE_ON");
    // Passes the fixed fan values rather than the two members exchanged just above, which exist
    // only to preserve the file's content.
    CLamp::Affecte_Timings(preheat, extinction, SECONDES_REPOS_VENTILATEUR, SECONDES_REPOS_VENTILATEUR);
}

void CGestionDonnees::EchangeOffsetsFrames(CIni& ini, bool chargement)
{
    if (!chargement)
    {
        // Opens the SCAN_OFFSETS section for the frame keys that follow, so it has to come first.
        ini.Affecte(m_NbFramesOffsets, "NB_FRAMES_TO_APPLY_OFFSETS", "SCAN_OFFSETS");
        // Three entries are enough to restore the table: interpolation returns the control values
        // unchanged at frames 0, 18 and 35, so saving and reloading gives the same 40 entries.
        for (int frame : FRAMES_CONTROLE)
            ini.Affecte(m_OffsetsFrames[frame], CleFrame(frame).c_str());
        return;
    }
    CIniBornee bornee = LectureBornee(ini);
    bornee.Echange(m_NbFramesOffsets, 23, 0, NB_FRAMES_TABLE, "NB_FRAMES_TO_APPLY_OFFSETS", "SCAN_OFFSETS");
    int valeurs[3];
    for (int k = 0; k < 3; ++k)
    {
        // Starts from the fixed default, not from the current table, so offsets set at run time do
        // not leak into a load.
        valeurs[k] = OFFSETS_CONTROLE_DEFAUT[k];
        bornee.Echange(valeurs[k], OFFSETS_CONTROLE_DEFAUT[k], -PIXELS_CCD, PIXELS_CCD,
                       CleFrame(FRAMES_CONTROLE[k]).c_str());
    }
    // The table is rebuilt only once all three values are known, since each interval needs both of
    // its ends.
    Affecte_OffsetsScan(valeurs[0], valeurs[1], valeurs[2]);
}

void CGestionDonnees::Affecte_OffsetsScan(int frame0, int frame18, int frame35)
{
    const int valeurs[3] = {frame0, frame18, frame35};
    // Entries 36 to 39 lie beyond the last control point and repeat the value of frame 35.
    for (int i = 0; i < NB_FRAMES_TABLE; ++i)
        m_OffsetsFrames[i] = InterpoleOffset(i, FRAMES_CONTROLE, valeurs);
}

void CGestionDonnees::ChargeConstantes()
{
    // The carriers read their keys before this function opens the constants file itself.
    // ReduitTractionAps further down questions the APS carrier, so this loop has to stay ahead of
    // it.
    for (auto& passeVue : m_PasseVues)
        passeVue->Lecture_INI(m_FichierParametres.c_str(), m_FichierConstantes.c_str());

    CIni ini(m_FichierConstantes.c_str(), eIniLecture);
    CIniBornee bornee = LectureBornee(ini);
    // One section per table index, not per mask: mask 4 has index 2 and reads MOTEUR_PV_2. The
    // section changes at each turn and is therefore passed every time.
    for (int r = 0; r < NB_RESOLUTIONS; ++r)
        bornee.Echange(m_DeltaMoteur[r], 0, -65535, 65535, "DELTA_MOTEUR",
                       ("MOTEUR_PV_" + std::to_string(r)).c_str());

    // The unsigned suffixes keep the default and the bounds in the same type as the timing fields.
    bornee.Echange(m_TimingsAps.dwHBlankD, 10u, 0u, 0xFFFFu, "HBLANKD", "TIMINGS_APS");
    bornee.Echange(m_TimingsAps.dwHBlankF, 6000u, 0u, 0xFFFFu, "HBLANKF");
    bornee.Echange(m_TimingsAps.dwLenD, 0u, 0u, 0xFFFFu, "LEND");
    bornee.Echange(m_TimingsAps.dwLenF, 0u, 0u, 0xFFFFu, "LENF");
    // The three dwLog values may go up to 1000000, beyond the 16-bit limit set for the other
    // timings.
    bornee.Echange(m_TimingsAps.dwLogR, 0u, 0u, INTEGRATION_MAX, "LOGR");
    bornee.Echange(m_TimingsAps.dwLogG, 0u, 0u, INTEGRATION_MAX, "LOGG");
    bornee.Echange(m_TimingsAps.dwLogB, 0u, 0u, INTEGRATION_MAX, "LOGB");
    bornee.Echange(m_TimingsAps.dwTgD, 0u, 0u, 0xFFFFu, "TGD");
    bornee.Echange(m_TimingsAps.dwTgF, 0u, 0u, 0xFFFFu, "TGF");
    bornee.Echange(m_ResolutionAps, 8, 1, 255, "RESOLUTION_APS");

    bornee.Echange(m_PeriodePresenceFilm, 750u, 0u, PERIODE_MAX_MS, "PERIODE", "PRESENCE_FILM_PERIOD");
    bornee.Echange(m_TranchePresenceFilm, 250u, 0u, PERIODE_MAX_MS, "TIMESLICE");

    bornee.Echange(m_MaxFastScanOffset, 20, 0, PIXELS_CCD, "MAX_FAST_SCAN_OFFSET", "CCD_IR");
    bornee.Echange(m_MaxSlowScanOffset, 32, 0, PIXELS_CCD, "MAX_SLOW_SCAN_OFFSET");

    bornee.Echange(m_MaxEcartCoeffs, 0.4, 0.0, 1000.0, "MAX_ECART_COEFFS_INTERMEDIAIRES",
                   "CALIBRATION_CODEUR");
    bornee.Echange(m_MaxEcartCoeffsFinaux, 1.5, 0.0, 1000.0, "MAX_ECART_COEFFS_FINAUX");
    // A proportion, hence the upper limit of 1.
    bornee.Echange(m_ProportionMinimum, 0.66, 0.0, 1.0, "PROPORTION_MINIMUM_COEFFS_VALIDES");

    for (int k = 0; k < 3; ++k)
        EchangeConsignesAps(ini, k);
    // Has to follow the loop above, which puts the file's values back into the set-points. Run
    // twice on the same values it would reduce them twice: 255 would become 229, then 206.
    ReduitTractionAps();

    ini.Echange(m_FirmwareCPU, "", "PROGRAMME", "GENERAL");
    ini.Echange(m_FirmwareACEX, "", "ACEX");
    ini.Echange(m_bCalculPrnu, true, "CALCUL_PRNU");
    bornee.Echange(m_QualiteJpeg, 95, 1, 100, "JPEG_COMPRESSION");
    ini.Echange(m_bForce120HR, false, "FORCE_120HR");

    // The reader wants an unsigned long pointer, so a local takes the hexadecimal value before it
    // is stored in the 32-bit atomic mask in a single step.
    unsigned long modeDebug = 0;
    ini.DonneHexaDec(&modeDebug, "DEBUG", 0, "MODE_DEBUG");
    m_ModeDebug = static_cast<std::uint32_t>(modeDebug);

    // Shares the open constants file and leaves CALIBRATION as the current section, so the next
    // call has to name its own.
    ChargeCalibration(ini);

    bornee.Echange(m_DelaiApresReset, 8000, 0, DELAI_MAX_MS, "APRES_RESET", "DELAIS");
    bornee.Echange(m_DelaiApresDoRam, 8000, 0, DELAI_MAX_MS, "APRES_DORAM");
    bornee.Echange(m_FiltreOffset, 44, 0, 65535, "FILTRE_OFFSET", "FILTRE_PARAMS");
    bornee.Echange(m_FiltreDelta, 50, 0, 65535, "FILTRE_DELTA");
    bornee.Echange(m_FiltrePeriodeMoteur, 120, 0, 65535, "FILTRE_PERIODE_MOTEUR");
    bornee.Echange(m_DistanceCcdIR, 1500, 0, PAS_MOTEUR_MAX, "DISTANCE_CCD_IR", "CCD_IR");
    EchangeMot16(bornee, m_GainsADCGlobaux[0], 0, "GAIN_R", "GAINS_ADC");
    EchangeMot16(bornee, m_GainsADCGlobaux[1], 0, "GAIN_G");
    EchangeMot16(bornee, m_GainsADCGlobaux[2], 0, "GAIN_B");
    EchangeMot16(bornee, m_OffsetsADC[0], 64, "OFFSET_R");
    EchangeMot16(bornee, m_OffsetsADC[1], 64, "OFFSET_G");
    EchangeMot16(bornee, m_OffsetsADC[2], 64, "OFFSET_B");
    // This LAMP section is the one in the constants file; the voltages and lamp delays are in the
    // settings file's section of that name.
    bornee.Echange(m_DelaiLampeStable, 59, 0, 3600, "SECONDS_LIGHTNING_STABLE_TIMEOUT", "LAMP");
    ini.Echange(m_NomDllSpk, "spk.dll", "DLL_NAME", "SPK");
}

void CGestionDonnees::ChargeCalibration(CIni& ini)
{
    CIniBornee bornee = LectureBornee(ini);
    // Opens the CALIBRATION section on which all the calls below depend. Each default repeats the
    // member's initialiser in the class, so the two must be changed together.
    ini.Echange(m_TypeCalibration, "CALCULATION", "CALIBRATION_TYPE", "CALIBRATION");
    bornee.Echange(m_CibleNiveauNoir, 75, 0, 65535, "TARGET_BLACK_LEVEL");
    bornee.Echange(m_CibleSetReduit, 3000, 0, 65535, "TARGET_REDUCED_SET_LEVEL");
    bornee.Echange(m_CibleSetReduitVOffset, 2500, 0, 65535, "TARGET_REDUCED_SET_FOR_VOFFSET_LEVEL");
    bornee.Echange(m_CibleSetNormal, 3800, 0, 65535, "TARGET_NORMAL_SET_LEVEL");
    bornee.Echange(m_CibleSetOver, 7600, 0, 65535, "TARGET_OVER_SET_LEVEL");
    bornee.Echange(m_SeuilSetReduit, 41, 0, 65535, "REDUCED_SET_THRESHOLD");
    bornee.Echange(m_SeuilRepliSetReduit, 361, 0, 65535, "REDUCED_SET_FALLBACK_THRESHOLD");
    bornee.Echange(m_SeuilsRepliPositif[0], 2069ul, 0ul, 65535ul,
                   "REDUCED_SET_POSITIVE_FALLBACK_THRESHOLD_R");
    bornee.Echange(m_SeuilsRepliPositif[1], 1149ul, 0ul, 65535ul,
                   "REDUCED_SET_POSITIVE_FALLBACK_THRESHOLD_G");
    bornee.Echange(m_SeuilsRepliPositif[2], 819ul, 0ul, 65535ul, "REDUCED_SET_POSITIVE_FALLBACK_THRESHOLD_B");
    EchangeTriplet(bornee, m_SaturationNegatif, {0.18, 0.45, 0.6}, "NEGATIVE_SATURATION_DENSITY_");
    EchangeTriplet(bornee, m_SaturationPositif, {0, 0, 0}, "POSITIVE_SATURATION_DENSITY_");
    EchangeTriplet(bornee, m_OffsetNegatif, {0, 0.15, 0.3}, "NEGATIVE_OFFSET_DENSITY_");
    EchangeTriplet(bornee, m_OffsetPositif, {0, 0, 0}, "POSITIVE_OFFSET_DENSITY_");
    // The sample counts start at 1, so a zero is outside the accepted range for both the reference
    // and the measurement.
    bornee.Echange(m_StabLumiere.reference, 50, 1, ECHANTILLONS_MAX, "LIGHTNING_STAB_REFERENCE_SAMPLE");
    bornee.Echange(m_StabLumiere.mesure, 5, 1, ECHANTILLONS_MAX, "LIGHTNING_STAB_MEASURE_SAMPLE");
    bornee.Echange(m_StabLumiere.ecartMax, 0.1, 0.0, 1000.0, "LIGHTNING_STAB_MAX_DELTA");
    bornee.Echange(m_StabObscurite.reference, 5, 1, ECHANTILLONS_MAX, "DARKNESS_STAB_REFERENCE_SAMPLE");
    bornee.Echange(m_StabObscurite.mesure, 2, 1, ECHANTILLONS_MAX, "DARKNESS_STAB_MEASURE_SAMPLE");
    bornee.Echange(m_StabObscurite.ecartMax, 0.1, 0.0, 1000.0, "DARKNESS_STAB_MAX_DELTA");
    bornee.Echange(m_LignesAcquisitionTotal, 30, 1, 65535, "BUFFER_ACQUISITION_TOTAL_LINES");
    bornee.Echange(m_LignesAcquisitionRejetees, 10, 0, 65535, "BUFFER_ACQUISITION_REJECTED_LINES");
    ini.Echange(m_bTensionPositiveSpecifique, false, "USE_SPECIFIC_POSITIVE_VOLTAGE");
    bornee.Echange(m_TempsIRMoyen, 4999, 0, 1000000, "IR_INTEGRATION_TIME_MR");
    bornee.Echange(m_TempsIRHaut, 9999, 0, 1000000, "IR_INTEGRATION_TIME_HR");
    bornee.Echange(m_ToleranceFenetre, 0, 0, PIXELS_CCD, "GATE_WINDOW_SIZE_TOLERANCE");
}

void CGestionDonnees::EchangeConsignesAps(CIni& ini, int k)
{
    // A reference, so the values go straight into the member; k must be 0, 1 or 2.
    ConsignesPVAps& c = m_ConsignesPVAps[k];
    const std::string section = "CONSIGNES_PV_APS_" + std::to_string(k);
    CIniBornee bornee = LectureBornee(ini);
    // Only this first call names the section. A key inserted above it would be looked up in
    // whatever section was current before.
    bornee.Echange(c.PV_PWM_INIT, 0, -65535, 65535, "PV_PWM_INIT", section.c_str());
    bornee.Echange(c.PV_DIRECTION, 0, -65535, 65535, "PV_DIRECTION");
    bornee.Echange(c.PV_CONSIGNE, 0, -65535, 65535, "PV_CONSIGNE");
    bornee.Echange(c.PV_KI, 0, -65535, 65535, "PV_KI");
    bornee.Echange(c.PV_KP, 0, -65535, 65535, "PV_KP");
    bornee.Echange(c.PV_KD, 0, -65535, 65535, "PV_KD");
    bornee.Echange(c.PV_DEBUT_IT, 0, -65535, 65535, "PV_DEBUT_IT");
    bornee.Echange(c.APS_PWM_INIT_BAS, 0, -65535, 65535, "APS_PWM_INIT_BAS");
    bornee.Echange(c.APS_PWM_INIT_HAUT, 0, -65535, 65535, "APS_PWM_INIT_HAUT");
    bornee.Echange(c.APS_PWM_MAX, 0, -65535, 65535, "APS_PWM_MAX");
    bornee.Echange(c.APS_SEUIL_COURANT_BAS, 0, -65535, 65535, "APS_SEUIL_COURANT_BAS");
    bornee.Echange(c.APS_SEUIL_COURANT_HAUT, 0, -65535, 65535, "APS_SEUIL_COURANT_HAUT");
    bornee.Echange(c.APS_COURANT_HAUT_MAX, 0, -65535, 65535, "APS_COURANT_HAUT_MAX");
}

// The set-points come from the constants file, which is never saved, so every load starts again
// from the file values.
void CGestionDonnees::ReduitTractionAps()
{
    // The cast gives null for an empty slot as well as for another kind of carrier, and in both
    // cases the set-points are left as loaded.
    const auto* aps = dynamic_cast<const CPasseVueAPS*>(m_PasseVues[1].get());
    if (!aps || !aps->EstLowTraction())
        return;
    ConsignesPVAps& c = m_ConsignesPVAps[1];
    // Takes off a tenth and drops the fraction: 255 gives 229.5, stored as 229. Only set 1 is
    // reduced; sets 0 and 2 keep the file's values.
    const int bas = static_cast<int>(static_cast<float>(c.APS_PWM_INIT_BAS) * 0.9f);
    const int haut = static_cast<int>(static_cast<float>(c.APS_PWM_INIT_HAUT) * 0.9f);
    CTracer* tracer = GetTracer();
    TraceDebug(tracer, "ScanDegage", __FILE__, __LINE__,
               "APS Degage Low Traction ON: PWMInitBas change from %d to %d", c.APS_PWM_INIT_BAS, bas);
    TraceDebug(tracer, "ScanDegage", __FILE__, __LINE__,
               "APS Degage Low Traction ON: PWMInitHaut change from %d to %d", c.APS_PWM_INIT_HAUT, haut);
    // Stored after the traces, which print the old value beside the new one.
    c.APS_PWM_INIT_BAS = bas;
    c.APS_PWM_INIT_HAUT = haut;
}
