// The scan size of a photo: what the carrier's nominal photo gives at the scan's resolution.
#include "acquisition/DonneesPhotoScan.h"
#include "carriers/PasseVue.h"
#include "runtime/ModeDebug.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"

namespace
{

constexpr int TYPE_135 = 0;
constexpr int TYPE_APS = 1;
constexpr int TYPE_120 = 2;
constexpr int TYPE_DIAPO = 3;

} // namespace

// Turns the nominal size upright for the scan by swapping its axes. An empty size comes back for
// an unknown carrier type and in the debug mode for complete images.
SDimensionsScan CDonneesPhotoScan::Donne_TailleScan(int cx, int cy) const
{
    CTracer* tracer = GetTracer();
    const CGestionDonnees& gestion = *m_pScanner->Donne_GestionDonnees();
    if (gestion.EstModeDebug(MODE_DEBUG_IMAGES_COMPLETES))
    {
        TraceDebug(tracer, "", __FILE__, __LINE__, "MODE_DEBUG_IMAGES_COMPLETES=1");
        return {};
    }
    const int masque = Masque();
    const CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    const int type = passeVue ? passeVue->Donne_Type() : -1;
    SDimensionsScan taille;
    if (type == TYPE_120)
    {
        // Width is made from cy and height from cx: 100 by 150 at masque 4 gives 1200 by 800.
        // Other masks take cx and cy as they are, unswapped.
        if (masque == 4)
            taille = {8 * cy, 8 * cx};
        else if (masque == 8)
            taille = {4 * cy, 4 * cx};
        else
            taille = {cx, cy};
    }
    else if (type == TYPE_135 || type == TYPE_APS || type == TYPE_DIAPO)
    {
        // Indexed by carrier type; the blank entry fills the place of TYPE_120, handled above.
        static constexpr const char* NOMS[4] = {"--135--", "--APS--", "", "--DIA--"};
        const bool haute = masque == 1 || masque == 4;
        const bool moyenne = masque == 2 || masque == 8;
        int typeTaille = type;
        // Outside acquisition mode 0, APS takes the 135 nominal size. Only typeTaille changes, so
        // the trace still names the real carrier.
        if (type == TYPE_APS && m_pScanner->Donne_ModeAcquisition() != 0)
        {
            typeTaille = TYPE_135;
            TraceDebug(tracer, "", __FILE__, __LINE__, "APS-Cal");
        }
        const TaillePhoto nominale = gestion.Donne_TaillePhoto(haute ? 1 : 2, typeTaille);
        taille = {nominale.dwHauteur, nominale.dwLongueur};
        TraceDebug(tracer, "", __FILE__, __LINE__, "PV %s [%s] cx=%d cy=%d", NOMS[type],
                   haute ? "HR" : (moyenne ? "MR" : "MR[def]"), taille.nLargeur, taille.nHauteur);
    }
    else
    {
        TraceDebug(tracer, "", __FILE__, __LINE__, "Type de Film inconnu = %d", type);
        return {};
    }
    // A missing nominal size falls back on the caller's for masks 1 and 2 alone.
    if ((masque == 1 || masque == 2) && (taille.nLargeur == 0 || taille.nHauteur == 0))
        taille = {cx, cy};
    return taille;
}
