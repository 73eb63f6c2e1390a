// Dark measurements: the ADC offsets that put the dark level on the target, and the dark lines
// (DSNU) of the reduced set and of every exposure set.
#include "calibration/ScannerTq4400Calibration.h"

#include "calibration/ConstantesCalibration.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/MoyenneLignesCCD.h"
#include "scanner/ScannerTq4400.h"

namespace
{

constexpr const char* ORIGINE = "ScanCalib";

// The smoothed mean line copied pixel by pixel (R, G, B) into a table of NB_PIXELS_TABLE pixels.
bool CopieLigne(const CMoyenneLignesCCD& ligne, std::uint32_t* table)
{
    // A line that is too long is refused whole rather than cut, and the table is then untouched.
    // Values are interleaved, so G of pixel 2 lands at index 7. Entries past the last pixel of a
    // shorter line keep their earlier content.
    const int n = ligne.Donne_NbPixels();
    if (n > CGestionDonnees::NB_PIXELS_TABLE)
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "%d pixels par ligne: la table en garde %d", n,
                   CGestionDonnees::NB_PIXELS_TABLE);
        return false;
    }
    for (int j = 0; j < n; ++j)
        for (int c = 0; c < 3; ++c)
            table[3 * j + c] = ligne.Donne_Valeur(j, c);
    return true;
}

} // namespace

// Works in two passes. The first measures the dark level of each supported binning and period set
// at the base offset and at twice that offset; the second draws the straight line through both
// points and solves it for the target. m_OffsetsADC is written only in the second pass, so a
// failed measurement leaves the previous offsets in place.
bool CScannerTq4400Calibration::CalibrationNoirApproximatif()
{
    CTracer* tracer = GetTracer();
    CChrono chrono;
    if (!ConditionEclairage(1, 0))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "ConditionEclairage échec");
        return false;
    }
    const CGestionDonnees& g = *m_pGestionDonnees;
    const TripletADC base = g.Donne_OffsetsADC();
    // Dark means per binning, period set, offset step and channel.
    unsigned moyennes[NB_BINNINGS][2][2][3] = {};
    // Remembered for the second pass: an unsupported binning has no means to solve from, and its
    // offsets must not be replaced.
    bool supporte[NB_BINNINGS] = {};
    for (int b = 0; b < NB_BINNINGS; ++b)
    {
        const int s = m_pScanner->Donne_MasqueScan(m_MasquesPrescan[b]);
        supporte[b] = EstSupportee(s);
        if (!supporte[b])
            continue;
        const ConsignesPV consignes = g.Donne_ConsignesPV(s, m_TypePasseVue);
        TimingsCCD t = g.Donne_TimingsCCD(s, m_TypePasseVue);
        t.dwLogIR = LOG_MIN;
        // t gets the same blanking as the acquisition below, because the pixel count that divides
        // the sums is later computed from t.
        t.dwHBlankD = HBLANKD_NOIR;
        t.dwHBlankF = HBLANKF_NOIR;
        for (int p = 0; p < 2; ++p)
            for (int j = 0; j < 2; ++j)
            {
                TripletADC offsets = base;
                // Step 0 keeps the base and step 1 doubles it, so a base of 40 is measured at 40
                // and 80. OffsetNoirCible relies on exactly these two abscissas.
                for (auto& o : offsets)
                    o = static_cast<std::uint16_t>(o * (j + 1));
                const GainsADC gains = GainsADC::Depacke(offsets, g.Donne_GainsADCGlobaux());
                const std::uint32_t periode = static_cast<std::uint32_t>((p + 1) * consignes.dwConsigne);
                // Period and offsets change on each turn, so the simulation mode is set up again
                // before every acquisition, with the same period and gains as the acquisition
                // receives.
                if (!m_pScanner->InitModeSimulation(s, periode, &gains))
                {
                    TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                               "failed to init simulation mode. Reso: %d periode %d", s,
                               static_cast<int>(periode));
                    return false;
                }
                // The whole line timing stretched by p + 1.
                TimingsCCD valeurs;
                valeurs.dwLenD = t.dwLenD;
                valeurs.dwLenF = t.dwLenF;
                valeurs.dwHBlankD = HBLANKD_NOIR;
                valeurs.dwHBlankF = HBLANKF_NOIR;
                // All four channels share one integration time, doubled for the second period set.
                valeurs.dwLogR = valeurs.dwLogG = valeurs.dwLogB = valeurs.dwLogIR =
                    static_cast<std::uint32_t>(p + 1) * TEMPS_INTEGRATION_NOIR;
                // The two fields always add up to (p + 1) x t.dwTgF. With dwTgD 10 and dwTgF 1000,
                // the first set gets 10 and 990, the second 1010 and 990.
                valeurs.dwTgD = t.dwTgD + static_cast<std::uint32_t>(p) * t.dwTgF;
                valeurs.dwTgF = t.dwTgF - t.dwTgD;
                int sommes[3] = {};
                if (!AcquisitionSommes12bits(sommes, s, periode, valeurs, &gains, SUCCES_SOMMES_NOIR,
                                             ESSAIS_SOMMES))
                {
                    TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                               "failed to AcquisitionSommes12bits. Reso: %d periode %d", s,
                               static_cast<int>(periode));
                    return false;
                }
                const int n = m_pScanner->GEN_Donne_NbPixelsParLigne(t, s);
                // Guards the division below; a count that is zero or negative ends the calibration
                // as a failure.
                if (n <= 0)
                    return false;
                // Integer division drops the fraction: a sum of 1999 over 100 pixels gives a mean
                // of 19.
                for (int c = 0; c < 3; ++c)
                    moyennes[b][p][j][c] = static_cast<unsigned>(sommes[c]) / static_cast<unsigned>(n);
            }
    }

    for (int b = 0; b < NB_BINNINGS; ++b)
    {
        if (!supporte[b])
            continue;
        for (int p = 0; p < 2; ++p)
        {
            for (int c = 0; c < 3; ++c)
            {
                bool indetermine = false;
                // With a base of 40, means of 100 and 60 and a target of 80, the level falls by 1
                // per offset step, so the crossing is at 60.
                const int v =
                    OffsetNoirCible(base[static_cast<std::size_t>(c)], static_cast<int>(moyennes[b][p][0][c]),
                                    static_cast<int>(moyennes[b][p][1][c]), m_CibleNiveauNoir, indetermine);
                // A level that does not react to the offset but already sits on the target is only
                // a warning: v is then the base offset, which is stored like a computed one.
                if (indetermine)
                    TraceWarning(tracer, ORIGINE, __FILE__, __LINE__,
                                 "Binning[%d] Set [%d] canal %d: niveau noir %u quel que soit l'offset, "
                                 "offset %d garde",
                                 b, p, c, moyennes[b][p][0][c], v);
                // The signed result is stored in its coded form: 60 stays 60, while -20 becomes
                // 276.
                m_OffsetsADC[b][p][c] = CodeOffset(v);
            }
            TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Bis: Binning[%d] Set [%d] Offset RGB [%d,%d,%d]",
                      b, p, m_OffsetsADC[b][p][0], m_OffsetsADC[b][p][1], m_OffsetsADC[b][p][2]);
        }
    }
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__,
               "..... Calibration NOIR Approximatif en %d ms ..............................",
               static_cast<int>(chrono.Arrete()));
    return true;
}

