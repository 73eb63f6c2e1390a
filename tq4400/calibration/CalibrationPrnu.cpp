// Bright measurements: the PRNU words of the RGB channels, the infrared gains and the white
// reference of every resolution and set.
#include "calibration/ScannerTq4400Calibration.h"

#include <cstdio>
#include <memory>

#include "calibration/ConstantesCalibration.h"
#include "calibration/FichiersDiagnostic.h"
#include "carriers/PasseVue.h"
#include "runtime/ModeDebug.h"
#include "runtime/ScannerTq4400Log.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/MoyenneLignesCCD.h"
#include "scanner/ScannerTq4400.h"

namespace
{

constexpr const char* ORIGINE = "ScanCalib";

// Zero and negative counts are refused as well as counts above the table size. The callers rely on
// this before they allocate, take a modulo or index the tables.
bool NbPixelsValide(int n)
{
    if (n > 0 && n <= CGestionDonnees::NB_PIXELS_TABLE)
        return true;
    TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "%d pixels par ligne: la table en garde %d", n,
               CGestionDonnees::NB_PIXELS_TABLE);
    return false;
}

} // namespace

// Runs the colour part before the infrared part, both under the lighting set here. The dark lines
// of CalibrationDsnu must already be in place, as the colour part reads them.
bool CScannerTq4400Calibration::CalibrationPrnu()
{
    CTracer* tracer = GetTracer();
    CChrono chrono;
    if (!ConditionEclairage(0, 0))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "ConditionEclairage échec");
        return false;
    }
    if (!CalibrationPrnuRGB())
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "CalibrationPrnuRGB() échec");
        return false;
    }
    if (!CalibrationPrnuIR())
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "CalibrationPrnuIR() échec");
        return false;
    }
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__,
               "..... Calibration PRNU en %d ms ..............................",
               static_cast<int>(chrono.Arrete()));
    return true;
}

// For each supported resolution, acquires the reduced set's bright line through a logarithmic LUT
// based on its dark line. On that scale a difference in sensitivity between pixels is a plain
// difference of values, which CalculeMotsPrnu packs into one word per pixel.
bool CScannerTq4400Calibration::CalibrationPrnuRGB()
{
    CTracer* tracer = GetTracer();
    CGestionDonnees& g = *m_pGestionDonnees;
    g.RazCalibration();
    for (int i = 0; i < 4; ++i)
    {
        const int masque = MasqueResolution(i);
        if (!EstSupportee(masque))
            continue;
        // In spite of the accessor's name, this table receives the packed PRNU words.
        // CalibrationDensiteTheorique0Virtuel reads them back through the same accessor.
        std::uint32_t* prnu = g.Donne_TableNoirLigne(masque);
        const int n = m_pScanner->Donne_NbPixelsParLigne(masque, m_TypePasseVue);
        const ResultatCalibration& resultat = *g.Donne_ResultatCalibration(masque);
        if (!NbPixelsValide(n))
            return false;

        // One entry per pixel, linked into a ring: with n = 4, entry 3 points back to entry 0. The
        // check above makes sure n is not zero for the modulo.
        auto liste = std::make_unique<SNiveauNoir[]>(static_cast<std::size_t>(n));
        for (int j = 0; j < n; ++j)
            liste[j].pSuivant = &liste[(j + 1) % n];
        // The raw pointer is taken before ownership moves to the data object. Moving the
        // unique_ptr does not move the array, so entrees can still be filled further down, once
        // the words are known.
        SNiveauNoir* entrees = liste.get();
        g.Affecte_TableNiveauxNoir(masque, std::move(liste));

        if (!LutLogNoir(g.Donne_TableCalibration(masque), n))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                       "SRAM_Control_Ecriture_LutLogBase_NiveauxNoir() echec");
            return false;
        }
        CMoyenneLignesCCD ligne;
        if (!AcquisitionMoyenneLignesCCD(masque, resultat, -1, ligne, false))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                       "AcquisitionMoyenneLignesCCD(%d,%d) NiveauxNoir echec)", 0, masque);
            return false;
        }
        if (!NbPixelsValide(ligne.Donne_NbPixels()))
            return false;
        // Each field is the distance to the channel's smallest value: where the minimum is 1150, a
        // pixel at 1200 gets 50 and the darkest pixel gets 0. The length of the acquired line is
        // checked first because this writes one word for each of its pixels.
        CalculeMotsPrnu(ligne, prnu);
        // The list has one entry per pixel of the window: only pixels of both get a word.
        for (int j = 0; j < std::min(n, ligne.Donne_NbPixels()); ++j)
            entrees[j].dwValeur = prnu[j];
    }
    return true;
}

