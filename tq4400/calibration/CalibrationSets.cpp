// Exposure sets: the reduced set's integration times, the normal and over sets derived from them,
// and the passage densities from the reduced set to the others.
#include "calibration/ScannerTq4400Calibration.h"

#include <cmath>
#include <cstdlib>

#include "calibration/ConstantesCalibration.h"
#include "link/TextesGS.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/MoyenneLignesCCD.h"
#include "scanner/ScannerTq4400.h"

namespace
{

// Searches the integration times of a reduced exposure set with test acquisitions, derives the
// normal and over sets from them, then computes the densities that lead from the reduced set to
// the other two. Results are kept per resolution mask in CGestionDonnees: the search stores a
// ResultatCalibration, and the density step reads it back and fills densitesSetReduit, so the
// search must run first. The densities are measured, calculated from the timings or a mix of both;
// the two measuring variants share one loop over the masks and supply their per-mask work as a
// callback.
constexpr const char* ORIGINE = "ScanCalib";

std::array<std::uint32_t, 3> TempsRGB(const TimingsCCD& t)
{
    return {TempsIntegration(t, 0), TempsIntegration(t, 1), TempsIntegration(t, 2)};
}

void TraceDensites(int binning, int set, const double d[3])
{
    TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "Binning = %d DensitesSetReduit[Set=%d]=%f, %f, %f",
              binning, set, d[0], d[1], d[2]);
}

void Copie(const TripletReel& source, double destination[3])
{
    for (int c = 0; c < 3; ++c)
        destination[c] = source[static_cast<std::size_t>(c)];
}

} // namespace

// Stores a complete result for a supported mask as soon as its times are found. A failure returns
// at once, so results stored earlier in the loop stay in place and later masks are not touched.
bool CScannerTq4400Calibration::CalibrationSetReduit()
{
    CTracer* tracer = GetTracer();
    CChrono chrono;
    if (!ConditionEclairage(0, 0))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "ConditionEclairage échec");
        return false;
    }
    CGestionDonnees& g = *m_pGestionDonnees;
    for (int b = 0; b < NB_BINNINGS; ++b)
    {
        const int m = m_MasquesPrescan[b];
        if (!EstSupportee(m))
            continue;
        const int s = m_pScanner->Donne_MasqueScan(m);
        TimingsCCD t = g.Donne_TimingsCCD(s, m_TypePasseVue);
        // t is a local copy, so the narrow window and the minimum infrared value serve the search
        // alone; CalculeResultatSets reads the stored timings again for the final sets.
        t.dwLogIR = LOG_MIN;
        t.dwHBlankD = HBLANKD_SET_REDUIT;
        t.dwHBlankF = HBLANKF_SET_REDUIT;
        const auto periode = static_cast<std::uint32_t>(g.Donne_ConsignesPV(s, m_TypePasseVue).dwConsigne);
        if (!AjusteTempsIntegrationSetReduit(m, t, periode, m_CibleSetReduit))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Error AjusteTempsIntegrationSetReduit");
            return false;
        }
        // t now holds the times read back from the registers. Mask 8 asks for two sets, normal and
        // over; another mask gets the normal set alone.
        g.Affecte_ResultatCalibration(m, CalculeResultatSets(m == 8 ? 2 : 1, s, TempsRGB(t)));
    }
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__,
               "..... Calibration SET_REDUIT Pleine lumière en %d ms ..............................",
               static_cast<int>(chrono.Arrete()));
    return true;
}

