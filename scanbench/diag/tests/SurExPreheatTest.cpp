// The over-exposure compensation test waits for a steady lamp before its acquisition: the operator is
// offered to wait the rest of the preheat time, on the scanner's lamp and the virtual clock.
#include "SweepBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace surex_preheat
{

constexpr int TEST_SUREX = 55;
constexpr const char* QUESTION = "For good measure precision, we recommend to wait ";
constexpr const char* STABLE = "Lamp steady for Linearity and Saturation measure";

struct SCas
{
    const char* nom;
    long prechauffage; // PREHEAT_SECONDS of the test's constants
    int reponse;       // the operator's answer to the offer
    bool question;
    const char* ligne; // the log line that ends the wait, "%d" the seconds offered
    int couleur;
    bool attend;
};

class SurExPreheatTest : public ::testing::TestWithParam<SCas>
{
  protected:
    SurExPreheatTest()
    {
        b.box.reponse = [this](const std::string& texte, UINT boutons)
        {
            if (texte.rfind(QUESTION, 0) != 0)
                return b.Repond(texte, boutons);
            questions.push_back(texte);
            return GetParam().reponse;
        };
        // The operator stops at the medium: the lamp's wait is over by then.
        b.bench.op.surMedia = [this](const CDiagMedia&) { auMediaMs = platform::current_clock().nowMs(); };
        b.bench.op.reponsesMedia.push_back({false, {}});
    }

    // The seconds a question offered to wait.
    static int Secondes(const std::string& question)
    {
        return std::stoi(question.substr(std::string(QUESTION).size()));
    }

    bool Logged(int couleur, const std::string& ligne) const
    {
        for (const auto& l : b.page.log)
            if (l.couleur == couleur && l.texte == ligne)
                return true;
        return false;
    }

    sweep::SweepBench b;
    std::vector<std::string> questions;
    std::uint64_t auMediaMs = 0;
};

// The lamp comes on with the test: the whole preheat time is offered (the driver's lamp reports the
// time its re-ordered voltage took to apply as its on-time); Yes waits it on the clock, No goes on at
// once and logs what was skipped, and no preheat time asks nothing.
TEST_P(SurExPreheatTest, TheOperatorWaitsTheRestOfThePreheatOrGoesOn)
{
    const SCas& c = GetParam();
    b.bench.r.Write("Constantes/scanbench_diag.cst",
                    "[" + b.bench.Test(TEST_SUREX).Donne_NomSection() +
                        "]\nPREHEAT_SECONDS=" + std::to_string(c.prechauffage) + "\n");
    const std::uint64_t debut = platform::current_clock().nowMs();
    const sweep::SFin fin = b.Lance(TEST_SUREX);
    EXPECT_TRUE(fin.etat == CDiagnostic::ETAT_REJETE && fin.resultat.empty()) << fin.resultat;
    ASSERT_EQ(questions.size(), c.question ? 1u : 0u);
    const int offert = c.question ? Secondes(questions[0]) : 0;
    if (c.question)
    {
        EXPECT_GT(offert, c.prechauffage - 2);
        EXPECT_LE(offert, c.prechauffage);
    }
    std::string ligne = c.ligne;
    if (const std::size_t secondes = ligne.find("%d"); secondes != std::string::npos)
        ligne.replace(secondes, 2, std::to_string(offert));
    EXPECT_TRUE(Logged(c.couleur, ligne)) << ligne;
    if (c.attend)
        EXPECT_GE(auMediaMs - debut, static_cast<std::uint64_t>(offert) * 1000);
    else
        EXPECT_LT(auMediaMs - debut, 10000u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SurExPreheatTest,
    ::testing::Values(SCas{"Yes", 60, IDYES, true, "Waiting %d Sec for lamp steady...", 0, true},
                      SCas{"YesEndsSteady", 60, IDYES, true, STABLE, CDiagnostic::COULEUR_SUCCES, true},
                      SCas{"No", 60, IDNO, true, "Should have waited %d Sec for lamp steady...wait aborted",
                           CDiagnostic::COULEUR_ECHEC, false},
                      SCas{"NoPreheat", 0, IDYES, false, STABLE, CDiagnostic::COULEUR_SUCCES, false}),
    [](const ::testing::TestParamInfo<SCas>& info) { return info.param.nom; });

} // namespace surex_preheat
