// Where the carrier's film window lies on the CCD line, and the acquisition windows centred on it.
#include "calibration/ScannerTq4400Calibration.h"

#include <cstdio>

#include "calibration/ConstantesCalibration.h"
#include "calibration/FichiersDiagnostic.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/MoyenneLignesCCD.h"
#include "scanner/ScannerTq4400.h"

namespace
{

constexpr const char* ORIGINE = "ScanCalib";

// Both limits are inclusive, so a position equal to POSITION_FENETRE_MIN or POSITION_FENETRE_MAX
// still counts as on the line.
bool HorsLigne(int position)
{
    return position < POSITION_FENETRE_MIN || position > POSITION_FENETRE_MAX;
}

} // namespace

// Takes one bright mean line at mask 2 over a wide window, lets RechercheFenetrePVSurCCD find
// where a photo of the theoretical height sits in it, then turns that offset into dwHBlankD,
// dwHBlankF and dwLenF for the carrier. The stored timings change only at the very end, so a
// failure on the way leaves them as they were.
bool CScannerTq4400Calibration::CalibrationDecalageHauteur()
{
    CTracer* tracer = GetTracer();
    CChrono chrono;
    CGestionDonnees& g = *m_pGestionDonnees;
    ResultatCalibration r(Donne_OffsetsADC(0, 0), g.Donne_GainsADCGlobaux());
    r.consignes[0] = g.Donne_ConsignesPV(2, m_TypePasseVue);
    r.timings[0] = g.Donne_TimingsCCD(2, m_TypePasseVue);
    const int hauteur = g.Donne_TaillePhoto(1, m_TypePasseVue).dwHauteur;
    // Carrier types other than 0 and 1 have nothing to measure here. They leave before any scanner
    // operation and count as a success, so the caller does not see an error.
    if (m_TypePasseVue != 0 && m_TypePasseVue != 1)
    {
        TraceDebug(tracer, ORIGINE, __FILE__, __LINE__,
                   "MesureDecalageHauteur ne fonctionne que pour 135, ou APS");
        return true;
    }
    // A wide window of 3400 CCD pixels.
    r.timings[0].dwLenD = LEND_FENETRE_LARGE;
    r.timings[0].dwHBlankD = HBLANKD_FENETRE_LARGE;
    r.timings[0].dwHBlankF = HBLANKF_FENETRE_LARGE;
    r.timings[0].dwLenF = LENF_FENETRE_LARGE;

    if (!ConditionEclairage(0, 0))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "ConditionEclairage échec");
        return false;
    }
    if (!m_pScanner->SRAM_Control_Ecriture_LutLin(PENTE_LUT_BLANC, 0))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "SRAM_Control_Ecriture_LutLin(1.0) échec !!!");
        return false;
    }
    // The search for the integration times runs on a copy with its own blanking. The wide window
    // in r must survive it, because the edges of the film window are looked for in that wide line.
    TimingsCCD t = r.timings[0];
    t.dwHBlankD = HBLANKD_FENETRE_AJUSTEMENT;
    t.dwHBlankF = HBLANKF_FENETRE_AJUSTEMENT;
    if (!AjusteTempsIntegrationSetReduit(2, t, static_cast<std::uint32_t>(r.consignes[0].dwConsigne),
                                         m_CibleSetReduitVOffset))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Error AjusteTempsIntegrationSetReduit");
        return false;
    }
    // Only the three colour times come back from the copy, and the infrared value of r stays.
    // Passing the time rather than dwLog lets each dwLog be rebuilt from r's own dwTgF.
    for (int c = 0; c < 3; ++c)
        AffecteTempsIntegration(r.timings[0], c, TempsIntegration(t, c));

    CMoyenneLignesCCD ligne;
    if (!AcquisitionMoyenneLignesCCD(2, r, 0, ligne, false))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "AcquisitionMoyenneLignesCCD(%d,%d) failed)", 0, 2);
        return false;
    }
    int decalage = 0;
    if (!RechercheFenetrePVSurCCD(ligne, hauteur, decalage))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "RechercheFenetrePVSurCCD() failed !!!");
        return false;
    }
    // decalage counts CCD pixels from the start of the wide window, so that window's own start is
    // added to get a position on the line. With dark edges at profile pixels 100 and 1300 the
    // window is 200..2600 and its centre 1400; a photo of 2000 then gives an offset of 400.
    const int debut = static_cast<int>(HBLANKD_FENETRE_LARGE) + decalage;
    const int fin = debut + hauteur;
    const int longueur = fin + MARGE_LENF;
    if (HorsLigne(debut) || HorsLigne(fin))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "CAL_FindEdge() found dwHBlankD=%d, dwHBlankF=%d !!!",
                   debut, fin);
        TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                   "La taille theorique (%d)est trop grande pour le passe vue", hauteur);
        // A photo that would leave the line changes none of the stored timings, and the step still
        // reports success.
        return true;
    }

    // The mask 1 timings are the reference: their old start gives the shift to apply, and their
    // other fields are kept.
    TimingsCCD x = g.Donne_TimingsCCD(1, m_TypePasseVue);
    const int ancien = static_cast<int>(x.dwHBlankD);
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Avant: dwHBlankD=%d", static_cast<int>(x.dwHBlankD));
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Avant: dwHBlankF=%d", static_cast<int>(x.dwHBlankF));
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Avant: dwLenF=%d", static_cast<int>(x.dwLenF));
    x.dwHBlankD = static_cast<std::uint32_t>(debut);
    x.dwHBlankF = static_cast<std::uint32_t>(fin);
    x.dwLenF = static_cast<std::uint32_t>(longueur);
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Apres: dwHBlankD=%d", debut);
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Apres: dwHBlankF=%d", fin);
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Apres: dwLenF=%d", longueur);
    // For type 0 only the centring value is written, moved by old start minus new start: from 520
    // to 512 it rises by 8. x is then used for the traces alone.
    if (m_TypePasseVue == 0)
        // The setter moves the four windows of the carrier by the change.
        g.Affecte_CentrageVertical135(g.Donne_CentrageVertical135() + ancien - debut);
    else
    {
        g.Affecte_TimingsCCD(1, m_TypePasseVue, x);
        // The other resolutions take just the three window fields. Their integration times and
        // remaining timings are read back first so that they are preserved.
        for (int masque : {2, 4, 8})
        {
            TimingsCCD y = g.Donne_TimingsCCD(masque, m_TypePasseVue);
            y.dwHBlankD = x.dwHBlankD;
            y.dwHBlankF = x.dwHBlankF;
            y.dwLenF = x.dwLenF;
            g.Affecte_TimingsCCD(masque, m_TypePasseVue, y);
        }
    }
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__,
               "..... Calibration VOffset en %d ms ..............................",
               static_cast<int>(chrono.Arrete()));
    return true;
}

