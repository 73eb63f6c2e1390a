#include "diag/AideProcedures.h"
#include "diag/Diagnostic.h"
#include "diag/PagesAide.h"
#include "diag/ResultatsProcedures.h"
#include "diag/TablesDiagnostic.h"

#include "calibration/CalCodeurE3.h"
#include "pages/CalRGBIR.h"
#include "toolbase/NomFichierPortable.h"

#include "testsupport/TempFolder.h"

#include "HtmlAide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace aideresultats
{

constexpr eLangueAide LANGUES[] = {eLangueAide::Anglais, eLangueAide::Francais};

const std::map<std::string, std::string>& Pages(eLangueAide langue)
{
    return PagesAideSansConstantes(langue);
}

std::string PageDe(const CDiagnostic& test, eLangueAide langue)
{
    return Pages(langue).at(NomFichierPortable(test.Donne_Nom()) + ".htm");
}

bool Contient(const std::vector<std::string>& textes, const std::string& texte)
{
    return std::find(textes.begin(), textes.end(), texte) != textes.end();
}

TEST(AideResultatsTest, APageQuotesAResultTextWithEachValueOfTheRunAsAnEllipsis)
{
    EXPECT_EQ(CitationResultat("OK: Dx Codes are all the same !"), "OK: Dx Codes are all the same !");
    EXPECT_EQ(CitationResultat("Fail: Dx Code %s differs from %s"), "Fail: Dx Code … differs from …");
    EXPECT_EQ(CitationResultat("Timings Slope   : % 7.2lf (%s)"), "Timings Slope   : … (…)");
    EXPECT_EQ(CitationResultat("%stoo high"), "…too high");
    EXPECT_EQ(CitationResultat("Encoder Samples : %zu records"), "Encoder Samples : … records");
    EXPECT_EQ(CitationResultat("100%% at %03d"), "100% at …");
}

// Each help page of a test that is not a batch, in both languages, with its verdict section.
void PourChaquePage(const std::function<void(const SLigneCatalogue&, const CDiagnostic&, eLangueAide,
                                             const std::string&)>& verifie)
{
    for (const eLangueAide langue : LANGUES)
    {
        SCOPED_TRACE(DossierLangueAide(langue));
        for (const SLigneCatalogue& ligne : Catalogue())
        {
            const CDiagnostic test(ligne.nId, nullptr, nullptr, nullptr);
            if (!test.IsBatch())
                verifie(ligne, test, langue, SectionVerdict(PageDe(test, langue), langue));
        }
    }
}

// Every result text a test's run can end with is on its help page, in both languages: the kind's own in its
// verdict, the run's (the lost scanner, the acquisition's failures) in the sentence of their own.
TEST(AideResultatsTest, EveryPageQuotesEveryResultItsTestCanEndWith)
{
    PourChaquePage(
        [](const SLigneCatalogue& ligne, const CDiagnostic& test, eLangueAide langue,
           const std::string& verdict)
        {
            for (const std::string& texte : ResultatsTest(test))
                EXPECT_NE(verdict.find(HtmlAide(CitationResultat(texte), langue)), std::string::npos)
                    << "test " << ligne.nId << " (kind " << ligne.nGenre << ") does not quote \""
                    << CitationResultat(texte) << "\" in\n"
                    << verdict;
        });
}

// The run's endings are said once, in their own sentence, and only on the pages of the tests that can meet
// them; a kind's own verdict does not repeat them.
TEST(AideResultatsTest, TheRunsEndingsAreSaidOnlyWhereTheTestCanMeetThem)
{
    for (const SLigneCatalogue& ligne : Catalogue())
    {
        const CDiagnostic test(ligne.nId, nullptr, nullptr, nullptr);
        if (test.IsBatch())
            continue;
        SCOPED_TRACE(ligne.nId);
        const std::vector<std::string> textes = ResultatsTest(test);
        const SAideProcedure* aide = AideProcedure(ligne.nGenre);
        ASSERT_NE(aide, nullptr);
        for (const std::string& commun : ResultatsCommuns())
        {
            const std::string cite = CitationResultat(commun);
            const std::string page = SectionVerdict(PageDe(test, eLangueAide::Anglais), eLangueAide::Anglais);
            EXPECT_EQ(page.find(HtmlAide("with \"" + cite + "\"", eLangueAide::Anglais)) != std::string::npos,
                      Contient(textes, commun))
                << cite;
            EXPECT_EQ(std::string(aide->verdict.en).find(cite), std::string::npos) << cite;
        }
    }
}

// What a page says of each of the run's endings, written here apart from the pages: the text it leaves, or,
// for one that leaves none, the question the operator cancels (the start condition's box, whose text the
// run's table gives, or the medium dialog, "Insert Media").
std::string DitLaFin(eFinExecution fin, const CDiagnostic& test, eLangueAide langue)
{
    if (const char* texte = FinExecution(fin).resultat; *texte)
        return HtmlAide(CitationResultat(texte), langue);
    switch (fin)
    {
    case eFinExecution::ConditionAnnulee:
        // Without a question of its own, what every such clause begins with.
        return ClauseConditionAnnulee(QuestionConditionDepart(test.Donne_Condition()), langue);
    case eFinExecution::MediaAnnule:
        return ClauseMediaAnnule(langue);
    default:
        ADD_FAILURE() << "an ending of the run without a text, that the help test does not know: "
                      << static_cast<int>(fin);
        return "?";
    }
}

// The run's table holds each of its endings once; those the operator's Cancel gives leave no result text.
TEST(AideResultatsTest, TheRunsTableHoldsEachOfItsEndingsOnce)
{
    const eFinExecution FINS[] = {eFinExecution::ScannerPerdu, eFinExecution::ConditionAnnulee,
                                  eFinExecution::MediaAnnule, eFinExecution::NonImplemente};
    EXPECT_EQ(FinsExecution().size(), std::size(FINS));
    for (const eFinExecution fin : FINS)
    {
        EXPECT_EQ(std::count_if(FinsExecution().begin(), FinsExecution().end(),
                                [fin](const SFinExecution& ligne) { return ligne.fin == fin; }),
                  1);
        EXPECT_EQ(FinExecution(fin).fin, fin);
    }
    EXPECT_STREQ(FinExecution(eFinExecution::ScannerPerdu).resultat, "FAIL : USB/SCSI out");
    EXPECT_STREQ(FinExecution(eFinExecution::NonImplemente).resultat, "FAIL : Not Yet implemented");
    EXPECT_STREQ(FinExecution(eFinExecution::ConditionAnnulee).resultat, "");
    EXPECT_STREQ(FinExecution(eFinExecution::MediaAnnule).resultat, "");
    EXPECT_STREQ(QuestionConditionDepart(CDiagnostic::CONDITION_PASSE_VUE_135),
                 "Please Insert Film Carrier 135!");
    EXPECT_STREQ(QuestionConditionDepart(CDiagnostic::CONDITION_SANS_PASSE_VUE),
                 "Please Remove any Film Carrier!");
    EXPECT_EQ(QuestionConditionDepart(CDiagnostic::CONDITION_AUCUNE), nullptr);
}

bool Rencontre(const CDiagnostic& test, eFinExecution fin)
{
    const std::vector<eFinExecution> fins = FinsExecutionTest(test);
    return std::find(fins.begin(), fins.end(), fin) != fins.end();
}

// The tests the run's questions reach: every test with a carrier condition its run checks (the firmware
// update asks for its carrier itself), and every test whose run or procedure asks the medium first.
TEST(AideResultatsTest, TheRunsQuestionsReachTheTestsTheRunAsksThem)
{
    struct SCas
    {
        int test;
        bool condition;
        bool media;
    };
    const SCas CAS[] = {
        {50, true, true},    // DX check: its procedure asks the first target
        {69, true, true},    // APS cartridge and door
        {73, true, true},    // LED-CCD offset: an acquisition kind
        {79, true, true},    // APS DX code
        {55, true, true},    // over-exposure compensation, after the lamp's preheat
        {12, true, false},   // filter detection, without a carrier
        {27, false, false},  // the 135 firmware update
        {269, false, false}, // encoder files: no condition, no medium
        {277, false, false}, // Black IR
    };
    for (const SCas& c : CAS)
    {
        const CDiagnostic test(c.test, nullptr, nullptr, nullptr);
        EXPECT_EQ(Rencontre(test, eFinExecution::ConditionAnnulee), c.condition) << c.test;
        EXPECT_EQ(Rencontre(test, eFinExecution::ScannerPerdu) || !c.condition, true) << c.test;
        EXPECT_EQ(Rencontre(test, eFinExecution::MediaAnnule), c.media) << c.test;
    }
    for (const SLigneCatalogue& ligne : Catalogue())
    {
        const CDiagnostic test(ligne.nId, nullptr, nullptr, nullptr);
        EXPECT_EQ(Rencontre(test, eFinExecution::ConditionAnnulee),
                  !test.IsBatch() && ligne.nGenre != 4 && ligne.nCondition >= 1 && ligne.nCondition <= 6)
            << ligne.nId;
        if (DemandeMediaAvantAcquisition(ligne.nGenre) && !test.IsBatch())
        {
            EXPECT_TRUE(Rencontre(test, eFinExecution::MediaAnnule)) << ligne.nId;
        }
    }
}

// The colour control asks the medium only once the technician has picked the quantification's folder, a path
// no run of its procedure takes without one: its procedure declares it, and its page says the Cancel's
// ending.
TEST(AideResultatsTest, TheColourControlsPageSaysTheMediumsCancelInBothLanguages)
{
    constexpr int CONTROLE_COULEUR = 56;
    const CDiagnostic test(CONTROLE_COULEUR, nullptr, nullptr, nullptr);
    EXPECT_TRUE(DemandeQuestion(test, eQuestionRun::Media));
    EXPECT_TRUE(Rencontre(test, eFinExecution::MediaAnnule));
    const std::pair<eLangueAide, const char*> FINS[] = {
        {eLangueAide::Anglais, "<p>It also ends <b>Rejected</b> "},
        {eLangueAide::Francais, "<p>Il finit aussi <b>Rejeté</b> "},
    };
    for (const auto& [langue, debut] : FINS)
    {
        const std::string verdict = SectionVerdict(PageDe(test, langue), langue);
        const std::size_t phrase = verdict.find(debut);
        ASSERT_NE(phrase, std::string::npos) << verdict;
        const std::string fins = verdict.substr(phrase, verdict.find("</p>", phrase) - phrase);
        EXPECT_NE(fins.find(ClauseMediaAnnule(langue)), std::string::npos) << fins;
    }
}

// What a procedure declares it may ask: a question of a kind that has a procedure, whose Cancel leaves no
// text or one of its kind's texts, which its page then quotes; the run's own questions are not declared
// again.
TEST(AideResultatsTest, EveryDeclaredQuestionEndsWithATextOfItsKindOrNone)
{
    for (const SQuestionProcedure& q : QuestionsProcedures())
    {
        SCOPED_TRACE("kind " + std::to_string(q.nGenre));
        const SAideProcedure* aide = AideProcedure(q.nGenre);
        ASSERT_NE(aide, nullptr);
        EXPECT_NE(aide->source, eSourceVerdict::NonImplemente);
        EXPECT_NE(aide->source, eSourceVerdict::SousTests);
        EXPECT_TRUE(q.question == eQuestionRun::Media || q.question == eQuestionRun::PasseVue);
        ASSERT_NE(q.resultatAnnule, nullptr);
        if (*q.resultatAnnule)
        {
            EXPECT_TRUE(Contient(ResultatsGenre(q.nGenre), q.resultatAnnule)) << q.resultatAnnule;
        }
        EXPECT_FALSE(q.question == eQuestionRun::Media && !*q.resultatAnnule &&
                     DemandeMediaAvantAcquisition(q.nGenre))
            << "the run asks this kind's medium itself";
        EXPECT_FALSE(q.question == eQuestionRun::PasseVue && !*q.resultatAnnule)
            << "no page says a cancelled carrier question leaves no result text";
        EXPECT_EQ(std::count_if(QuestionsProcedures().begin(), QuestionsProcedures().end(),
                                [&q](const SQuestionProcedure& autre)
                                {
                                    return autre.nGenre == q.nGenre && autre.question == q.question &&
                                           std::string(autre.resultatAnnule) == q.resultatAnnule;
                                }),
                  1);
    }
    // A test's questions: the run's start condition, then the run's medium or its procedure's.
    const CDiagnostic codeDx(50, nullptr, nullptr, nullptr);
    const std::vector<SQuestionProcedure> questions = QuestionsTest(codeDx);
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_EQ(questions[0].question, eQuestionRun::ConditionDepart);
    EXPECT_STREQ(questions[1].resultatAnnule, "");
    EXPECT_STREQ(questions[2].resultatAnnule, resultats::ABANDON_UTILISATEUR);
    const CDiagnostic batch(0, nullptr, nullptr, nullptr);
    EXPECT_TRUE(QuestionsTest(batch).empty());
}

// Every ending of the run a test can meet, by the run's own table, is on its page, in both languages; an
// ending without a text is said only on the pages of the tests that can meet it.
TEST(AideResultatsTest, EveryPageSaysEveryEndingOfTheRunItsTestCanMeet)
{
    PourChaquePage(
        [](const SLigneCatalogue& ligne, const CDiagnostic& test, eLangueAide langue,
           const std::string& verdict)
        {
            for (const SFinExecution& fin : FinsExecution())
            {
                const bool dite = verdict.find(DitLaFin(fin.fin, test, langue)) != std::string::npos;
                if (Rencontre(test, fin.fin))
                {
                    EXPECT_TRUE(dite)
                        << "test " << ligne.nId << " (kind " << ligne.nGenre
                        << ") does not say the run's ending " << static_cast<int>(fin.fin) << " in\n"
                        << verdict;
                }
                else if (!*fin.resultat)
                {
                    EXPECT_FALSE(dite) << "test " << ligne.nId << " says an ending it cannot meet";
                }
            }
        });
}

// A page speaks of the medium only where its test's run asks one: the verdict by limits of the CCD line, the
// red log values or the motor's current, whose tests ask none, says nothing of it.
TEST(AideResultatsTest, OnlyThePageOfATestWhoseRunAsksTheMediumSpeaksOfIt)
{
    PourChaquePage(
        [](const SLigneCatalogue& ligne, const CDiagnostic& test, eLangueAide langue,
           const std::string& verdict)
        {
            const std::regex media(langue == eLangueAide::Francais ? "\\bsupport\\b" : "\\bmedium\\b");
            if (!DemandeQuestion(test, eQuestionRun::Media))
            {
                EXPECT_FALSE(std::regex_search(verdict, media))
                    << "test " << ligne.nId << " (kind " << ligne.nGenre << ") asks no medium:\n"
                    << verdict;
            }
        });
    // A test that asks it says so.
    const CDiagnostic codeur(52, nullptr, nullptr, nullptr);
    EXPECT_NE(SectionVerdict(PageDe(codeur, eLangueAide::Anglais), eLangueAide::Anglais).find("medium"),
              std::string::npos);
}

// A page that says only a scanner that stops answering ends its test Rejected has no other way to be
// Rejected: no text of its kind but its Accepted ones, and none of the run's endings but the lost scanner.
TEST(AideResultatsTest, APageSaysOneWayToBeRejectedOnlyWhenItHasNoOther)
{
    const std::vector<std::string> acceptes = {resultats::OK, resultats::Ok, resultats::focale::ACCEPTE,
                                               resultats::moteur::FICHIERS_CODEUR_BONS};
    const std::pair<eLangueAide, const char*> SEUL[] = {
        {eLangueAide::Anglais, "only a scanner that stops answering"},
        {eLangueAide::Francais, "seul un scanner qui ne répond plus"}};
    for (const auto& [langue, seul] : SEUL)
        for (const SLigneCatalogue& ligne : Catalogue())
        {
            const CDiagnostic test(ligne.nId, nullptr, nullptr, nullptr);
            if (test.IsBatch() ||
                SectionVerdict(PageDe(test, langue), langue).find(seul) == std::string::npos)
                continue;
            for (const std::string& texte : ResultatsTest(test))
                EXPECT_TRUE(Contient(acceptes, texte) || texte == resultats::SCANNER_PERDU)
                    << "test " << ligne.nId << " (kind " << ligne.nGenre << ") says " << seul
                    << " but can end with \"" << texte << "\"";
            for (const eFinExecution fin : FinsExecutionTest(test))
                EXPECT_EQ(fin, eFinExecution::ScannerPerdu) << "test " << ligne.nId << " says " << seul;
        }
}

// The tests whose result comes from a start condition the run checks: a scanner that cannot say which
// carrier is in ends the test before its procedure.
TEST(AideResultatsTest, AStartConditionAddsTheLostScannerToEveryKind)
{
    const CDiagnostic sansCondition(9, nullptr, nullptr, nullptr); // Electric Safety reads the identity only
    EXPECT_FALSE(Contient(ResultatsTest(sansCondition), resultats::SCANNER_PERDU));
    const CDiagnostic logRouge(17, nullptr, nullptr, nullptr); // without a carrier, a calibration only
    EXPECT_FALSE(Contient(ResultatsGenre(logRouge.Donne_Genre()), resultats::SCANNER_PERDU));
    EXPECT_TRUE(Contient(ResultatsTest(logRouge), resultats::SCANNER_PERDU));
    // The firmware update asks for its carrier itself.
    const CDiagnostic miseAJour(27, nullptr, nullptr, nullptr);
    EXPECT_FALSE(Contient(ResultatsTest(miseAJour), resultats::SCANNER_PERDU));
    EXPECT_TRUE(ResultatsGenre(1).empty());
    EXPECT_TRUE(ResultatsGenre(0).empty());
    EXPECT_TRUE(ResultatsGenre(NB_GENRES + 1).empty());
}

// Two kinds end with the texts of another library: the encoder calibration's and the RGB/IR calibration's.
// Their pages quote the texts by the words every failure begins with; each failure text does begin so.
TEST(AideResultatsTest, TheTextsOfTheCalibrationLibrariesBeginAsTheirPagesSay)
{
    const std::vector<std::string> codeur = ResultatsGenre(49);
    EXPECT_TRUE(Contient(codeur, CCalCodeurE3::Donne_TexteErreur(0)));
    EXPECT_TRUE(Contient(codeur, CCalCodeurE3::Donne_TexteErreur(-1)));
    ASSERT_TRUE(Contient(codeur, "Error: %s"));
    for (int code : {-10, -11, -12, -13, -14, -15, -16, -17, -18, -19, -20, -21, -50, -51, -52, -53, -54})
        EXPECT_EQ(std::string(CCalCodeurE3::Donne_TexteErreur(code)).rfind("Error: ", 0), 0u) << code;

    ASSERT_TRUE(Contient(ResultatsGenre(50), "RGB/IR Calibration Failed: %s"));
    // The statuses the calibration fails with (the out-of-limits ones still give offsets).
    for (int statut : {-1, -2, -3, -4, -10, -11, -12, -13, -99})
        EXPECT_EQ(Donne_MessageCalibrationRGBIR(statut).rfind("RGB/IR Calibration Failed: ", 0), 0u)
            << statut;
}

// The procedures take their result texts from the table, so that no page can miss one: a result set from a
// text written in a procedure's source is one the table, and so the pages, do not know. Read in the sources,
// the calls that set a result (the result itself, and the procedures' helpers that conclude with it) and the
// verdicts returned to them hold no text of their own; the focus verdicts' log lines ("==> ...") and a
// batch's blank between its sub-test's name and result excepted.
TEST(AideResultatsTest, TheProceduresSetNoResultTextOfTheirOwn)
{
    const char* racine = std::getenv("TQ_TEST_SOURCE_DIR");
    ASSERT_NE(racine, nullptr);
    // The engine's sources wherever they lie in its folder; its tests quote the texts they expect.
    const std::filesystem::path dossier = std::filesystem::path(racine) / "scanbench" / "diag";
    // The help's own files quote the texts; the table lists them.
    const std::vector<std::string> aide = {"TableAideProcedures.cpp", "PagesAide.cpp", "LimitesAide.cpp",
                                           "TableResultatsProcedures.cpp"};
    const std::regex appel(
        R"((Affecte_Resultat|Conclut|Verdict|FailAcquisition|EchecReglage|SansPasseVue)\s*\(|m_strResultat\s*\+?=|return\s*\{\s*(true|false)\s*,)");
    const std::regex litteral(R"x("((?:[^"\\]|\\.)*)")x");
    int fichiers = 0;
    for (const auto& entree : std::filesystem::recursive_directory_iterator(dossier))
    {
        const std::string nom = entree.path().filename().string();
        const std::string chemin = entree.path().generic_string();
        if (entree.path().extension() != ".cpp" || std::find(aide.begin(), aide.end(), nom) != aide.end() ||
            chemin.find("/tests/") != std::string::npos)
            continue;
        ++fichiers;
        std::ifstream fichier(entree.path());
        std::stringstream texte;
        texte << fichier.rdbuf();
        // Comments out, literals kept.
        const std::string source =
            std::regex_replace(texte.str(), std::regex(R"(//[^\n]*|/\*[\s\S]*?\*/)"), std::string(" "));
        for (auto a = std::sregex_iterator(source.begin(), source.end(), appel); a != std::sregex_iterator();
             ++a)
        {
            // The call's statement: up to its semicolon outside literals; a helper's own definition is no
            // call.
            std::size_t fin = a->position() + a->length();
            if (source[fin - 1] == '(')
            {
                int profondeur = 1;
                std::size_t ferme = fin;
                for (; ferme < source.size() && profondeur > 0; ++ferme)
                    profondeur += source[ferme] == '(' ? 1 : source[ferme] == ')' ? -1 : 0;
                const std::size_t suite = source.find_first_not_of(" \t\n", ferme);
                if (suite != std::string::npos && source[suite] == '{')
                    continue;
            }
            bool dansLitteral = false;
            for (; fin < source.size() && (dansLitteral || source[fin] != ';'); ++fin)
                if (source[fin] == '\\')
                    ++fin;
                else if (source[fin] == '"')
                    dansLitteral = !dansLitteral;
            const std::string instruction = source.substr(a->position(), fin - a->position());
            for (auto l = std::sregex_iterator(instruction.begin(), instruction.end(), litteral);
                 l != std::sregex_iterator(); ++l)
            {
                const std::string mot = (*l)[1].str();
                EXPECT_TRUE(mot.find_first_not_of(' ') == std::string::npos || mot.rfind("==>", 0) == 0)
                    << nom << ": \"" << mot << "\" in " << instruction;
            }
        }
    }
    EXPECT_GT(fichiers, 30);
}

} // namespace aideresultats