// Computes one gain per pixel from a fixed infrared acquisition for each binning. The order
// matters: infrared on, carrier prepared, acquisitions, carrier released, infrared off.
bool CScannerTq4400Calibration::CalibrationPrnuIR()
{
    CTracer* tracer = GetTracer();
    CGestionDonnees& g = *m_pGestionDonnees;
    // Holds the infrared state found on entry. The method switches it on only if it was off, and
    // at the end switches it off only in that same case.
    bool allume = false;
    if (!m_pScanner->Donne_EtatIR(&allume))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Cannot get IR state");
        return false;
    }
    if (!allume && !m_pScanner->Affecte_EtatIR(true, false))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Cannot set IR on");
        return false;
    }
    CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    // Without a current carrier both carrier actions are skipped and the measurement goes on.
    if (passeVue && !passeVue->ActionAvantPrnuIR())
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Cannot perform [action before PRNU IR]");
        return false;
    }
    const int total = g.Donne_LignesAcquisitionTotal();
    for (int b = 0; b < NB_BINNINGS; ++b)
    {
        // Binning 0 is measured at mask 2 and the other at mask 1.
        const int s = b == 0 ? 2 : 1;
        if (!EstSupportee(s))
            continue;
        const ResultatCalibration& resultat = *g.Donne_ResultatCalibration(s);
        // n is passed by address, so the acquisition can change it. That is why it is checked
        // after the call, just before it sizes the writes to the gain table.
        int n = m_pScanner->Donne_NbPixelsParLigne(s, m_TypePasseVue);
        TamponAcquisition tampon;
        if (!m_pScanner->AcquisitionFixe(1, s, total, resultat, -1, &n, tampon, false))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "AcquisitionFixe(%d,%d,%d,%p,%p,%p) echec)", 1, s,
                       total, static_cast<const void*>(&resultat), static_cast<void*>(&n),
                       static_cast<void*>(tampon.data()));
            return false;
        }
        if (!NbPixelsValide(n))
            return false;
        std::vector<std::uint32_t> sommes;
        std::uint16_t* table = g.Donne_TableCompensation16(s);
        // The gain is inversely proportional to the mean byte of the pixel over the kept lines: a
        // mean of 128 gives 1024, a mean of 64 gives 2048. A mean of 2 would give 65536 and is
        // held at 65535 to fit the 16-bit table.
        if (!CalculePrnuIR(n, tampon.data(), tampon.size(), g.Donne_LignesAcquisitionRejetees(), table,
                           sommes))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                       "CalculePrnuIR(%d): %zu octets, aucune ligne gardee", n, tampon.size());
            return false;
        }
        if (g.EstModeDebug(MODE_DEBUG_LOG_INFOPRNU))
            EcritFichierPrnuIR(n, sommes, table);
    }
    if (passeVue && !passeVue->ActionApresPrnuIR())
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Cannot perform [action after PRNU IR]");
        return false;
    }
    if (!allume && !m_pScanner->Affecte_EtatIR(false, false))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Cannot set IR off");
        return false;
    }
    return true;
}

// sommes and table must both hold at least nbPixels entries. The pixel count is part of the file
// name, so resolutions with different line lengths do not overwrite each other's file.
void CScannerTq4400Calibration::EcritFichierPrnuIR(int nbPixels, const std::vector<std::uint32_t>& sommes,
                                                   const std::uint16_t* table)
{
    char nom[48];
    std::snprintf(nom, sizeof nom, "PRNU_IR_%d.txt", nbPixels);
    std::FILE* fichier = std::fopen(CheminDiagnostic(nom).c_str(), "w");
    if (!fichier)
        return;
    for (int j = 0; j < nbPixels; ++j)
        std::fprintf(fichier, " %4d LinIR: %8d => PRNU : %8d\n", j,
                     static_cast<int>(sommes[static_cast<std::size_t>(j)]), table[j]);
    std::fclose(fichier);
}