// Corrects the three colour times after a measurement until the means satisfy AjusteTempsCanal,
// within ACQUISITIONS_AJUSTEMENT_MAX acquisitions. If these run out, two looser tests on the last
// means can still accept the result. On success timings is filled from the registers rather than
// from v, since v may have been adjusted again after the last acquisition.
bool CScannerTq4400Calibration::AjusteTempsIntegrationSetReduit(int masque, TimingsCCD& timings,
                                                                std::uint32_t periode, int cible)
{
    CTracer* tracer = GetTracer();
    const std::uint32_t tempsMax = TempsIntegrationMax(timings);
    if (!m_pScanner->InitModeSimulation(masque, periode, nullptr))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "InitModeSimulation échec");
        return false;
    }
    const int n = m_pScanner->GEN_Donne_NbPixelsParLigne(timings, masque);
    TimingsCCD v;
    v.dwLenD = timings.dwLenD;
    v.dwLenF = timings.dwLenF;
    v.dwHBlankD = timings.dwHBlankD;
    v.dwHBlankF = timings.dwHBlankF;
    v.dwLogR = v.dwLogG = v.dwLogB = TEMPS_INTEGRATION_DEPART;
    v.dwTgD = timings.dwTgD;
    // The search cuts dwTgF down to the gap between the two gates: 22920 and 23000 give 80. The
    // subtraction is unsigned, so dwTgF must not be below dwTgD.
    v.dwTgF = timings.dwTgF - timings.dwTgD;
    std::uint32_t* temps[3] = {&v.dwLogR, &v.dwLogG, &v.dwLogB};

    // Masks 8 and 2 share offset row 0, the others row 1. Period 0 is the one CalculeResultatSets
    // uses for the normal set.
    const int binning = masque == 8 || masque == 2 ? 0 : 1;
    const GainsADC gains =
        GainsADC::Depacke(Donne_OffsetsADC(binning, 0), m_pGestionDonnees->Donne_GainsADCGlobaux());
    if (!m_pScanner->ADC_Control_Gains(0, &gains))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "ADC_Control_Gains échec");
        return false;
    }
    if (!m_pScanner->LectureGainsADC(gains))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "VerifieGain échec");
        return false;
    }
    // n divides the sums below, so a length of zero or less has to stop here.
    if (n <= 0)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "InitModeSimulation échec: %d pixels", n);
        return false;
    }

    // The measured means still contain the black level, so it is added to the target: 3000 with a
    // black level of 50 means aiming at 3050.
    const int aim = cible + m_CibleNiveauNoir;
    bool actif[3] = {true, true, true};
    int moyennes[3] = {};
    bool ok = false;
    for (int acquisition = 1; acquisition <= ACQUISITIONS_AJUSTEMENT_MAX && !ok; ++acquisition)
    {
        int sommes[3] = {};
        if (!AcquisitionSommes12bits(sommes, masque, periode, v, &gains, 1, ESSAIS_SOMMES))
        {
            m_pScanner->SetGS_Error(GS_ERROR_SW_ADJUST_INTEGRATION_TIMINGS_FAILURE, 0);
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "AcquisitionSommes12bits échec");
            return false;
        }
        // ok stays true only if AjusteTempsCanal returns true for the channels still active. The
        // call stands before "&& ok", so a channel is adjusted even when an earlier one has
        // failed.
        ok = true;
        for (int c = 0; c < 3; ++c)
        {
            // Sum over the line divided by its pixels, rounded down: 600100 over 200 pixels gives
            // 3000.
            moyennes[c] = static_cast<int>(static_cast<unsigned>(sommes[c]) / static_cast<unsigned>(n));
            if (actif[c])
                ok =
                    AjusteTempsCanal(aim, moyennes[c], tempsMax, m_SeuilSetReduit, *temps[c], actif[c]) && ok;
        }
        // Int shows the times after this pass's adjustment, Moy the means measured before it.
        const char* marque = ok ? "***" : "---";
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "%s Resolution = %d Valeurs Cible = %d %d %d", marque,
                  masque, aim, aim, aim);
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "%s Int = %4d %4d %4d\n", marque,
                  static_cast<int>(v.dwLogR), static_cast<int>(v.dwLogG), static_cast<int>(v.dwLogB));
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "%s Moy = %4d %4d %4d\n", marque, moyennes[0],
                  moyennes[1], moyennes[2]);
    }

    if (!ok)
    {
        // First fallback: the three last means must lie strictly within m_SeuilRepliSetReduit of
        // the aim, above or below. With an aim of 3050 and a threshold of 100, 2951 passes and
        // 2950 fails.
        bool derogation = true;
        for (int c = 0; c < 3; ++c)
            derogation = derogation && std::abs(aim - moyennes[c]) < m_SeuilRepliSetReduit;
        if (derogation)
        {
            TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
                      "*** DEROGATION - Resolution = %d Valeurs Cible = %d %d %d", masque, aim, aim, aim);
            TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "*** DEROGATION - Int = %4d %4d %4d\n",
                      static_cast<int>(v.dwLogR), static_cast<int>(v.dwLogG), static_cast<int>(v.dwLogB));
            TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "*** DEROGATION - Moy = %4d %4d %4d\n",
                      moyennes[0], moyennes[1], moyennes[2]);
        }
        else if (m_pScanner->Donne_Media() == 2 && moyennes[0] > static_cast<long>(m_SeuilsRepliPositif[0]) &&
                 moyennes[1] > static_cast<long>(m_SeuilsRepliPositif[1]) &&
                 moyennes[2] > static_cast<long>(m_SeuilsRepliPositif[2]))
        {
            // Second fallback, for media 2: the distance to the aim no longer counts, but the
            // three means must exceed their own channel's threshold.
            TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
                      "*** DEROGATION POSITIF - Resolution = %d Valeurs Cible = %d %d %d", masque, aim, aim,
                      aim);
            TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
                      "*** DEROGATION POSITIF - Valeurs dérogation = %d %d %d",
                      static_cast<int>(m_SeuilsRepliPositif[0]), static_cast<int>(m_SeuilsRepliPositif[1]),
                      static_cast<int>(m_SeuilsRepliPositif[2]));
            TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "*** DEROGATION POSITIF - Int = %4d %4d %4d\n",
                      static_cast<int>(v.dwLogR), static_cast<int>(v.dwLogG), static_cast<int>(v.dwLogB));
            TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "*** DEROGATION POSITIF - Moy = %4d %4d %4d\n",
                      moyennes[0], moyennes[1], moyennes[2]);
        }
        else
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                       "Unable to find integration times for reduce set");
            m_pScanner->SetGS_Error(GS_ERROR_SW_COMPUTE_REDUCED_SET_FAILURE, 0);
            return false;
        }
    }
    // The registers hold what the last acquisition programmed.
    if (!m_pScanner->CCD_Status_TimingRegs(&timings))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "CCD_Status_TimingRegs échec");
        return false;
    }
    return true;
}