// Measures the dark lines of each supported resolution, first for the reduced set and then for the
// exposure sets. CalibrationPrnuRGB builds its logarithmic LUT from the reduced line and the white
// reference subtracts it, so this step has to come before both.
bool CScannerTq4400Calibration::CalibrationDsnu()
{
    CTracer* tracer = GetTracer();
    CChrono chrono;
    if (!ConditionEclairage(1, 0))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "ConditionEclairage échec");
        return false;
    }
    // The dark lines are stored at four times their level, which keeps more detail in small
    // values. ValeursTheoriquesDensiteZero counts on this factor: it multiplies a white line read
    // at slope 1 by 4 before subtracting them.
    if (!m_pScanner->SRAM_Control_Ecriture_LutLin(PENTE_LUT_NOIR, 0))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "SRAM_Control_Ecriture_LutLin(4.0) échec");
        return false;
    }
    for (int i = 0; i < 4; ++i)
    {
        const int masque = MasqueResolution(i);
        if (!EstSupportee(masque))
            continue;
        const ResultatCalibration& resultat = *m_pGestionDonnees->Donne_ResultatCalibration(masque);
        if (!AcquisitionNoirReduitMoyenneLignesCCD(masque, resultat))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "AcquisitionNoirReduitMoyenneLignesCCD() échec");
            return false;
        }
        if (!AcquisitionNoirMoyenneLignesCCD(masque, resultat))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "AcquisitionNoirMoyenneLignesCCD() échec");
            return false;
        }
    }
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__,
               "..... Calibration DSNU en %d ms ..............................",
               static_cast<int>(chrono.Arrete()));
    return true;
}

// Set number -1 selects the reduced set. The raw line is smoothed into a second object, and the
// table is written only if the smoothing succeeded.
bool CScannerTq4400Calibration::AcquisitionNoirReduitMoyenneLignesCCD(int masque,
                                                                      const ResultatCalibration& resultat)
{
    CMoyenneLignesCCD ligne;
    CMoyenneLignesCCD lissee;
    if (!AcquisitionMoyenneLignesCCD(masque, resultat, -1, ligne, false))
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__,
                   "AcquisitionNoirReduitMoyenneLignesCCD(%d,%d) NiveauxNoir échec)", 0, masque);
        return false;
    }
    return lissee.Lisse(ligne, FENETRE_LISSAGE_DSNU) &&
           CopieLigne(lissee, m_pGestionDonnees->Donne_TableCalibration(masque));
}

// Same path as the reduced set, but each exposure set has its own table. A failure on the second
// set leaves the first one's table already replaced.
bool CScannerTq4400Calibration::AcquisitionNoirMoyenneLignesCCD(int masque,
                                                                const ResultatCalibration& resultat)
{
    // At most two sets are handled, whatever nbSets says; with nbSets at 0 nothing is acquired and
    // the result is true.
    for (int set = 0; set < resultat.nbSets && set < 2; ++set)
    {
        CMoyenneLignesCCD ligne;
        CMoyenneLignesCCD lissee;
        if (!AcquisitionMoyenneLignesCCD(masque, resultat, set, ligne, false))
        {
            TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__,
                       "AcquisitionNoirMoyenneLignesCCD(%d,%d) NiveauxNoir échec)", 0, masque);
            return false;
        }
        if (!lissee.Lisse(ligne, FENETRE_LISSAGE_DSNU) ||
            !CopieLigne(lissee, m_pGestionDonnees->Donne_TableDsnu(masque, set)))
            return false;
    }
    return true;
}
