// Every test of the catalogue run on the simulated scanner, its operator cancelling the first question the
// run asks him: the carrier of its start condition while the scanner holds one the condition refuses; then,
// the carrier it wants in, the carrier a procedure asks for itself or the medium. Every question a run asks
// is one its test declares (the run's own, or its procedure's), its Cancel ends the test as declared, and
// that ending is on the test's help page in both languages. Every test that declares a question the carrier
// in can meet is run so; a test that declares none runs to its end, and its ending is on its page too: those
// runs are a seeded sample of them, with a test of each family always, unless TQ_SWEEP=all (make sweep).
#include "HtmlAide.h"
#include "SweepBench.h"

#include "diag/PagesAide.h"
#include "diag/ResultatsProcedures.h"
#include "diag/TablesDiagnostic.h"

#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"
#include "toolbase/NomFichierPortable.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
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

// The tests that ask no question once their carrier is in run whole: a sample of them, drawn once for the
// whole sweep, and a test of each family of those always, whatever the draw (the CCD line's colour profiles,
// the film motor's intensity, a carrier's firmware update, the APS belt, the encoder files, the CCD line's
// black levels and its offsets, the filter disk, the intensities at every resolution, the CCD noise): the
// 3 drawn and the 10 always, 13 runs of the 172 tests that ask nothing (the draw scaled as make test scales
// it: 1 on a machine of one or two processors, 11 runs). The firmware updates of the motor and the light
// source run every time besides: their kind asks for a carrier of its own.
constexpr std::size_t ECHANTILLON = 3;
const std::vector<int> TOUJOURS = {14, 21, 27, 266, 269, 277, 288, 302, 304, 308};
constexpr std::size_t RUNS_SANS_QUESTION = 13;
constexpr std::size_t RUNS_SANS_QUESTION_PETITE_MACHINE = 11;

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

// One run: every question it asked the sweep knows, in order, the first of them cancelled (none when the run
// asked none) with what it said, and how the run ended.
struct SRun
{
    eQuestionRun question = eQuestionRun::Aucune;
    std::string texteQuestion;
    std::vector<eQuestionRun> posees;
    SFin fin;
};

// The quantification the colour control compares against, as the technician keeps it: a folder holding the
// target file the quantification of his twin set wrote, which names its target. The control asks for its
// folder before the medium.
const std::string& DossierQuantification()
{
    static const testsupport::TempFolder dossier("quantification");
    static const std::string chemin = [&]
    {
        // The sweep's operator enters 1000 wherever he is asked a value: the twin set too.
        dossier.write("Quantification1000Target.cst", std::string("[GENERAL]\n") + MIRE_LINEARITE);
        return dossier.path().string();
    }();
    return chemin;
}