// Builds the sets in a chain: reduced from the times found, normal from the reduced times, over
// from the normal times. The timings stored for masqueScan are the base in which the integration
// times are replaced. The parameter binning acts as a set count: 2 adds the over set, another
// value leaves it out.
ResultatCalibration CScannerTq4400Calibration::CalculeResultatSets(int binning, int masqueScan,
                                                                   const std::array<std::uint32_t, 3>& temps)
{
    const CGestionDonnees& g = *m_pGestionDonnees;
    const int k = masqueScan == 2 || masqueScan == 8 ? 0 : 1;
    const auto tempsIR = static_cast<std::uint32_t>(g.Donne_TempsIntegrationIR(k));
    const TripletDouble saturation = g.Donne_DensitesSaturationCourantes();
    const TimingsCCD carrier = g.Donne_TimingsCCD(masqueScan, m_TypePasseVue);

    ResultatCalibration r(g.Donne_OffsetsADC(), g.Donne_GainsADCGlobaux());
    r.timingsSetReduit = carrier;
    AffecteTempsIntegrationRGB(r.timingsSetReduit, temps);
    AffecteTempsIntegration(r.timingsSetReduit, 3, tempsIR);

    std::array<std::uint32_t, 3> normal{};
    for (std::size_t c = 0; c < 3; ++c)
        normal[c] = TempsSetNormal(temps[c], m_CibleSetNormal, m_CibleSetReduit, saturation[c]);
    r.timings[0] = carrier;
    AffecteTempsIntegrationRGB(r.timings[0], normal);
    AffecteTempsIntegration(r.timings[0], 3, tempsIR);
    r.gains[0].dwOffsetR = Donne_OffsetADC(k, 0, 0);
    r.gains[0].dwOffsetG = Donne_OffsetADC(k, 0, 1);
    r.gains[0].dwOffsetB = Donne_OffsetADC(k, 0, 2);
    r.consignes[0] = g.Donne_ConsignesPV(masqueScan, m_TypePasseVue);

    if (binning == 2)
    {
        r.nbSets = 2;
        // The over set starts as a copy of the finished normal set, so what is not changed below,
        // such as the line window, is the same in both.
        r.consignes[1] = r.consignes[0];
        r.timings[1] = r.timings[0];
        std::array<std::uint32_t, 3> over{};
        for (int c = 0; c < 3; ++c)
            over[static_cast<std::size_t>(c)] =
                TempsSetOver(TempsIntegration(r.timings[0], c), m_CibleSetOver, m_CibleSetNormal);
        r.gains[1].dwOffsetR = Donne_OffsetADC(k, 1, 0);
        r.gains[1].dwOffsetG = Donne_OffsetADC(k, 1, 1);
        r.gains[1].dwOffsetB = Donne_OffsetADC(k, 1, 2);
        TimingsCCD& t1 = r.timings[1];
        ConsignesPV& c1 = r.consignes[1];
        if (m_TypePasseVue == 2)
        {
            // Type 2 takes fixed gates, 80 apart like ECART_TG_OVER, and its own motor settings
            // instead of values scaled from the normal set.
            t1.dwTgF = TGF_OVER_120;
            t1.dwTgD = TGD_OVER_120;
            c1.dwConsigne = 2500;
            c1.dwPWMInit = 100;
            c1.dwKI = 2000;
            c1.dwKP = 20;
            c1.dwKD = 75;
        }
        else
        {
            // dwTgF is doubled first because dwTgD is derived from it: 11500 becomes 23000, and
            // dwTgD 22920. The motor set-point doubles with it.
            t1.dwTgF *= 2;
            t1.dwTgD = t1.dwTgF - ECART_TG_OVER;
            c1.dwConsigne *= 2;
            c1.dwPWMInit /= 2;
            c1.dwKI /= 4;
            c1.dwKP /= 4;
            c1.dwKD /= 2;
        }
        // Written last: timings[1] still carries the normal times copied above, and the helpers
        // receive the structure with its gates already final.
        AffecteTempsIntegrationRGB(t1, over);
        AffecteTempsIntegration(t1, 3, tempsIR);
    }
    return r;
}

