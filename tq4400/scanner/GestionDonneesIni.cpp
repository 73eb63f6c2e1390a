// Moving the parameter set's own keys between its members and the two driver files.
#include <algorithm>
#include <cstdio>
#include <string>

#include "carriers/PasseVue.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/Lamp.h"
#include "toolbase/Ini.h"

namespace
{

constexpr const char* ORIGINE = "ScanTq4400";
constexpr int MILLIVOLTS_MIN = 12000;
constexpr int MILLIVOLTS_MAX = 23000;
constexpr long SECONDES_EXTINCTION_MIN = 1800;
// The lamp always gets these fan idle values, whatever the file holds.
constexpr long SECONDES_REPOS_VENTILATEUR = 30;
constexpr int FRAMES_CONTROLE[3] = {0, 18, 35};
constexpr int OFFSETS_CONTROLE_DEFAUT[3] = {0, 60, 120};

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
    if (i <= x[0])
        return v[0];
    if (i >= x[2])
        return v[2];
    int bas = 0;
    int haut = 3;
    int a = 0;
    for (;;)
    {
        const int milieu = (bas + haut) / 2;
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
    const double valeur = v[a] + static_cast<double>(v[a + 1] - v[a]) * (i - x[a]) / (x[a + 1] - x[a]);
    return static_cast<int>(valeur);
}

void EchangeMot(CIni& ini, std::uint32_t& mot, unsigned long defaut, const char* cle,
                const char* section = nullptr)
{
    unsigned long valeur = mot;
    ini.Echange(valeur, defaut, cle, section);
    mot = static_cast<std::uint32_t>(valeur);
}

// Kept in the low 16 bits.
void EchangeMot16(CIni& ini, std::uint16_t& mot, int defaut, const char* cle, const char* section = nullptr)
{
    int valeur = mot;
    ini.Echange(valeur, defaut, cle, section);
    mot = static_cast<std::uint16_t>(valeur & 0xFFFF);
}

void EchangeTriplet(CIni& ini, TripletDouble& valeurs, const TripletDouble& defauts,
                    const std::string& prefixe)
{
    static constexpr const char* CANAUX[3] = {"R", "G", "B"};
    for (int c = 0; c < 3; ++c)
        ini.Echange(valeurs[c], defauts[c], (prefixe + CANAUX[c]).c_str());
}

} // namespace

void CGestionDonnees::Echange_INI(bool chargement)
{
    TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "%s %s",
              chargement ? "Chargement depuis" : "Sauvegarde dans", m_FichierParametres.c_str());
    EchangeParametres(chargement);
    if (!chargement)
    {
        for (auto& passeVue : m_PasseVues)
            passeVue->Sauvegarde_INI(m_FichierParametres.c_str(), m_FichierConstantes.c_str());
        return;
    }
    TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "Chargement depuis %s", m_FichierConstantes.c_str());
    ChargeConstantes();
}

