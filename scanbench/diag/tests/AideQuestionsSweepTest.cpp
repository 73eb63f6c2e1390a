// Every test of the catalogue run on the simulated scanner, its operator cancelling the first question the
// run asks him: the carrier of its start condition while the scanner holds one the condition refuses; then,
// the carrier it wants in, the carrier a procedure asks for itself or the medium. Whatever ending the run
// reaches is on the test's help page in both languages, and the questions the help records for each test are
// the ones its run asks. A test that asks none runs to its end, and its ending is on its page too: those runs
// are a seeded sample unless TQ_SWEEP=all (make sweep). TQ_AIDE_RELEVE=<file> writes the questions the runs
// met as the help's record (src/help/TableQuestionsRun.cpp), the rows of the tests not run kept as they were.
#include "HtmlAide.h"
#include "SweepBench.h"

#include "diag/PagesAide.h"
#include "diag/ResultatsProcedures.h"
#include "diag/TablesDiagnostic.h"

#include "testsupport/TempFolder.h"
#include "toolbase/NomFichierPortable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace aidequestions
{

using namespace sweep;
using scannersim::SimCarrier;

constexpr eLangueAide LANGUES[] = {eLangueAide::Anglais, eLangueAide::Francais};

// The tests that ask no question run whole: a sample of them, and a test of each family of those always (the
// CCD line and its black offsets, the firmware update, the motor's current, the belt, the encoder files, the
// filter disk, the intensities at every resolution, the CCD noise).
constexpr std::size_t ECHANTILLON = 24;
const std::vector<int> TOUJOURS = {14, 21, 27, 266, 269, 277, 288, 302, 304, 308};

// The carrier each start condition refuses: any carrier for the condition without one, none for the others.
SimCarrier PorteurRefuse(int condition)
{
    return condition == CDiagnostic::CONDITION_SANS_PASSE_VUE ? SimCarrier::Film135 : SimCarrier::None;
}

bool AConditionDePorteur(int condition)
{
    return condition >= CDiagnostic::CONDITION_SANS_PASSE_VUE &&
           condition <= CDiagnostic::CONDITION_PASSE_VUE_DIAPO;
}

// The box of each start condition 1..6, as the operator reads it.
constexpr const char* BOITES_CONDITION[] = {
    "Please Remove any Film Carrier!", "Please Insert any Film Carrier!", "Please Insert Film Carrier 135!",
    "Please Insert Film Carrier APS!", "Please Insert Film Carrier 120!", "Please Insert Film Carrier Slide!",
};

// What a box asks of the operator, among the questions the sweep cancels: the carrier of the start condition
// given (0: none), while the scanner holds one it refuses; another carrier to insert or take out (Retry or
// Cancel), which a procedure asks itself; or nothing the sweep cancels.
eQuestionRun QuestionDeBoite(const std::string& texte, UINT boutons, int conditionRefusee)
{
    if (AConditionDePorteur(conditionRefusee) &&
        texte == BOITES_CONDITION[static_cast<std::size_t>(conditionRefusee) - 1])
        return eQuestionRun::ConditionDepart;
    const bool porteur = texte.rfind("Please Insert ", 0) == 0 || texte.rfind("Please Remove ", 0) == 0;
    if ((boutons & 0x0F) == MB_RETRYCANCEL && porteur && texte.find("Carrier") != std::string::npos)
        return eQuestionRun::PasseVue;
    return eQuestionRun::Aucune;
}

const char* NomQuestion(eQuestionRun question)
{
    switch (question)
    {
    case eQuestionRun::ConditionDepart:
        return "start condition";
    case eQuestionRun::PasseVue:
        return "carrier";
    case eQuestionRun::Media:
        return "medium";
    case eQuestionRun::Aucune:
        break;
    }
    return "none";
}

// One run: the question cancelled (none when the run asked none) with what it said, and how the run ended.
struct SRun
{
    eQuestionRun question = eQuestionRun::Aucune;
    std::string texteQuestion;
    SFin fin;
};

// The test run on a fresh bench, the operator cancelling the first question of the sweep: with the carrier
// its start condition refuses (the run asks that condition first), or with the carrier it wants (none: the
// bench's own). Asked whether the carrier's board is programmed for the first time, he says no: the firmware
// update then asks for the carrier itself.
SRun LanceEnAnnulant(int id, bool porteurRefuse)
{
    SweepBench b;
    const int condition = LigneCatalogue(id)->nCondition;
    if (AConditionDePorteur(condition))
        b.Porteur(porteurRefuse ? PorteurRefuse(condition) : PorteurDeCondition(condition));
    SRun run;
    bool posee = false;
    b.box.reponse = [&](const std::string& texte, UINT boutons)
    {
        if (const eQuestionRun question = QuestionDeBoite(texte, boutons, porteurRefuse ? condition : 0);
            !posee && question != eQuestionRun::Aucune)
        {
            posee = true;
            run.question = question;
            run.texteQuestion = texte;
            return IDCANCEL;
        }
        if (texte == "Film Carrier interface board 1st time programmation ?")
            return IDNO;
        return b.Repond(texte, boutons);
    };
    const auto chargeFilm = b.bench.op.surMedia;
    b.bench.op.surMedia = [&](const CDiagMedia& media)
    {
        if (posee)
        {
            chargeFilm(media);
            return;
        }
        posee = true;
        run.question = eQuestionRun::Media;
        run.texteQuestion = media.Donne_Nom();
        b.bench.op.reponsesMedia.push_front({false, nullptr});
    };
    run.fin = b.Lance(id);
    return run;
}

// A printf format as a pattern of the texts it writes: each conversion stands for any value.
std::regex MotifDuFormat(const std::string& format)
{
    std::string motif;
    for (std::size_t i = 0; i < format.size(); ++i)
    {
        const char c = format[i];
        if (c == '%' && i + 1 < format.size() && format[i + 1] == '%')
        {
            motif += '%';
            ++i;
        }
        else if (c == '%')
        {
            std::size_t fin = i + 1;
            while (fin < format.size() &&
                   std::string_view("-+ #0123456789.*hlLqjzt").find(format[fin]) != std::string_view::npos)
                ++fin;
            motif += "[\\s\\S]*";
            i = fin;
        }
        else if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            motif += std::string("\\") + c;
        else
            motif += c;
    }
    return std::regex(motif);
}

const std::map<std::string, std::string>& Pages(eLangueAide langue)
{
    return PagesAideSansConstantes(langue);
}

std::string VerdictDe(const CDiagnostic& test, eLangueAide langue)
{
    const auto page = Pages(langue).find(NomFichierPortable(test.Donne_Nom()) + ".htm");
    return page == Pages(langue).end() ? std::string() : SectionVerdict(page->second, langue);
}

bool Atteinte(const CDiagnostic& test, eFinExecution fin)
{
    const std::vector<eFinExecution> fins = FinsExecutionTest(test);
    return std::find(fins.begin(), fins.end(), fin) != fins.end();
}

// The run's ending is on the test's page in both languages: its result text quoted in the verdict, or, for a
// cancelled question that leaves none, the clause of that question; and the run's own table says the test
// meets that ending.
void VerifieFinSurLaPage(const CDiagnostic& test, const SRun& run, const std::string& ligne)
{
    if (run.question != eQuestionRun::Aucune)
    {
        EXPECT_EQ(run.fin.etat, CDiagnostic::ETAT_REJETE)
            << ligne << ": a cancelled " << NomQuestion(run.question) << " question does not reject the test"
            << run.fin.DernieresLignes();
    }
    if (!run.fin.resultat.empty())
    {
        std::vector<std::string> formats;
        for (const std::string& format : ResultatsTest(test))
            if (std::regex_match(run.fin.resultat, MotifDuFormat(format)))
                formats.push_back(format);
        EXPECT_FALSE(formats.empty())
            << ligne << ": a result text the help does not know" << run.fin.DernieresLignes();
        for (const eLangueAide langue : LANGUES)
        {
            const std::string verdict = VerdictDe(test, langue);
            EXPECT_TRUE(formats.empty() ||
                        std::any_of(formats.begin(), formats.end(),
                                    [&](const std::string& format) {
                                        return verdict.find(HtmlAide(CitationResultat(format), langue)) !=
                                               std::string::npos;
                                    }))
                << ligne << ": its " << DossierLangueAide(langue) << " page does not quote it in\n"
                << verdict;
        }
        return;
    }
    if (run.question == eQuestionRun::Aucune)
        return;
    for (const eLangueAide langue : LANGUES)
    {
        const std::string verdict = VerdictDe(test, langue);
        switch (run.question)
        {
        case eQuestionRun::ConditionDepart:
            EXPECT_NE(verdict.find(ClauseConditionAnnulee(run.texteQuestion.c_str(), langue)),
                      std::string::npos)
                << ligne << ": its " << DossierLangueAide(langue) << " page does not say so in\n"
                << verdict;
            break;
        case eQuestionRun::Media:
            EXPECT_NE(verdict.find(ClauseMediaAnnule(langue)), std::string::npos)
                << ligne << ": its " << DossierLangueAide(langue) << " page does not say so in\n"
                << verdict;
            break;
        default:
            ADD_FAILURE() << ligne << ": no page says a cancelled " << NomQuestion(run.question)
                          << " question leaves no result text";
        }
    }
    if (run.question == eQuestionRun::ConditionDepart)
    {
        EXPECT_TRUE(Atteinte(test, eFinExecution::ConditionAnnulee)) << ligne;
    }
    if (run.question == eQuestionRun::Media)
    {
        EXPECT_TRUE(Atteinte(test, eFinExecution::MediaAnnule)) << ligne;
    }
}

// This run's tests, shared as the other sweeps share theirs (TQ_SWEEP_SHARD), or those TQ_SWEEP_ONLY names.
std::vector<int> TestsDuPartage()
{
    std::vector<int> ids;
    for (const SLigneCatalogue& ligne : Catalogue())
        if (!BatchDuTest(ligne.nId))
            ids.push_back(ligne.nId);
    if (const char* seuls = std::getenv("TQ_SWEEP_ONLY"))
    {
        std::vector<int> choisis;
        std::istringstream liste(seuls);
        for (std::string id; std::getline(liste, id, ',');)
            if (std::find(ids.begin(), ids.end(), std::atoi(id.c_str())) != ids.end())
                choisis.push_back(std::atoi(id.c_str()));
        return choisis;
    }
    const auto [i, n] = Partage();
    std::vector<int> miens;
    for (std::size_t j = i; j < ids.size(); j += n)
        miens.push_back(ids[j]);
    return miens;
}

// What the runs of this process met: for each test run with its carrier in, the first question and whether
// its Cancel left no text.
struct SReleve
{
    std::map<int, SQuestionRelevee> questions;
    bool complet = false; // every test of the catalogue was run with its carrier in
};

const SReleve& Releve()
{
    static const SReleve releve = []
    {
        SReleve r;
        const std::vector<int> echantillon = Choix(false, ECHANTILLON, TOUJOURS);
        const char* mode = std::getenv("TQ_SWEEP");
        const bool tous = mode && std::string(mode) == "all";
        const std::vector<int> ids = TestsDuPartage();
        r.complet = tous && !std::getenv("TQ_SWEEP_ONLY") && Partage().second == 1;
        for (const int id : ids)
        {
            const SLigneCatalogue& ligne = *LigneCatalogue(id);
            // The carrier the condition refuses: the run asks its start condition first.
            if (AConditionDePorteur(ligne.nCondition))
            {
                const SRun run = LanceEnAnnulant(id, true);
                const CDiagnostic test(id, nullptr, nullptr, nullptr);
                std::ostringstream texte;
                texte << "test " << id << " (kind " << ligne.nGenre << "), carrier refused, "
                      << NomQuestion(run.question) << " question \"" << run.texteQuestion
                      << "\" cancelled: " << NomEtat(run.fin.etat) << " \"" << run.fin.resultat << "\"";
                std::cout << texte.str() << std::endl;
                VerifieFinSurLaPage(test, run, texte.str());
                EXPECT_EQ(run.question == eQuestionRun::ConditionDepart && run.fin.resultat.empty(),
                          Atteinte(test, eFinExecution::ConditionAnnulee))
                    << texte.str() << ": the help says otherwise of the start condition's Cancel";
            }
            else
            {
                const CDiagnostic test(id, nullptr, nullptr, nullptr);
                EXPECT_FALSE(Atteinte(test, eFinExecution::ConditionAnnulee))
                    << "test " << id << " has no start condition to cancel";
            }
            // The carrier in: the question the help records. A test recorded as asking none runs whole: a
            // sample of them.
            const bool demande = QuestionRelevee(id).question != eQuestionRun::Aucune;
            if (!tous && !demande &&
                std::find(echantillon.begin(), echantillon.end(), id) == echantillon.end())
                continue;
            const SRun run = LanceEnAnnulant(id, false);
            const CDiagnostic test(id, nullptr, nullptr, nullptr);
            std::ostringstream texte;
            texte << "test " << id << " (kind " << ligne.nGenre << "), carrier in, "
                  << NomQuestion(run.question) << " question \"" << run.texteQuestion
                  << "\" cancelled: " << NomEtat(run.fin.etat) << " \"" << run.fin.resultat << "\""
                  << (run.fin.arrete ? " (stopped by the operator)" : "");
            std::cout << texte.str() << std::endl;
            VerifieFinSurLaPage(test, run, texte.str());
            EXPECT_EQ(run.question == eQuestionRun::Media && run.fin.resultat.empty(),
                      Atteinte(test, eFinExecution::MediaAnnule))
                << texte.str() << ": the help says otherwise of the medium's Cancel";
            r.questions[id] = {id, run.question,
                               run.question != eQuestionRun::Aucune && run.fin.resultat.empty()};
        }
        return r;
    }();
    return releve;
}

TEST(AideQuestionsSweep, EveryEndingOfACancelledQuestionIsOnTheTestsPage)
{
    const SReleve& releve = Releve();
    std::cout << releve.questions.size() << " tests run with their carrier in" << std::endl;
}

// The record the help reads, as the generated file holds it: the rows of the tests that ask a question.
std::string TableEcrite(const std::map<int, SQuestionRelevee>& questions)
{
    static const char* const NOMS[] = {"Aucune", "ConditionDepart", "PasseVue", "Media"};
    constexpr const char* DEBUT =
        R"(// The first question each test's run asks once the carrier its start condition wants is in, and whether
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
)";
    constexpr const char* FIN = R"(}};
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
)";
    std::ostringstream lignes;
    std::size_t n = 0;
    for (const auto& [id, q] : questions)
        if (q.question != eQuestionRun::Aucune)
        {
            lignes << "    {" << id << ", Q::" << NOMS[static_cast<int>(q.question)] << ", "
                   << (q.sansTexte ? "true" : "false") << "},\n";
            ++n;
        }
    return DEBUT + ("constexpr std::array<SQuestionRelevee, " + std::to_string(n) + "> QUESTIONS = {{\n") +
           lignes.str() + FIN;
}