// Acquires one bright line per resolution with the reduced set and derives the white reference of
// each exposure set from it by calculation, using the densities between the sets. It needs the
// dark lines and the PRNU words of the earlier steps.
bool CScannerTq4400Calibration::CalibrationDensiteTheorique0Virtuel()
{
    CTracer* tracer = GetTracer();
    CChrono chrono;
    CGestionDonnees& g = *m_pGestionDonnees;
    if (!ConditionEclairage(0, 0))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "ConditionEclairage échec");
        return false;
    }
    // Slope 1 here against slope 4 for the dark lines: a white of 1000 and a stored dark of 20
    // combine as 4 x 1000 - 20 = 3980.
    if (!m_pScanner->SRAM_Control_Ecriture_LutLin(PENTE_LUT_BLANC, 0))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "SRAM_Control_Ecriture_LutLin(1.0) échec");
        return false;
    }
    // Number of LUT digits for one decade of density. It turns a PRNU word back into a factor: at
    // 1000 digits, a field of 301 stands for about 2.
    const int digitsParDO = m_pScanner->Donne_ParamLutNoir();
    for (int i = 0; i < 4; ++i)
    {
        const int masque = MasqueResolution(i);
        if (!EstSupportee(masque))
            continue;
        const ResultatCalibration& resultat = *g.Donne_ResultatCalibration(masque);
        CMoyenneLignesCCD blanc;
        if (!AcquisitionMoyenneLignesCCD(masque, resultat, -1, blanc, false))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                       "AcquisitionMoyenneLignesCCD(%d,%d) reduit failed)", 0, masque);
            return false;
        }
        const std::uint32_t* prnu = g.Donne_TableNoirLigne(masque);
        const std::uint32_t* noir = g.Donne_TableCalibration(masque);
        const int n = blanc.Donne_NbPixels();
        // A line that is too short is reported to the scanner as a density failure. The upper
        // limit is checked next, since the PRNU and dark tables are read for each pixel of the
        // line.
        if (n < PIXELS_BLANC_MIN)
        {
            m_pScanner->SetGS_Error(GS_ERROR_SW_COMPUTE_THEORICAL_DENSITY_FAILURE, 0);
            return false;
        }
        if (!NbPixelsValide(n))
            return false;
        for (int set = 0; set < resultat.nbSets && set < 2; ++set)
        {
            // The density raises the reference by a power of ten: 0.3 multiplies the 3980 of a
            // pixel with no PRNU correction by about 2, giving some 7941.
            const TripletReel d = {resultat.densitesSetReduit[set][0], resultat.densitesSetReduit[set][1],
                                   resultat.densitesSetReduit[set][2]};
            const TripletReel v = ValeursTheoriquesDensiteZero(blanc, prnu, noir, d, digitsParDO);
            TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
                      "ValTheoriqueDensiteZeroRGB[reso=%d][set=%d]=%.2f %.2f %.2f", masque, set, v[0], v[1],
                      v[2]);
            // Channels may differ by up to a factor of 20: 30 against 400 is accepted, 30 against
            // 700 is not. The values are stored only after this test, though a first set that
            // passed stays stored when the second fails.
            if (!EstBlancCoherent(v))
            {
                TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                           "incoherence des resultats de CAL_CalculeDensitesTheorique()");
                TraceIncoherenceBlanc(n, prnu, noir);
                m_pScanner->SetGS_Error(GS_ERROR_SW_COMPUTE_THEORICAL_DENSITY_FAILURE, 0);
                return false;
            }
            g.Affecte_NiveauxNoir(masque, set, v);
        }
    }
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__,
               "..... Calibration Lumiere blanche en %d ms ..............................",
               static_cast<int>(chrono.Arrete()));
    return true;
}

// Writes out the inputs of the rejected calculation. The PRNU fields must be unpacked from one
// word per pixel, while the dark line has three separate words per pixel.
void CScannerTq4400Calibration::TraceIncoherenceBlanc(int nbPixels, const std::uint32_t* prnu,
                                                      const std::uint32_t* noir)
{
    CTracer* tracer = GetTracer();
    for (int j = 0; j < nbPixels; ++j)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "pPrnu[%03d]=%03d %03d %03d", j,
                   static_cast<int>(ChampMot(prnu[j], 0)), static_cast<int>(ChampMot(prnu[j], 1)),
                   static_cast<int>(ChampMot(prnu[j], 2)));
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "pNoir[%03d]=%03d %03d %03d", j,
                   static_cast<int>(noir[3 * j]), static_cast<int>(noir[3 * j + 1]),
                   static_cast<int>(noir[3 * j + 2]));
    }
    std::vector<std::uint8_t> log(CScannerTq4400BasNiveau::TAILLE_LOG);
    // The scanner's own log is decoded only if it could be read; otherwise the buffer holds
    // nothing to decode.
    if (m_pScanner->ERR_Log(log.data()))
        CScannerTq4400Log(log.data(), log.size()).Decode(true);
}