void CGestionDonnees::EchangeParametres(bool chargement)
{
    CIni ini(m_FichierParametres.c_str(), chargement ? eIniLecture : eIniEcriture);
    EchangeLampe(ini);

    if (chargement)
    {
        ini.Donne(&m_bCycleDx, "CYCLE_DX", true, "GENERAL");
        ini.Donne(&m_bNouveauTraitementDx, "NEW_DX_PROCESSING", true);
        ini.Donne(&m_DxInterfaceMax, "DX_INTERFACE_MAX", 60);
        ini.Donne(&m_DxInterfaceWin, "DX_INTERFACE_WIN", 6);
    }

    ini.Echange(m_bCorrectionDsnu, true, "USE_DSNU_CORRECTION", "DSNU");
    ini.Echange(m_bCorrectionDsnuTous, false, "CORRECT_ALL");
    ini.Echange(m_SeuilDsnu, 50, "DSNU_THRESHOLD");
    ini.Echange(m_CompensationMoyenne[0], 0, "PRESCAN_MR_COMPENSATION_R");
    ini.Echange(m_CompensationMoyenne[1], 0, "PRESCAN_MR_COMPENSATION_G");
    ini.Echange(m_CompensationMoyenne[2], 0, "PRESCAN_MR_COMPENSATION_B");
    ini.Echange(m_CompensationHaute[0], 0, "PRESCAN_HR_COMPENSATION_R");
    ini.Echange(m_CompensationHaute[1], 0, "PRESCAN_HR_COMPENSATION_G");
    ini.Echange(m_CompensationHaute[2], 0, "PRESCAN_HR_COMPENSATION_B");
    ini.Echange(m_MinimumSumGDynamic, 5, "MINIMUM_SUMG_DYNAMIC", "FRAMING_COMPENSATION");
    ini.Echange(m_SeuilSurDensite, 60, "OVER_DENSITY_THRESHOLD", "GENERAL");
    ini.Echange(m_FastScanOffset, 0, "FAST_SCAN_OFFSET", "CCD_IR");
    ini.Echange(m_PositionParOptiqueAps, 0, "OPTICAL_PAR_POSITION", "APS_OPTICAL_PAR");
    ini.Echange(m_PWM0Aps, 10, "PWM0", "APS_REGULATION");
    ini.Echange(m_KPwmAps, 1800, "KPWM");
    // The debug mask lives in the constants file only.
    ini.DeleteSectionComplete("MODE_DEBUG");
    EchangeOffsetsFrames(ini, chargement);
}

void CGestionDonnees::EchangeLampe(CIni& ini)
{
    ini.Echange(m_MillivoltsNegatif, 19000, "MILLIVOLTS_COLOR_NEGATIVE", "LAMP");
    m_MillivoltsNegatif = std::clamp(m_MillivoltsNegatif, MILLIVOLTS_MIN, MILLIVOLTS_MAX);
    ini.Echange(m_MillivoltsPositif, 15000, "MILLIVOLTS_COLOR_POSITIVE");
    m_MillivoltsPositif = std::clamp(m_MillivoltsPositif, MILLIVOLTS_MIN, MILLIVOLTS_MAX);

    long preheat = 0;
    long extinction = 0;
    long periodeRepos = 0;
    long dureeRepos = 0;
    CLamp::Donne_Timings(&preheat, &extinction, &periodeRepos, &dureeRepos);
    ini.Echange(preheat, 20, "SECONDS_PREHEAT");
    ini.Echange(extinction, SECONDES_EXTINCTION_MIN, "SECONDS_SHUTDOWN");
    if (extinction < SECONDES_EXTINCTION_MIN)
    {
        extinction = SECONDES_EXTINCTION_MIN;
        ini.Affecte(static_cast<int>(extinction), "SECONDS_SHUTDOWN");
    }
    // The fan idle keys keep what the file held: saving writes back the values last loaded.
    ini.Echange(m_SecondesReposVentilateur, SECONDES_REPOS_VENTILATEUR, "SECONDS_FAN_IDLE_PERIOD");
    ini.Echange(m_SecondesVentilateurAllume, SECONDES_REPOS_VENTILATEUR, "SECONDS_FAN_IDLE_ON");
    CLamp::Affecte_Timings(preheat, extinction, SECONDES_REPOS_VENTILATEUR, SECONDES_REPOS_VENTILATEUR);
}