// The test run on a fresh bench, the operator cancelling the first question of the sweep: with the carrier
// its start condition refuses (the run asks that condition first), or with the carrier it wants (none: the
// bench's own). Asked whether the carrier's board is programmed for the first time, he says no: the firmware
// update then asks for the carrier itself. Asked for a folder, he gives the quantification's. Before the run,
// the bench's procedures may be changed.
SRun LanceEnAnnulant(int id, bool porteurRefuse,
                     const std::function<void(CTableProcedures&)>& procedures = nullptr)
{
    SweepBench b;
    if (procedures)
        procedures(b.bench.Manager().Donne_Procedures());
    const int condition = LigneCatalogue(id)->nCondition;
    if (AConditionDePorteur(condition))
        b.Porteur(porteurRefuse ? PorteurRefuse(condition) : PorteurDeCondition(condition));
    b.bench.op.dossierChoisi = DossierQuantification();
    SRun run;
    b.box.reponse = [&](const std::string& texte, UINT boutons)
    {
        if (const eQuestionRun question = QuestionDeBoite(texte, boutons, porteurRefuse ? condition : 0);
            question != eQuestionRun::Aucune)
        {
            run.posees.push_back(question);
            if (run.posees.size() == 1)
            {
                run.question = question;
                run.texteQuestion = texte;
                return IDCANCEL;
            }
        }
        if (texte == "Film Carrier interface board 1st time programmation ?")
            return IDNO;
        return b.Repond(texte, boutons);
    };
    const auto chargeFilm = b.bench.op.surMedia;
    b.bench.op.surMedia = [&](const CDiagMedia& media)
    {
        run.posees.push_back(eQuestionRun::Media);
        if (run.posees.size() > 1)
        {
            chargeFilm(media);
            return;
        }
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

// Every question the run asked is one its test declares, and the Cancel of the first ended the test as one of
// the declared Cancels of that question does: with its result text, or none.
void VerifieQuestionsDeclarees(const CDiagnostic& test, const SRun& run, const std::string& ligne)
{
    const std::vector<SQuestionProcedure> declarees = QuestionsTest(test);
    for (const eQuestionRun posee : run.posees)
        EXPECT_TRUE(DemandeQuestion(test, posee))
            << ligne << ": asks a " << NomQuestion(posee) << " question its procedure does not declare";
    if (run.question == eQuestionRun::Aucune || !DemandeQuestion(test, run.question))
        return;
    EXPECT_TRUE(std::any_of(declarees.begin(), declarees.end(),
                            [&](const SQuestionProcedure& q)
                            {
                                return q.question == run.question &&
                                       (*q.resultatAnnule ? std::regex_match(run.fin.resultat,
                                                                             MotifDuFormat(q.resultatAnnule))
                                                          : run.fin.resultat.empty());
                            }))
        << ligne << ": its Cancel ends otherwise than its procedure declares";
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

// Whether a question the test declares can come once its carrier is in and the run with its carrier refused
// cannot meet it first: the medium, or a carrier its procedure asks for without a start condition to refuse.
bool DemandeAvecPorteur(const CDiagnostic& test)
{
    const std::vector<SQuestionProcedure> questions = QuestionsTest(test);
    return std::any_of(questions.begin(), questions.end(),
                       [&](const SQuestionProcedure& q)
                       {
                           return q.question == eQuestionRun::Media ||
                                  (q.question == eQuestionRun::PasseVue &&
                                   !AConditionDePorteur(test.Donne_Condition()));
                       });
}

// The tests run whole with their carrier in, among those that declare no question it can meet: a seeded
// sample of them drawn over the whole catalogue (TQ_SWEEP_SAMPLE scales it as the other sweeps' samples) and
// the tests always run. The shares then split the catalogue once.
std::vector<int> Candidats()
{
    std::vector<int> candidats;
    for (const SLigneCatalogue& ligne : Catalogue())
        if (const CDiagnostic test(ligne.nId, nullptr, nullptr, nullptr);
            !test.IsBatch() && !DemandeAvecPorteur(test))
            candidats.push_back(ligne.nId);
    return candidats;
}

std::vector<int> Echantillon()
{
    std::vector<int> candidats = Candidats();
    std::size_t taille = ECHANTILLON;
    if (const char* echelle = std::getenv("TQ_SWEEP_SAMPLE"))
        taille = std::max<std::size_t>(1, std::strtoul(echelle, nullptr, 10) * taille / 306);
    platform::SeededRandom hasard(4400, 0);
    hasard.shuffle(candidats.begin(), candidats.end());
    std::vector<int> tires(candidats.begin(), candidats.begin() + std::min(candidats.size(), taille));
    for (const int id : TOUJOURS)
        if (std::find(tires.begin(), tires.end(), id) == tires.end())
            tires.push_back(id);
    std::sort(tires.begin(), tires.end());
    return tires;
}

// Whether this sweep runs the test whole with its carrier in.
bool LanceAvecPorteur(const CDiagnostic& test)
{
    static const std::vector<int> echantillon = Echantillon();
    const char* mode = std::getenv("TQ_SWEEP");
    return (mode && std::string(mode) == "all") || std::getenv("TQ_SWEEP_ONLY") || DemandeAvecPorteur(test) ||
           std::binary_search(echantillon.begin(), echantillon.end(), test.Donne_Id());
}

// The run's description in the sweep's log and its failures.
std::string Decrit(int id, const SRun& run, const char* porteur)
{
    const SLigneCatalogue& ligne = *LigneCatalogue(id);
    std::ostringstream texte;
    texte << "test " << id << " (kind " << ligne.nGenre << "), " << porteur << ", "
          << NomQuestion(run.question) << " question \"" << run.texteQuestion
          << "\" cancelled: " << NomEtat(run.fin.etat) << " \"" << run.fin.resultat << "\""
          << (run.fin.arrete ? " (stopped by the operator)" : "");
    std::cout << texte.str() << std::endl;
    return texte.str();
}

// The tests of this share, each run with the carrier its start condition refuses, then with its carrier in
// where the sweep runs it so. How many of them ran with their carrier in.
std::size_t Balaye()
{
    std::size_t avecPorteur = 0;
    for (const int id : TestsDuPartage())
    {
        const CDiagnostic test(id, nullptr, nullptr, nullptr);
        // The carrier the condition refuses: the run asks its start condition first.
        if (AConditionDePorteur(test.Donne_Condition()))
        {
            const SRun run = LanceEnAnnulant(id, true);
            const std::string ligne = Decrit(id, run, "carrier refused");
            VerifieQuestionsDeclarees(test, run, ligne);
            VerifieFinSurLaPage(test, run, ligne);
            EXPECT_EQ(run.question == eQuestionRun::ConditionDepart && run.fin.resultat.empty(),
                      Atteinte(test, eFinExecution::ConditionAnnulee))
                << ligne << ": the help says otherwise of the start condition's Cancel";
        }
        else
        {
            EXPECT_FALSE(Atteinte(test, eFinExecution::ConditionAnnulee))
                << "test " << id << " has no start condition to cancel";
        }
        if (!LanceAvecPorteur(test))
            continue;
        const SRun run = LanceEnAnnulant(id, false);
        const std::string ligne = Decrit(id, run, "carrier in");
        ++avecPorteur;
        VerifieQuestionsDeclarees(test, run, ligne);
        VerifieFinSurLaPage(test, run, ligne);
        if (run.question == eQuestionRun::Media && run.fin.resultat.empty())
        {
            EXPECT_TRUE(Atteinte(test, eFinExecution::MediaAnnule))
                << ligne << ": the help says otherwise of the medium's Cancel";
        }
    }
    return avecPorteur;
}

TEST(AideQuestionsSweep, EveryQuestionARunAsksIsDeclaredAndItsEndingIsOnTheTestsPage)
{
    std::cout << Balaye() << " tests run with their carrier in" << std::endl;
}

// The tests the sweep runs with their carrier in: every test declaring a question it can then meet, and the
// sample it draws, every test of which runs whatever its share: the four shares together run each once.
TEST(AideQuestionsSweep, TheSharesRunEveryTestTheSampleDrawsOnce)
{
    const std::vector<int> echantillon = Echantillon();
    EXPECT_GE(echantillon.size(), TOUJOURS.size());
    for (const int id : TOUJOURS)
        EXPECT_TRUE(std::binary_search(echantillon.begin(), echantillon.end(), id)) << id;
    const testsupport::ScopedEnv tous("TQ_SWEEP", std::nullopt);
    const testsupport::ScopedEnv seuls("TQ_SWEEP_ONLY", std::nullopt);
    std::map<int, int> lances;
    for (const char* partage : {"0/4", "1/4", "2/4", "3/4"})
    {
        testsupport::ScopedEnv part("TQ_SWEEP_SHARD", partage);
        for (const int id : TestsDuPartage())
            if (LanceAvecPorteur(CDiagnostic(id, nullptr, nullptr, nullptr)))
                ++lances[id];
    }
    for (const int id : echantillon)
        EXPECT_EQ(lances[id], 1) << "test " << id << " of the sample";
    // Test 56 asks its medium once its quantification's folder is chosen: the sweep runs it.
    EXPECT_EQ(lances[56], 1);
    for (const auto& [id, fois] : lances)
    {
        const CDiagnostic test(id, nullptr, nullptr, nullptr);
        EXPECT_TRUE(DemandeAvecPorteur(test) ||
                    std::binary_search(echantillon.begin(), echantillon.end(), id))
            << "test " << id << " runs with its carrier in, neither asking nor drawn";
    }
}

// The families taken off the always list once, because the draw was said to reach them, run whatever the
// draw: the CCD line's colour profiles, the film motor's intensity, the 135 carrier's firmware update, the
// APS belt. The sample is the draw and the always list, as the note above counts it.
TEST(AideQuestionsSweep, EveryFamilyOfTheTestsThatAskNothingRunsWhateverTheDraw)
{
    const testsupport::ScopedEnv echelle("TQ_SWEEP_SAMPLE", std::nullopt);
    const std::vector<int> echantillon = Echantillon();
    for (const int id : {14, 21, 27, 266})
    {
        EXPECT_TRUE(std::binary_search(echantillon.begin(), echantillon.end(), id)) << "test " << id;
        EXPECT_FALSE(DemandeAvecPorteur(CDiagnostic(id, nullptr, nullptr, nullptr)))
            << "test " << id << " asks a question: it runs anyway";
    }
    for (const int id : TOUJOURS)
        EXPECT_FALSE(DemandeAvecPorteur(CDiagnostic(id, nullptr, nullptr, nullptr))) << "test " << id;
    std::cout << echantillon.size() << " of the " << Candidats().size()
              << " tests that ask nothing run whole: " << ::testing::PrintToString(echantillon) << std::endl;
    EXPECT_EQ(echantillon.size(), RUNS_SANS_QUESTION) << "the note's figure";
    const testsupport::ScopedEnv petit("TQ_SWEEP_SAMPLE", "108");
    EXPECT_EQ(Echantillon().size(), RUNS_SANS_QUESTION_PETITE_MACHINE) << "the note's figure";
}

// A procedure made to ask a question it did not declare fails the sweep: the CCD noise's asks the medium, the
// CCD line's asks for the slide carrier. The first share alone runs them.
TEST(AideQuestionsSweep, AQuestionItsProcedureDidNotDeclareFailsTheSweep)
{
    if (Partage().first != 0)
        GTEST_SKIP() << "run by the first share";
    struct SCas
    {
        int test;
        eQuestionRun question;
        std::function<void(CDiagnostic&)> procedure;
    };
    const SCas CAS[] = {
        {308, eQuestionRun::Media, [](CDiagnostic& test) { test.CheckMedia(); }},
        {277, eQuestionRun::PasseVue, [](CDiagnostic& test) { test.CheckFilmCarrierSlide(); }},
    };
    for (const SCas& cas : CAS)
    {
        const CDiagnostic test(cas.test, nullptr, nullptr, nullptr);
        ASSERT_FALSE(DemandeQuestion(test, cas.question));
        ::testing::TestPartResultArray echecs;
        SRun run;
        {
            ::testing::ScopedFakeTestPartResultReporter capture(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &echecs);
            run = LanceEnAnnulant(cas.test, false,
                                  [&](CTableProcedures& procedures)
                                  { procedures.Enregistre(test.Donne_Genre(), cas.procedure); });
            VerifieQuestionsDeclarees(test, run, "test " + std::to_string(cas.test));
        }
        EXPECT_EQ(run.question, cas.question);
        bool signalee = false;
        for (int i = 0; i < echecs.size(); ++i)
            signalee =
                signalee || std::string(echecs.GetTestPartResult(i).message())
                                    .find("question its procedure does not declare") != std::string::npos;
        EXPECT_TRUE(signalee) << "test " << cas.test;
    }
}

} // namespace aidequestions