// A type that is neither measured nor mixed falls to the calculation. The duration is traced after
// a failure as well.
bool CScannerTq4400Calibration::CalibrationDensitePassageSetReduitVersSets()
{
    CChrono chrono;
    bool resultat = false;
    switch (m_TypeCalibration)
    {
    case CALIBRATION_MESURE:
        resultat = CalculDensitesPassageMesure();
        break;
    case CALIBRATION_MIXTE:
        resultat = CalculDensitesPassageMixte();
        break;
    default:
        resultat = CalculDensitesPassageCalcul();
        break;
    }
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__,
               "..... Calibration Densite de passage entre SETs en %d ms ..............................",
               static_cast<int>(chrono.Arrete()));
    return resultat;
}

// Works from the stored timings without an acquisition, so lamp and filter are not moved and it
// returns true in the end. The s < 2 bound limits the index to the normal set at 0 and the over
// set at 1.
bool CScannerTq4400Calibration::CalculDensitesPassageCalcul()
{
    for (int b = 0; b < NB_BINNINGS; ++b)
    {
        const int m = m_MasquesPrescan[b];
        if (!EstSupportee(m))
            continue;
        ResultatCalibration& r = *m_pGestionDonnees->Donne_ResultatCalibration(m);
        for (int s = 0; s < r.nbSets && s < 2; ++s)
        {
            Copie(DensitesPassageCalculees(r.timings[s], r.timingsSetReduit), r.densitesSetReduit[s]);
            TraceDensites(b, s, r.densitesSetReduit[s]);
        }
    }
    return true;
}