void CGestionDonnees::EchangeOffsetsFrames(CIni& ini, bool chargement)
{
    if (!chargement)
    {
        ini.Affecte(m_NbFramesOffsets, "NB_FRAMES_TO_APPLY_OFFSETS", "SCAN_OFFSETS");
        for (int frame : FRAMES_CONTROLE)
            ini.Affecte(m_OffsetsFrames[frame], CleFrame(frame).c_str());
        return;
    }
    ini.Echange(m_NbFramesOffsets, 23, "NB_FRAMES_TO_APPLY_OFFSETS", "SCAN_OFFSETS");
    int valeurs[3];
    for (int k = 0; k < 3; ++k)
    {
        valeurs[k] = OFFSETS_CONTROLE_DEFAUT[k];
        ini.Echange(valeurs[k], OFFSETS_CONTROLE_DEFAUT[k], CleFrame(FRAMES_CONTROLE[k]).c_str());
    }
    for (int i = 0; i < NB_FRAMES_TABLE; ++i)
        m_OffsetsFrames[i] = InterpoleOffset(i, FRAMES_CONTROLE, valeurs);
}

void CGestionDonnees::ChargeConstantes()
{
    for (auto& passeVue : m_PasseVues)
        passeVue->Lecture_INI(m_FichierParametres.c_str(), m_FichierConstantes.c_str());

    CIni ini(m_FichierConstantes.c_str(), eIniLecture);
    for (int r = 0; r < NB_RESOLUTIONS; ++r)
        ini.Echange(m_DeltaMoteur[r], 0, "DELTA_MOTEUR", ("MOTEUR_PV_" + std::to_string(r)).c_str());

    EchangeMot(ini, m_TimingsAps.dwHBlankD, 10, "HBLANKD", "TIMINGS_APS");
    EchangeMot(ini, m_TimingsAps.dwHBlankF, 6000, "HBLANKF");
    EchangeMot(ini, m_TimingsAps.dwLenD, 0, "LEND");
    EchangeMot(ini, m_TimingsAps.dwLenF, 0, "LENF");
    EchangeMot(ini, m_TimingsAps.dwLogR, 0, "LOGR");
    EchangeMot(ini, m_TimingsAps.dwLogG, 0, "LOGG");
    EchangeMot(ini, m_TimingsAps.dwLogB, 0, "LOGB");
    EchangeMot(ini, m_TimingsAps.dwTgD, 0, "TGD");
    EchangeMot(ini, m_TimingsAps.dwTgF, 0, "TGF");
    ini.Echange(m_ResolutionAps, 8, "RESOLUTION_APS");

    EchangeMot(ini, m_PeriodePresenceFilm, 750, "PERIODE", "PRESENCE_FILM_PERIOD");
    EchangeMot(ini, m_TranchePresenceFilm, 250, "TIMESLICE");

    ini.Echange(m_MaxFastScanOffset, 20, "MAX_FAST_SCAN_OFFSET", "CCD_IR");
    ini.Echange(m_MaxSlowScanOffset, 32, "MAX_SLOW_SCAN_OFFSET");

    ini.Echange(m_MaxEcartCoeffs, 0.4, "MAX_ECART_COEFFS_INTERMEDIAIRES", "CALIBRATION_CODEUR");
    ini.Echange(m_MaxEcartCoeffsFinaux, 1.5, "MAX_ECART_COEFFS_FINAUX");
    ini.Echange(m_ProportionMinimum, 0.66, "PROPORTION_MINIMUM_COEFFS_VALIDES");

    for (int k = 0; k < 3; ++k)
        EchangeConsignesAps(ini, k);
    ReduitTractionAps();

    ini.Echange(m_FirmwareCPU, "", "PROGRAMME", "GENERAL");
    ini.Echange(m_FirmwareACEX, "", "ACEX");
    ini.Echange(m_bCalculPrnu, true, "CALCUL_PRNU");
    ini.Echange(m_QualiteJpeg, 95, "JPEG_COMPRESSION");
    ini.Echange(m_bForce120HR, false, "FORCE_120HR");

    unsigned long modeDebug = 0;
    ini.DonneHexaDec(&modeDebug, "DEBUG", 0, "MODE_DEBUG");
    m_ModeDebug = static_cast<std::uint32_t>(modeDebug);

    ChargeCalibration(ini);

    ini.Echange(m_DelaiApresReset, 8000, "APRES_RESET", "DELAIS");
    ini.Echange(m_DelaiApresDoRam, 8000, "APRES_DORAM");
    ini.Echange(m_FiltreOffset, 44, "FILTRE_OFFSET", "FILTRE_PARAMS");
    ini.Echange(m_FiltreDelta, 50, "FILTRE_DELTA");
    ini.Echange(m_FiltrePeriodeMoteur, 120, "FILTRE_PERIODE_MOTEUR");
    ini.Echange(m_DistanceCcdIR, 1500, "DISTANCE_CCD_IR", "CCD_IR");
    EchangeMot16(ini, m_GainsADCGlobaux[0], 0, "GAIN_R", "GAINS_ADC");
    EchangeMot16(ini, m_GainsADCGlobaux[1], 0, "GAIN_G");
    EchangeMot16(ini, m_GainsADCGlobaux[2], 0, "GAIN_B");
    EchangeMot16(ini, m_OffsetsADC[0], 64, "OFFSET_R");
    EchangeMot16(ini, m_OffsetsADC[1], 64, "OFFSET_G");
    EchangeMot16(ini, m_OffsetsADC[2], 64, "OFFSET_B");
    ini.Echange(m_DelaiLampeStable, 59, "SECONDS_LIGHTNING_STABLE_TIMEOUT", "LAMP");
    ini.Echange(m_NomDllSpk, "spk.dll", "DLL_NAME", "SPK");
}

