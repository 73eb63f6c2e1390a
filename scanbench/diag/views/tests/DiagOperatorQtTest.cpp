/*
 * Checks the way from the manager's identity to the operator's dialog and back. EditIdentity
 * blocks in a modal dialog, so a repeating timer acts as the operator: it reads the serial number,
 * ticks the rigidity box and presses OK. The test then checks what the manager kept and runs the
 * electric safety test on it.
 */
#include "../../tests/DiagBench.h"

#include "diag/DiagOperatorQt.h"

#include "shell/ControlId.h"
#include "shell/FilterEdit.h"
#include "shell/IdentityComponent.h"
#include "shell/ScannerIdentityDialog.h"
#include "viewtest/GrabToPng.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace diag_operator_qt
{

constexpr int IDC_OK = 1478;
constexpr int IDC_RIGIDITE_OK = 1869;
constexpr int IDC_SERIE_SCANNER[] = {1473, 1474, 1475};
constexpr int TEST_SECURITE_ELECTRIQUE = 9;

// The identity the page's Edit opens is the engine's, in edits that take it back as it is: OK keeps a
// valid identity, and the electric rigidity the operator ticks lets the electric safety test pass.
TEST(DiagOperatorQtTest, TheIdentityDialogOpensOnTheEnginesIdentity)
{
    DiagBench bench;
    DiagOperatorQt qt(nullptr);
    CDiagnosticManager manager(bench.scanner.get(), qt);
    manager.SetInterface(&bench.page);
    // The number is set before the dialog opens, which shows it split at the dashes into three
    // edits.
    manager.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte("07-12-0042");

    std::vector<std::string> serie;
    int ouvertures = 0;
    QTimer regard;
    QObject::connect(&regard, &QTimer::timeout,
                     [&]
                     {
                         auto* dialogue =
                             dynamic_cast<CScannerIdentityDialog*>(QApplication::activeModalWidget());
                         // A tick can come before the dialog exists or is shown; the next one
                         // tries again.
                         if (!dialogue || !dialogue->isVisible())
                             return;
                         ++ouvertures;
                         for (int id : IDC_SERIE_SCANNER)
                             serie.push_back(dialogue->Donne_Edit(id)->GetText());
                         // The box has to be ticked before OK, which closes the dialog and takes
                         // its values.
                         qobject_cast<QAbstractButton*>(FindControl(*dialogue, IDC_RIGIDITE_OK))->click();
                         EXPECT_FALSE(viewtest::grab_to_png(*dialogue, "identity").empty());
                         qobject_cast<QAbstractButton*>(FindControl(*dialogue, IDC_OK))->click();
                         // A dialog still visible means OK was refused. It is closed by hand so
                         // that EditIdentity returns and the test fails instead of hanging.
                         if (dialogue->isVisible())
                         {
                             ADD_FAILURE() << "OK refused on the engine's valid identity";
                             dialogue->reject();
                         }
                     });
    regard.start(20);
    manager.EditIdentity();
    regard.stop();

    // One opening shows that the operator's part did run, and that OK closed the dialog at the
    // first try.
    EXPECT_EQ(ouvertures, 1);
    // The parts are compared as text, so the leading zeros of "07" and "0042" must survive.
    EXPECT_EQ(serie, (std::vector<std::string>{"07", "12", "0042"}));
    EXPECT_EQ(manager.Donne_NumeroSerieScanner(), "07-12-0042");
    EXPECT_TRUE(manager.m_RigiditeElectrique);
    CDiagnostic& test = *manager.Donne_Diagnostic(TEST_SECURITE_ELECTRIQUE);
    // Run only now, as its acceptance depends on the rigidity flag that the dialog has just set.
    test.Run(bench.fenetre);
    EXPECT_TRUE(test.IsAccepted()) << test.Donne_Resultat();
}

} // namespace diag_operator_qt