// The help's record of the questions is what the runs met; TQ_AIDE_RELEVE writes what they met over it.
TEST(AideQuestionsSweep, TheHelpsRecordOfTheQuestionsIsWhatTheRunsAsk)
{
    const SReleve& releve = Releve();
    std::map<int, SQuestionRelevee> table;
    for (const SQuestionRelevee& q : QuestionsRelevees())
        table[q.test] = q;
    bool difference = false;
    for (const auto& [id, vu] : releve.questions)
    {
        const SQuestionRelevee note = QuestionRelevee(id);
        if (note.question != vu.question || note.sansTexte != vu.sansTexte)
        {
            difference = true;
            ADD_FAILURE() << "test " << id << ": the record says " << NomQuestion(note.question)
                          << (note.sansTexte ? " without a text" : "") << ", its run asked "
                          << NomQuestion(vu.question) << (vu.sansTexte ? " without a text" : "");
        }
        table[id] = vu;
    }
    if (const char* fichier = std::getenv("TQ_AIDE_RELEVE"))
    {
        std::ofstream sortie(fichier, std::ios::binary | std::ios::trunc);
        sortie << TableEcrite(table);
        EXPECT_TRUE(sortie.good()) << fichier;
        std::cout << "record written to " << fichier
                  << (releve.complet ? "" : " (rows of the tests not run kept)") << std::endl;
    }
    else if (difference)
    {
        const char* source = std::getenv("TQ_TEST_SOURCE_DIR");
        std::cout << "TQ_SWEEP=all TQ_AIDE_RELEVE=" << (source ? source : "<source>")
                  << "/scanbench/diag/src/help/TableQuestionsRun.cpp writes the record anew" << std::endl;
    }
    // Every row of the record is a test that is no batch, in order of id.
    for (std::size_t i = 0; i < QuestionsRelevees().size(); ++i)
    {
        const SQuestionRelevee& q = QuestionsRelevees()[i];
        EXPECT_TRUE(LigneCatalogue(q.test) && !BatchDuTest(q.test)) << q.test;
        EXPECT_TRUE(i == 0 || QuestionsRelevees()[i - 1].test < q.test) << q.test;
    }
}

} // namespace aidequestions