// Acquires the reduced set's mean line for a supported mask and passes it to mesure, which handles
// the other sets. A false from mesure ends the loop without a further trace, so the callback must
// report its own failures. texteEchecReduit is a format string that receives 0 and the mask.
bool CScannerTq4400Calibration::MesureDensitesPassage(const char* texteEchecReduit,
                                                      const MesureBinning& mesure)
{
    CTracer* tracer = GetTracer();
    if (!ConditionEclairage(0, 1))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "ConditionEclairage échec");
        return false;
    }
    for (int b = 0; b < NB_BINNINGS; ++b)
    {
        const int m = m_MasquesPrescan[b];
        if (!EstSupportee(m))
            continue;
        ResultatCalibration& r = *m_pGestionDonnees->Donne_ResultatCalibration(m);
        const int n = m_pScanner->Donne_NbPixelsParLigne(m, m_TypePasseVue);
        // The table has to be loaded before the acquisition. The reduced set uses the mask's
        // calibration table; the other sets load their own in MoyenneSetSurLutLog.
        if (!LutLogNoir(m_pGestionDonnees->Donne_TableCalibration(m), n))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                       "Error SRAM_Control_Ecriture_LutLogBase_NiveauxNoir");
            return false;
        }
        CMoyenneLignesCCD reduit;
        if (!AcquisitionMoyenneLignesCCD(m, r, -1, reduit, false))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, texteEchecReduit, 0, m);
            return false;
        }
        if (!mesure(b, m, r, n, reduit))
            return false;
    }
    return true;
}

// Pairs the two steps a set needs, its own dark table first and then its mean line, so it is not
// acquired with the table of the set before.
bool CScannerTq4400Calibration::MoyenneSetSurLutLog(int m, const ResultatCalibration& r, int n, int set,
                                                    CMoyenneLignesCCD& moyenne, const char* texteEchec)
{
    CTracer* tracer = GetTracer();
    if (!LutLogNoir(m_pGestionDonnees->Donne_TableDsnu(m, set), n))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Error SRAM_Control_Ecriture_LutLogBase_NiveauxNoir");
        return false;
    }
    if (!AcquisitionMoyenneLignesCCD(m, r, set, moyenne, false))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, texteEchec, 0, m);
        return false;
    }
    return true;
}

// Measures the normal and over sets alike against the one reduced mean of the mask. Densities are
// stored and traced before the negative check, which covers the normal set alone, so a rejected
// value can still be read in the trace.
bool CScannerTq4400Calibration::CalculDensitesPassageMesure()
{
    return MesureDensitesPassage(
        "AcquisitionMoyenneLignesCCD(%d,%d) set réduit échec)",
        [&](int b, int m, ResultatCalibration& r, int n, const CMoyenneLignesCCD& reduit)
        {
            for (int s = 0; s < r.nbSets && s < 2; ++s)
            {
                CMoyenneLignesCCD set;
                if (!MoyenneSetSurLutLog(m, r, n, s, set,
                                         "AcquisitionMoyenneLignesCCD(%d,%d) set standard échec)"))
                    return false;
                TripletReel d{};
                if (!CalculDensiteDePassageEntreSet(set, reduit, d))
                {
                    TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__,
                               "CalculDensiteDePassageEntreSet échec");
                    return false;
                }
                Copie(d, r.densitesSetReduit[s]);
                TraceDensites(b, s, r.densitesSetReduit[s]);
                if (s == 0 && !VerifieDensiteNegatif(d))
                    return false;
            }
            return true;
        });
}