void CGestionDonnees::ChargeCalibration(CIni& ini)
{
    ini.Echange(m_TypeCalibration, "CALCULATION", "CALIBRATION_TYPE", "CALIBRATION");
    ini.Echange(m_CibleNiveauNoir, 75, "TARGET_BLACK_LEVEL");
    ini.Echange(m_CibleSetReduit, 3000, "TARGET_REDUCED_SET_LEVEL");
    ini.Echange(m_CibleSetReduitVOffset, 2500, "TARGET_REDUCED_SET_FOR_VOFFSET_LEVEL");
    ini.Echange(m_CibleSetNormal, 3800, "TARGET_NORMAL_SET_LEVEL");
    ini.Echange(m_CibleSetOver, 7600, "TARGET_OVER_SET_LEVEL");
    ini.Echange(m_SeuilSetReduit, 41, "REDUCED_SET_THRESHOLD");
    ini.Echange(m_SeuilRepliSetReduit, 361, "REDUCED_SET_FALLBACK_THRESHOLD");
    ini.Echange(m_SeuilsRepliPositif[0], 2069ul, "REDUCED_SET_POSITIVE_FALLBACK_THRESHOLD_R");
    ini.Echange(m_SeuilsRepliPositif[1], 1149ul, "REDUCED_SET_POSITIVE_FALLBACK_THRESHOLD_G");
    ini.Echange(m_SeuilsRepliPositif[2], 819ul, "REDUCED_SET_POSITIVE_FALLBACK_THRESHOLD_B");
    EchangeTriplet(ini, m_SaturationNegatif, {0.18, 0.45, 0.6}, "NEGATIVE_SATURATION_DENSITY_");
    EchangeTriplet(ini, m_SaturationPositif, {0, 0, 0}, "POSITIVE_SATURATION_DENSITY_");
    EchangeTriplet(ini, m_OffsetNegatif, {0, 0.15, 0.3}, "NEGATIVE_OFFSET_DENSITY_");
    EchangeTriplet(ini, m_OffsetPositif, {0, 0, 0}, "POSITIVE_OFFSET_DENSITY_");
    ini.Echange(m_StabLumiere.reference, 50, "LIGHTNING_STAB_REFERENCE_SAMPLE");
    ini.Echange(m_StabLumiere.mesure, 5, "LIGHTNING_STAB_MEASURE_SAMPLE");
    ini.Echange(m_StabLumiere.ecartMax, 0.1, "LIGHTNING_STAB_MAX_DELTA");
    ini.Echange(m_StabObscurite.reference, 5, "DARKNESS_STAB_REFERENCE_SAMPLE");
    ini.Echange(m_StabObscurite.mesure, 2, "DARKNESS_STAB_MEASURE_SAMPLE");
    ini.Echange(m_StabObscurite.ecartMax, 0.1, "DARKNESS_STAB_MAX_DELTA");
    ini.Echange(m_LignesAcquisitionTotal, 30, "BUFFER_ACQUISITION_TOTAL_LINES");
    ini.Echange(m_LignesAcquisitionRejetees, 10, "BUFFER_ACQUISITION_REJECTED_LINES");
    ini.Echange(m_bTensionPositiveSpecifique, false, "USE_SPECIFIC_POSITIVE_VOLTAGE");
    ini.Echange(m_TempsIRMoyen, 4999, "IR_INTEGRATION_TIME_MR");
    ini.Echange(m_TempsIRHaut, 9999, "IR_INTEGRATION_TIME_HR");
    ini.Echange(m_ToleranceFenetre, 0, "GATE_WINDOW_SIZE_TOLERANCE");
}

