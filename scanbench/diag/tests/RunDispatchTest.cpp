#include "DiagBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace run_dispatch
{

// What a run of a kind reaches.
enum class Voie
{
    Procedure,    // a procedure of its own, which may prepare and start the acquisition itself
    Acquisition,  // the medium question, then the test's acquisition
    NonImplemente // "Not Yet implemented"
};

struct SGenre
{
    int premier;
    int dernier;
    Voie voie;
};

// Every kind a test may carry and values around them, in runs of one route. The batch kinds 1 and 2
// run as batches only through a batch definition: on a test without one they have nothing to run.
constexpr SGenre GENRES[] = {
    {-1, 2, Voie::NonImplemente},    {3, 29, Voie::Procedure},        {30, 32, Voie::Acquisition},
    {33, 36, Voie::Procedure},       {37, 37, Voie::Acquisition},     {38, 42, Voie::Procedure},
    {43, 44, Voie::Acquisition},     {45, 47, Voie::Procedure},       {48, 48, Voie::Acquisition},
    {49, 49, Voie::Procedure},       {50, 50, Voie::Acquisition},     {51, 55, Voie::Procedure},
    {56, 59, Voie::Acquisition},     {60, 64, Voie::Procedure},       {65, 65, Voie::NonImplemente},
    {66, 69, Voie::Procedure},       {70, 70, Voie::NonImplemente},   {71, 78, Voie::Procedure},
    {79, 79, Voie::NonImplemente},   {80, 91, Voie::Procedure},       {92, 96, Voie::Acquisition},
    {97, 97, Voie::NonImplemente},   {98, 102, Voie::Acquisition},    {103, 110, Voie::Procedure},
    {111, 112, Voie::NonImplemente}, {200, 200, Voie::NonImplemente},
};

const char* Nom(Voie voie)
{
    switch (voie)
    {
    case Voie::Procedure:
        return "procedure";
    case Voie::Acquisition:
        return "acquisition";
    case Voie::NonImplemente:
        return "not implemented";
    }
    return "?";
}

// Each registered procedure replaced by one that only says it ran, so that a run shows where the
// dispatch led without driving the scanner.
class RunDispatchTest : public ::testing::Test
{
  protected:
    RunDispatchTest()
    {
        CTableProcedures& procedures = bench.Manager().Donne_Procedures();
        for (const SGenre& genres : GENRES)
            for (int genre = genres.premier; genre <= genres.dernier; ++genre)
                if (procedures.Donne(genre))
                    procedures.Enregistre(genre,
                                          [this, genre](CDiagnostic& test)
                                          {
                                              atteints.push_back(genre);
                                              test.SetStateAccepted(false);
                                          });
    }

    // A test of that kind without start condition on the colour target, run once; the operator
    // cancels the medium question.
    Voie Route(int genre)
    {
        atteints.clear();
        bench.op.medias.clear();
        bench.op.reponsesMedia.push_back({false, {}});
        CDiagnostic& test = bench.Test(5);
        test.Define(0, 0, genre, "", CDiagnostic::CONDITION_AUCUNE, 2, 0);
        test.Run(bench.fenetre);
        bench.op.reponsesMedia.clear();
        if (atteints == std::vector<int>{genre} && test.IsAccepted())
            return Voie::Procedure;
        if (atteints.empty() && bench.op.medias.size() == 1 && test.IsRejected() &&
            test.Donne_Resultat().empty())
            return Voie::Acquisition;
        if (atteints.empty() && test.IsRejected() && test.Donne_Resultat() == "FAIL : Not Yet implemented")
            return Voie::NonImplemente;
        ADD_FAILURE() << "kind " << genre << " ended in state " << test.Donne_Etat() << " with \""
                      << test.Donne_Resultat() << "\"";
        return Voie::NonImplemente;
    }

    DiagBench bench{"tec", false};
    std::vector<int> atteints;
};

TEST_F(RunDispatchTest, EveryKindReachesItsRoute)
{
    for (const SGenre& genres : GENRES)
        for (int genre = genres.premier; genre <= genres.dernier; ++genre)
            EXPECT_STREQ(Nom(Route(genre)), Nom(genres.voie)) << "kind " << genre;
}

} // namespace run_dispatch