// Measures the normal set and calculates the over set from it, which saves an acquisition and a
// table load where a mask has two sets.
bool CScannerTq4400Calibration::CalculDensitesPassageMixte()
{
    return MesureDensitesPassage(
        "AcquisitionMoyenneLignesCCD(%d,%d)  set réduit échec)",
        [&](int b, int m, ResultatCalibration& r, int n, const CMoyenneLignesCCD& reduit)
        {
            CMoyenneLignesCCD normal;
            if (!MoyenneSetSurLutLog(m, r, n, 0, normal,
                                     "AcquisitionMoyenneLignesCCD(%d,%d)  set normal échec)"))
                return false;
            TripletReel d{};
            if (!CalculDensiteDePassageEntreSet(normal, reduit, d))
                return false;
            Copie(d, r.densitesSetReduit[0]);
            TraceDensites(b, 0, r.densitesSetReduit[0]);
            if (!VerifieDensiteNegatif(d))
                return false;
            // The over set's passage follows from its longer integration times.
            if (r.nbSets == 2)
            {
                // The density shift is the logarithm of the time ratio: 2000 against 1000 adds
                // log10(2), about 0.301, so a normal density of 0.5 becomes 0.801. The casts to
                // double prevent an integer division, and the normal time must not be zero.
                for (int c = 0; c < 3; ++c)
                    r.densitesSetReduit[1][c] =
                        std::log10(static_cast<double>(TempsIntegration(r.timings[1], c)) /
                                   static_cast<double>(TempsIntegration(r.timings[0], c))) +
                        r.densitesSetReduit[0][c];
                TraceDensites(b, 1, r.densitesSetReduit[1]);
            }
            return true;
        });
}

// An empty set, or a reduced line shorter than it, is refused with a GS error and densites
// unchanged. With 5000 pixels in set, 4999 in reduit fail and 5000 or more pass.
bool CScannerTq4400Calibration::CalculDensiteDePassageEntreSet(const CMoyenneLignesCCD& set,
                                                               const CMoyenneLignesCCD& reduit,
                                                               TripletReel& densites)
{
    const int n = set.Donne_NbPixels();
    if (n == 0 || reduit.Donne_NbPixels() < n)
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "NbPixels = %d",
                   n == 0 ? 0 : reduit.Donne_NbPixels());
        m_pScanner->SetGS_Error(GS_ERROR_SW_COMPUTE_REDUCED_SET_FAILURE, 0);
        return false;
    }
    // These are the LUT parameters LutLogNoir programmed for both acquisitions, so the means are
    // interpreted with the curve they were taken with.
    densites = DensitesPassageMesurees(set, reduit, m_pScanner->Donne_ParamLutNoir());
    return true;
}

// Applies to media 1 outside acquisition mode 1, the condition PrepareDensites uses for negatives;
// other cases pass. Just channel 0 is tested: 0.08 fails, 0.12 passes. The action code sets this
// failure apart from the other uses of the same GS error here, which pass 0.
bool CScannerTq4400Calibration::VerifieDensiteNegatif(const TripletReel& densitesSet0)
{
    if (m_pScanner->Donne_Media() == 1 && m_pScanner->Donne_ModeAcquisition() != 1 && densitesSet0[0] < 0.1)
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "GS_ERROR_SW_COMPUTE_REDUCED_SET_FAILURE");
        m_pScanner->SetGS_Error(GS_ERROR_SW_COMPUTE_REDUCED_SET_FAILURE, GS_ACTION_CALIBRATION_NEGATIF);
        return false;
    }
    return true;
}
