/*
 * Works out how far to turn the lens and what wedge to add, from the distances between crosses
 * that test 38 left in its measures. It stops early without a valid manager or while test 38 has
 * no known state; otherwise it computes, shows the advice to the operator and ends accepted.
 */
#include "DiagnosticPositions.h"

#include "diag/DiagOperator.h"
#include "diag/DiagnosticManager.h"
#include "diag/ResultatsProcedures.h"

#include "measure/LensAdjustment.h"

namespace
{

constexpr int TEST_REGLAGE = 38;

void EchecReglage(CDiagnostic& test, const std::string& resultat)
{
    test.Affecte_Resultat(resultat);
    test.SetStateRejected(true);
    test.UpdateInterface(false);
}

} // namespace

int CDiagnostic::AjusteLentilleEtCale(HWND fenetre)
{
    CDiagnosticManager* manager = m_pManager;
    if (!manager || !manager->EstValide())
    {
        EchecReglage(*this, resultats::IDENTITE_MANQUANTE);
        return 0;
    }
    CDiagnostic& reglage = *manager->Donne_Diagnostic(TEST_REGLAGE);
    // Without a known state for test 38 there are no distances to work from, so the result asks
    // for that test first.
    if (reglage.IsUnknown())
    {
        EchecReglage(*this, FormateTexte(resultats::nettete::LANCER_REGLAGE, reglage.Donne_Nom().c_str()));
        return 0;
    }

    const double caleMin = positions::Constante(*this, "MIN_CALE_A_RAJOUTER", 0.3);
    CLensAdjustment& objectif = manager->Donne_ReglageObjectif();
    objectif.Calcule(reglage.GetMeasure("Measured"), reglage.GetMeasure("Expected"), manager->m_FocaleRGB,
                     caleMin, manager->m_CoinInitial);
    GetMeasure("TopTurn") = objectif.Donne_TourHaut();
    GetMeasure("BottomTurn") = objectif.Donne_TourBas();
    GetMeasure("WedgeNumber") = objectif.Donne_NbCales();

    manager->Donne_Operateur().AfficheReglageObjectif(objectif, fenetre);

    const double delta = objectif.Donne_Cale();
    // With a delta of 0.3 and an initial wedge of 2.0 the first run gives 2.3; the next sees 2.3
    // against 2.0 and adds nothing. A delta of 0 leaves OurActualWedge as it was.
    if (delta != 0.0)
    {
        // The wedge advice is taken once: a second run finds the wedge already changed and keeps it.
        if (manager->m_CoinActuel == manager->m_CoinInitial)
            manager->m_CoinActuel = static_cast<float>(manager->m_CoinActuel + delta);
        Log(FormateTexte("Please change the Wedge size, the new size should be %f", manager->m_CoinActuel),
            __FILE__, __LINE__);
        GetMeasure("OurActualWedge") = manager->m_CoinActuel;
    }
    m_strResultat = resultats::nettete::OBJECTIF_CALCULE;
    SetStateAccepted(true);
    UpdateInterface(false);
    return 0;
}
