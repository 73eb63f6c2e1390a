#include "CcdBench.h"
#include "SweepBench.h"

#include "diag/AideProcedures.h"
#include "diag/PagesAide.h"
#include "diag/ResultatsProcedures.h"

#include "testsupport/TempFolder.h"
#include "toolbase/NomFichierPortable.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <map>

namespace aideverdictrun
{

using scannersim::SimCarrier;
using scannersim::SimCcdLine;

std::string PageDe(const std::string& constantes, const CDiagnostic& test, eLangueAide langue)
{
    for (const SPageAide& page : PagesAideDiagnostic(constantes, langue))
        if (page.fichier == NomFichierPortable(test.Donne_Nom()) + ".htm")
            return page.html;
    ADD_FAILURE() << "no page for " << test.Donne_Nom();
    return {};
}

// A kind whose page says it has no procedure, or that its sub-tests decide, has no procedure of its own
// registered.
TEST(AideVerdictRegistryTest, AKindSaidWithoutProcedureHasNoneRegistered)
{
    DiagBench bench;
    for (const SAideProcedure& aide : AideProcedures())
    {
        if (aide.source == eSourceVerdict::NonImplemente || aide.source == eSourceVerdict::SousTests)
        {
            EXPECT_EQ(bench.Manager().Donne_Procedures().Donne(aide.nGenre), nullptr) << aide.nGenre;
        }
    }
}

// A sample of the catalogue run on the simulator: the verdict the run gives is the one its page
// states. The line may carry a dust speck that any judged CCD test rejects.
struct CasRun
{
    const char* nom;
    int test;
    bool poussiere;
    const char* arret; // the log line at which the operator aborts; null: he does not
};

class AideVerdictRunTest : public ::testing::TestWithParam<CasRun>
{
  protected:
    void SetUp() override { b.Carrier(SimCarrier::None); }
    CcdBench b;
};

TEST_P(AideVerdictRunTest, TheRunEndsAsItsPageSays)
{
    const CasRun& cas = GetParam();
    if (cas.poussiere)
    {
        SimCcdLine ligne;
        ligne.shaped = true;
        ligne.dustPixel = 1500;
        ligne.dustLevel = 200;
        b.Line(ligne);
    }
    CDiagnostic* test = &b.bench.Test(cas.test);
    const SAideProcedure* aide = AideProcedure(test->Donne_Genre());
    ASSERT_NE(aide, nullptr);
    const std::string constantes = b.bench.Manager().Donne_FichierConstantes();
    for (const eLangueAide langue : {eLangueAide::Anglais, eLangueAide::Francais})
        EXPECT_NE(PageDe(constantes, *test, langue).find(PhraseSourceVerdict(aide->source, langue)),
                  std::string::npos);

    bool arrete = false;
    bool enCoursALArret = false;
    if (cas.arret)
        b.page.surLigne = [&](const std::string& ligne)
        {
            if (arrete || ligne != cas.arret)
                return;
            arrete = true;
            enCoursALArret = test->IsRunning();
            test->Abort(nullptr);
        };
    test->Run(b.bench.fenetre);
    const std::string resultat = test->Donne_Resultat();
    switch (aide->source)
    {
    case eSourceVerdict::Limites:
    case eSourceVerdict::Controles:
        EXPECT_EQ(test->IsAccepted(), !cas.poussiere) << resultat;
        EXPECT_EQ(test->IsRejected(), cas.poussiere) << resultat;
        break;
    case eSourceVerdict::Mesure:
    case eSourceVerdict::ToujoursAccepte:
    case eSourceVerdict::JamaisEchec:
        EXPECT_TRUE(test->IsAccepted()) << resultat;
        break;
    case eSourceVerdict::Operateur:
        EXPECT_TRUE(test->IsQualify()) << resultat;
        break;
    case eSourceVerdict::ArretOperateur:
        ASSERT_TRUE(arrete) << "the procedure ended before the operator stopped it: " << resultat;
        EXPECT_TRUE(enCoursALArret) << "it had given a verdict of its own";
        EXPECT_TRUE(test->IsRejected()) << resultat;
        break;
    case eSourceVerdict::NonImplemente:
        EXPECT_TRUE(test->IsRejected());
        EXPECT_EQ(resultat, "FAIL : Not Yet implemented");
        break;
    case eSourceVerdict::SousTests:
        ADD_FAILURE() << "a batch in the sample";
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, AideVerdictRunTest,
    ::testing::Values(CasRun{"CcdBlueHealthy", 14, false, nullptr}, CasRun{"CcdBlueDusty", 14, true, nullptr},
                      CasRun{"DebugCcdRgbDusty", 276, true, nullptr},
                      CasRun{"BlackIrRedDusty", 277, true, nullptr},
                      CasRun{"BlackGreenDusty", 281, true, nullptr},
                      CasRun{"BlackIrDusty", 283, true, nullptr}, CasRun{"FreeBlueDusty", 286, true, nullptr},
                      CasRun{"CcdOffsets", 288, false, nullptr},
                      CasRun{"FilterStability", 274, false, nullptr}, CasRun{"Dev", 309, false, nullptr},
                      CasRun{"FrontLeds", 273, false, nullptr}, CasRun{"FilterTune", 275, false, nullptr},
                      CasRun{"FilterDiskCycling", 302, false, "Cycle 2"}),
    [](const ::testing::TestParamInfo<CasRun>& info) { return std::string(info.param.nom); });

// The operator cancels the run's first question: the carrier of the start condition, or the first medium
// (the run's own, or the first a procedure asks).
// The run ends the test Rejected without a result text, its table says the test can meet that ending, and
// the test's page says so.
struct CasQuestion
{
    const char* nom;
    int test;
    eFinExecution fin;
};

class AideQuestionRunTest : public ::testing::TestWithParam<CasQuestion>
{
};

TEST_P(AideQuestionRunTest, ACancelledQuestionEndsTheTestAsItsPageSays)
{
    const CasQuestion& cas = GetParam();
    sweep::SweepBench b;
    // The colour control asks the medium once the technician picks the folder of the quantification of his
    // twin set (the sweep's operator enters 1000 as its twin set), whose target file names its target.
    const testsupport::TempFolder quantification;
    quantification.write("Quantification1000Target.cst", std::string("[GENERAL]\n") + sweep::MIRE_LINEARITE);
    b.bench.op.dossierChoisi = quantification.path().string();
    if (cas.fin == eFinExecution::ConditionAnnulee)
    {
        b.Porteur(SimCarrier::None);
        b.box.reponse = [](const std::string&, UINT) { return IDCANCEL; };
    }
    else
        b.bench.op.reponsesMedia.push_back({false, nullptr});
    const sweep::SFin fin = b.Lance(cas.test);
    EXPECT_EQ(fin.etat, CDiagnostic::ETAT_REJETE) << fin.resultat << fin.DernieresLignes();
    EXPECT_EQ(fin.resultat, "") << fin.DernieresLignes();
    EXPECT_EQ(b.bench.op.medias.size(), cas.fin == eFinExecution::MediaAnnule ? 1u : 0u);

    const CDiagnostic& test = b.bench.Test(cas.test);
    const std::vector<eFinExecution> fins = FinsExecutionTest(test);
    EXPECT_NE(std::find(fins.begin(), fins.end(), cas.fin), fins.end());
    const std::string anglais = ParagrapheVerdict(test, eLangueAide::Anglais);
    const std::string francais = ParagrapheVerdict(test, eLangueAide::Francais);
    if (cas.fin == eFinExecution::ConditionAnnulee)
    {
        EXPECT_NE(anglais.find("answers Cancel to &quot;Please Insert"), std::string::npos) << anglais;
        EXPECT_NE(francais.find("répond «&nbsp;Cancel&nbsp;» à «&nbsp;Please Insert"), std::string::npos)
            << francais;
    }
    else
    {
        EXPECT_NE(anglais.find("cancels the medium dialog (&quot;Insert Media&quot;)"), std::string::npos)
            << anglais;
        EXPECT_NE(francais.find("annule le dialogue du support («&nbsp;Insert Media&nbsp;»)"),
                  std::string::npos)
            << francais;
    }
}

INSTANTIATE_TEST_SUITE_P(Questions, AideQuestionRunTest,
                         ::testing::Values(CasQuestion{"DxCarrier", 50, eFinExecution::ConditionAnnulee},
                                           CasQuestion{"DxFirstTarget", 50, eFinExecution::MediaAnnule},
                                           CasQuestion{"ApsCartridgeAndDoor", 69, eFinExecution::MediaAnnule},
                                           CasQuestion{"ApsOffsetLedCcd", 73, eFinExecution::MediaAnnule},
                                           CasQuestion{"ApsDx", 79, eFinExecution::MediaAnnule},
                                           CasQuestion{"SurExCompensation", 55, eFinExecution::MediaAnnule},
                                           CasQuestion{"NewRatioRgbIr", 37, eFinExecution::MediaAnnule},
                                           CasQuestion{"SharpCoeffGAdjust", 38, eFinExecution::MediaAnnule},
                                           CasQuestion{"CameraSpacer", 40, eFinExecution::MediaAnnule},
                                           CasQuestion{"PreFocus", 41, eFinExecution::MediaAnnule},
                                           CasQuestion{"FocusCoeffGAdjust", 42, eFinExecution::MediaAnnule},
                                           CasQuestion{"FocusTopBottom", 43, eFinExecution::MediaAnnule},
                                           CasQuestion{"SharpCoeffG", 46, eFinExecution::MediaAnnule},
                                           CasQuestion{"CodBarLens", 48, eFinExecution::MediaAnnule},
                                           CasQuestion{"Scratch", 54, eFinExecution::MediaAnnule},
                                           CasQuestion{"Encoder135", 52, eFinExecution::MediaAnnule},
                                           CasQuestion{"EncoderSlide", 126, eFinExecution::MediaAnnule},
                                           CasQuestion{"Aspk", 57, eFinExecution::MediaAnnule},
                                           CasQuestion{"Endurance", 58, eFinExecution::MediaAnnule},
                                           CasQuestion{"FocusCoeffGCheck", 155, eFinExecution::MediaAnnule},
                                           CasQuestion{"Quantification", 264, eFinExecution::MediaAnnule},
                                           CasQuestion{"MeanFilmZone", 294, eFinExecution::MediaAnnule},
                                           CasQuestion{"ColourControl", 56, eFinExecution::MediaAnnule}),
                         [](const ::testing::TestParamInfo<CasQuestion>& info)
                         { return std::string(info.param.nom); });

// The bench's operator fails a test whose procedure asks a medium its kind does not declare, whose page would
// leave out the Cancel's ending: the CCD noise made to ask the medium of its catalogue row. The same question
// from the colour control, which declares it, passes.
TEST(AideQuestionDeclareeTest, TheBenchFailsAMediumTheProcedureDidNotDeclare)
{
    DiagBench bench("tec", false);
    const auto demandeMedia = [](CDiagnostic& test) { test.CheckMedia(); };
    for (const int id : {308, 56})
        bench.Manager().Donne_Procedures().Enregistre(bench.Test(id).Donne_Genre(), demandeMedia);
    const auto lance = [&bench](int id)
    { (*bench.Manager().Donne_Procedures().Donne(bench.Test(id).Donne_Genre()))(bench.Test(id)); };
    EXPECT_NONFATAL_FAILURE(lance(308),
                            "test 308 (kind 110) asks a medium question its procedure does not declare");
    lance(56);
    EXPECT_EQ(bench.op.medias.size(), 2u);
}

// The shipped constants have no section for the lamp: its page gives the procedure's defaults as such,
// and names the section of a test whose keys they set.
TEST(AideVerdictShippedTest, TheShippedConstantsLampPageGivesTheProceduresDefaults)
{
    DiagBench bench;
    const std::string constantes = bench.Manager().Donne_FichierConstantes();
    const CDiagnostic& lampe = bench.Test(11);
    const std::string page = PageDe(constantes, lampe, eLangueAide::Anglais);
    EXPECT_EQ(page.find("<td>[" + lampe.Donne_NomSection() + "] "), std::string::npos) << page;
    EXPECT_NE(
        page.find("the procedure's default ([" + lampe.Donne_NomSection() + "] MIN_CURVE_POINT2_CONSIGNE"),
        std::string::npos)
        << page;
    const CDiagnostic& moteur = bench.Test(21);
    EXPECT_NE(
        PageDe(constantes, moteur, eLangueAide::Anglais)
            .find("<td>[" + moteur.Donne_NomSection() + "] AVG_IDEAL_MIN, AVG_IDEAL, AVG_TOLERANCE</td>"),
        std::string::npos);
}

} // namespace aideverdictrun