void CGestionDonnees::EchangeConsignesAps(CIni& ini, int k)
{
    ConsignesPVAps& c = m_ConsignesPVAps[k];
    const std::string section = "CONSIGNES_PV_APS_" + std::to_string(k);
    ini.Echange(c.PV_PWM_INIT, 0, "PV_PWM_INIT", section.c_str());
    ini.Echange(c.PV_DIRECTION, 0, "PV_DIRECTION");
    ini.Echange(c.PV_CONSIGNE, 0, "PV_CONSIGNE");
    ini.Echange(c.PV_KI, 0, "PV_KI");
    ini.Echange(c.PV_KP, 0, "PV_KP");
    ini.Echange(c.PV_KD, 0, "PV_KD");
    ini.Echange(c.PV_DEBUT_IT, 0, "PV_DEBUT_IT");
    ini.Echange(c.APS_PWM_INIT_BAS, 0, "APS_PWM_INIT_BAS");
    ini.Echange(c.APS_PWM_INIT_HAUT, 0, "APS_PWM_INIT_HAUT");
    ini.Echange(c.APS_PWM_MAX, 0, "APS_PWM_MAX");
    ini.Echange(c.APS_SEUIL_COURANT_BAS, 0, "APS_SEUIL_COURANT_BAS");
    ini.Echange(c.APS_SEUIL_COURANT_HAUT, 0, "APS_SEUIL_COURANT_HAUT");
    ini.Echange(c.APS_COURANT_HAUT_MAX, 0, "APS_COURANT_HAUT_MAX");
}

// The set-points come from the constants file, which is never saved, so every load starts again
// from the file values.
void CGestionDonnees::ReduitTractionAps()
{
    const auto* aps = dynamic_cast<const CPasseVueAPS*>(m_PasseVues[1].get());
    if (!aps || !aps->EstLowTraction())
        return;
    ConsignesPVAps& c = m_ConsignesPVAps[1];
    const int bas = static_cast<int>(static_cast<float>(c.APS_PWM_INIT_BAS) * 0.9f);
    const int haut = static_cast<int>(static_cast<float>(c.APS_PWM_INIT_HAUT) * 0.9f);
    CTracer* tracer = GetTracer();
    TraceDebug(tracer, "ScanDegage", __FILE__, __LINE__,
               "APS Degage Low Traction ON: PWMInitBas change from %d to %d", c.APS_PWM_INIT_BAS, bas);
    TraceDebug(tracer, "ScanDegage", __FILE__, __LINE__,
               "APS Degage Low Traction ON: PWMInitHaut change from %d to %d", c.APS_PWM_INIT_HAUT, haut);
    c.APS_PWM_INIT_BAS = bas;
    c.APS_PWM_INIT_HAUT = haut;
}
