#include "DiagBench.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace prompt_progress
{

// A page whose progress bar keeps its position.
class PageAvecBarre : public RecordingDiagnosticInterface
{
  public:
    CProgressInterface* Donne_ProgressCtrl() override { return &barre; }
    BarreEnregistree barre;
};

struct CasInvite
{
    const char* nom;
    int test;
    bool remisAZero; // the bar is at 0 when the medium is asked for; else it is as the last test left it
};

constexpr int POSITION_PRECEDENTE = 57;

// A kind that starts an acquisition asks for its medium with the page's bar back at 0, the ASPK excepted;
// the operator cancels the question.
class PromptProgressTest : public ::testing::TestWithParam<CasInvite>
{
  protected:
    PromptProgressTest()
    {
        bench.r.Sim().InsertCarrier(scannersim::SimCarrier::None);
        bench.AttendPasseVue(false);
        bench.Serial();
        bench.Manager().SetInterface(&page);
        // The distances and the twin set asked before some media.
        bench.op.valeurEntree = 7;
        std::string constantes;
        for (int id : {55, 56, 264})
            constantes += "[" + bench.Test(id).Donne_NomSection() +
                          "]\nPREHEAT_SECONDS=0\nMIRE_ORIGINE_X=0\nMIRE_ORIGINE_Y=0\nMIRE_ECHELLE_X=100\n"
                          "MIRE_ECHELLE_Y=100\n";
        bench.r.Write("Constantes/scanbench_diag.cst", constantes);
        // The control's quantification, whose target it reads before its medium.
        bench.r.Write("quantif/Quantification0007Target.cst",
                      "[GENERAL]\nTWIN_SET=0007\nMIRE_ORIGINE_X=0\n"
                      "MIRE_ORIGINE_Y=0\nMIRE_ECHELLE_X=100\nMIRE_ECHELLE_Y=100\n");
        bench.op.dossierChoisi = bench.r.root.folder("quantif");
    }
    ~PromptProgressTest() override { bench.Manager().SetInterface(&bench.page); }

    DiagBench bench;
    PageAvecBarre page;
};

TEST_P(PromptProgressTest, TheMediumIsAskedForWithTheBarAtZero)
{
    const CasInvite& cas = GetParam();
    CDiagnostic& test = bench.Test(cas.test);
    page.barre.pos = POSITION_PRECEDENTE;
    std::optional<int> aLInvite;
    bench.op.surMedia = [&](const CDiagMedia&)
    {
        if (!aLInvite)
            aLInvite = page.barre.pos;
    };
    bench.op.reponsesMedia.push_back({false, {}});
    const CTableProcedures::Procedure* procedure =
        bench.Manager().Donne_Procedures().Donne(test.Donne_Genre());
    ASSERT_NE(procedure, nullptr);
    (*procedure)(test);
    ASSERT_TRUE(aLInvite.has_value()) << "no medium question";
    EXPECT_EQ(*aLInvite, cas.remisAZero ? 0 : POSITION_PRECEDENTE);
    EXPECT_TRUE(test.IsRejected());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PromptProgressTest,
    ::testing::Values(CasInvite{"SharpnessCoeffGAdjust", 38, true}, CasInvite{"SharpnessCoeffG", 46, true},
                      CasInvite{"CodBarLens", 48, true}, CasInvite{"CodeDx", 50, true},
                      CasInvite{"Encoder", 52, true}, CasInvite{"Scratch", 54, true},
                      CasInvite{"Aspk", 57, false}, CasInvite{"Endurance", 58, true},
                      CasInvite{"SurExCompensation", 55, true}, CasInvite{"ScannerColorControl", 56, true},
                      CasInvite{"FilmQuantification", 264, true}),
    [](const ::testing::TestParamInfo<CasInvite>& info) { return std::string(info.param.nom); });

} // namespace prompt_progress
