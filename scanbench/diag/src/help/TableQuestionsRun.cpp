// The first question each test's run asks once the carrier its start condition wants is in, and whether
// the operator's Cancel there ends the test without a result text, as the runs of the catalogue on the
// simulated scanner met them. Written by the help's question sweep (tests/AideQuestionsSweepTest.cpp,
// TQ_AIDE_RELEVE=<this file>), which checks it against the run: not edited by hand.
#include "diag/ResultatsProcedures.h"

#include <algorithm>
#include <array>

namespace
{

using Q = eQuestionRun;

// clang-format off
constexpr std::array<SQuestionRelevee, 93> QUESTIONS = {{
    {35, Q::Media, true},
    {36, Q::Media, true},
    {37, Q::Media, true},
    {38, Q::Media, true},
    {40, Q::Media, true},
    {41, Q::Media, true},
    {42, Q::Media, true},
    {43, Q::Media, true},
    {46, Q::Media, true},
    {47, Q::Media, true},
    {48, Q::Media, true},
    {50, Q::Media, true},
    {51, Q::Media, true},
    {52, Q::Media, true},
    {53, Q::Media, true},
    {54, Q::Media, true},
    {55, Q::Media, true},
    {57, Q::Media, true},
    {58, Q::Media, true},
    {69, Q::Media, true},
    {72, Q::Media, true},
    {73, Q::Media, true},
    {74, Q::Media, true},
    {75, Q::Media, true},
    {76, Q::Media, true},
    {77, Q::Media, true},
    {78, Q::Media, true},
    {79, Q::Media, true},
    {80, Q::Media, true},
    {81, Q::Media, true},
    {82, Q::Media, true},
    {83, Q::Media, true},
    {84, Q::Media, true},
    {100, Q::Media, true},
    {101, Q::Media, true},
    {102, Q::Media, true},
    {103, Q::Media, true},
    {104, Q::Media, true},
    {105, Q::Media, true},
    {106, Q::Media, true},
    {107, Q::Media, true},
    {108, Q::Media, true},
    {115, Q::PasseVue, false},
    {116, Q::PasseVue, false},
    {117, Q::PasseVue, false},
    {123, Q::Media, true},
    {124, Q::Media, true},
    {125, Q::Media, true},
    {126, Q::Media, true},
    {127, Q::Media, true},
    {128, Q::Media, true},
    {129, Q::Media, true},
    {154, Q::Media, true},
    {155, Q::Media, true},
    {157, Q::Media, true},
    {158, Q::Media, true},
    {161, Q::Media, false},
    {168, Q::Media, true},
    {169, Q::Media, true},
    {170, Q::Media, true},
    {171, Q::Media, true},
    {172, Q::Media, true},
    {173, Q::Media, true},
    {174, Q::Media, true},
    {175, Q::Media, true},
    {188, Q::Media, true},
    {189, Q::Media, true},
    {190, Q::Media, true},
    {199, Q::Media, true},
    {200, Q::Media, true},
    {201, Q::Media, true},
    {226, Q::Media, true},
    {227, Q::Media, true},
    {236, Q::Media, true},
    {237, Q::Media, true},
    {238, Q::Media, true},
    {239, Q::Media, true},
    {252, Q::Media, true},
    {261, Q::Media, true},
    {262, Q::Media, true},
    {263, Q::Media, true},
    {264, Q::Media, true},
    {289, Q::Media, true},
    {290, Q::Media, true},
    {291, Q::Media, true},
    {292, Q::Media, true},
    {293, Q::Media, true},
    {294, Q::Media, true},
    {296, Q::Media, true},
    {297, Q::Media, true},
    {299, Q::Media, true},
    {300, Q::Media, true},
    {301, Q::Media, true},
}};
// clang-format on

} // namespace

std::span<const SQuestionRelevee> QuestionsRelevees()
{
    return QUESTIONS;
}

SQuestionRelevee QuestionRelevee(int test)
{
    const auto ligne = std::lower_bound(QUESTIONS.begin(), QUESTIONS.end(), test,
                                        [](const SQuestionRelevee& q, int id) { return q.test < id; });
    return ligne != QUESTIONS.end() && ligne->test == test ? *ligne
                                                           : SQuestionRelevee{test, Q::Aucune, false};
}