// Accepts a window that is short by at most the tolerance: for a height of 2000 and a tolerance of
// 20, a width of 1980 passes and 1979 fails. decalage is written only when true is returned.
bool CScannerTq4400Calibration::RechercheFenetrePVSurCCD(const CMoyenneLignesCCD& moyenne, int hauteur,
                                                         int& decalage)
{
    CTracer* tracer = GetTracer();
    const int tolerance = m_pGestionDonnees->Donne_ToleranceFenetre();
    const SFenetreFilm fenetre = MesureFenetreFilm(moyenne);
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "FindEdge: Taille fenetre Passe vue %d (Tolérance %d)",
               fenetre.largeur, tolerance);
    if (fenetre.largeur < hauteur - tolerance)
    {
        TraceWarning(tracer, ORIGINE, __FILE__, __LINE__, "FindEdge: theorique (%dpx) > reelle (%dpx)",
                     hauteur, fenetre.largeur);
        TraceWarning(tracer, ORIGINE, __FILE__, __LINE__, "FindEdge: Passe vue non conforme");
        // The profile is written out only for a refused window, to show which edges were found.
        EcritFichierFenetre(fenetre, hauteur);
        return false;
    }
    decalage = DecalageCentrage(fenetre, hauteur);
    return true;
}

// Per pixel: the profile, its mean, the found window and the photo centred on it (both marked
// with twice the mean).
void CScannerTq4400Calibration::EcritFichierFenetre(const SFenetreFilm& fenetre, int hauteur)
{
    // A file that cannot be opened is skipped silently, since it is only a diagnostic and the
    // result is already decided.
    std::FILE* fichier = std::fopen(CheminDiagnostic("FIND_EDGE_LINE.txt").c_str(), "w");
    if (!fichier)
        return;
    const long marque = static_cast<long>(2 * fenetre.moyenne);
    // This start is not rounded, whereas DecalageCentrage rounds to a multiple of 8, so the marked
    // photo can lie a few pixels from the offset that method would give.
    const long debutPhoto =
        fenetre.largeur / 2 + fenetre.debut - static_cast<long>(static_cast<unsigned>(hauteur) / 2);
    for (std::size_t j = 0; j < fenetre.profil.size(); ++j)
    {
        // The profile has one value for two CCD pixels: index 100 stands at position 200, the unit
        // of debut, fin and hauteur.
        const long ccd = 2 * static_cast<long>(j);
        const bool dansFenetre = fenetre.debut <= ccd && ccd <= fenetre.fin;
        const bool dansPhoto = debutPhoto <= ccd && ccd <= debutPhoto + hauteur;
        std::fprintf(fichier, "%ld\t%ld\t%ld\t%ld\n", fenetre.profil[j], static_cast<long>(fenetre.moyenne),
                     dansFenetre ? marque : 0L, dansPhoto ? marque : 0L);
    }
    std::fclose(fichier);
}
