/*
 * Checks the generated help pages of the diagnostic tests against the help table, the catalogue
 * and the batch list. Pages come from PagesAideDiagnostic as a map from file name to HTML, and a
 * test's page is found again through its portable name. The table gives each kind a verdict
 * source, and the tests look for the sentence of that source, and for the absence of the others,
 * in the page's text. Most cases share the pages built without a constants file. Those about
 * limits write a small constants file of their own and build the pages again from it.
 */
#include "diag/AideProcedures.h"
#include "diag/Diagnostic.h"
#include "diag/LimitesAide.h"
#include "diag/PagesAide.h"
#include "diag/TablesDiagnostic.h"

#include "toolbase/NomFichierPortable.h"

#include "testsupport/TempFolder.h"

#include "HtmlAide.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace aideverdicts
{

constexpr eLangueAide LANGUES[] = {eLangueAide::Anglais, eLangueAide::Francais};
// SousTests is left out on purpose: for a batch the loop over these sources then expects none of
// their sentences, since no entry equals the kind's source. A source added to the enumeration has
// to be added here too, or its sentence could show up on the wrong page unnoticed.
constexpr eSourceVerdict SOURCES[] = {eSourceVerdict::Limites,        eSourceVerdict::Controles,
                                      eSourceVerdict::Mesure,         eSourceVerdict::ToujoursAccepte,
                                      eSourceVerdict::JamaisEchec,    eSourceVerdict::Operateur,
                                      eSourceVerdict::ArretOperateur, eSourceVerdict::NonImplemente};

// English is the fallback: a language other than Francais gets texte.en. The returned pointer
// belongs to the help row, so the caller must not free it.
const char* Texte(const STexteAide& texte, eLangueAide langue)
{
    return langue == eLangueAide::Francais ? texte.fr : texte.en;
}

// The words of a text: runs of letters, accented ones (UTF-8) included.
std::vector<std::string> Mots(const std::string& texte)
{
    // Splits on ASCII bytes that are not letters, so "l'état vide" gives "l", "état" and "vide".
    std::vector<std::string> mots;
    std::string mot;
    for (const char c : texte)
    {
        // std::isalpha is undefined for a negative char, which an accented byte is where char is
        // signed; hence the conversion before the call.
        const unsigned char u = static_cast<unsigned char>(c);
        // Both bytes of "é" (C3 A9) are 0x80 or above, so an accented letter stays inside its
        // word. Other non-ASCII signs, such as a typographic dash, are kept as word characters in
        // the same way.
        if (std::isalpha(u) || u >= 0x80)
            mot += c;
        else if (!mot.empty())
            mots.push_back(std::exchange(mot, {}));
    }
    // A text that ends on a letter has no separator after its last word, so the loop leaves that
    // word pending.
    if (!mot.empty())
        mots.push_back(mot);
    return mots;
}

// An empty fragment is found in any text, so a caller whose fragment may be empty has to test for
// that first, or its check proves nothing.
bool Contient(const std::string& texte, const std::string& morceau)
{
    return texte.find(morceau) != std::string::npos;
}

// Keyed by file name to let PageDe look a page up directly. If two pages had the same file name,
// the later one would replace the earlier.
std::map<std::string, std::string> Pages(const std::string& constantes, eLangueAide langue)
{
    std::map<std::string, std::string> pages;
    for (const SPageAide& page : PagesAideDiagnostic(constantes, langue))
        pages[page.fichier] = page.html;
    return pages;
}

// The file name is rebuilt from the test's name by the same portable-name conversion that the
// lookup relies on. A test without a page makes at() throw std::out_of_range, which fails the
// running case rather than yielding an empty page that negative checks would accept.
std::string PageDe(const std::map<std::string, std::string>& pages, int id)
{
    const CDiagnostic test(id, nullptr, nullptr, nullptr);
    return pages.at(NomFichierPortable(test.Donne_Nom()) + ".htm");
}

// Looks a kind's row up for callers that read it straight away. ASSERT_NE cannot be used here
// because it needs a function returning void, so a missing row is recorded as a failure and a
// static empty row is returned, which keeps the reference valid.
const SAideProcedure& Aide(int genre)
{
    const SAideProcedure* aide = AideProcedure(genre);
    EXPECT_NE(aide, nullptr) << genre;
    static const SAideProcedure aucune{0, eSourceVerdict::NonImplemente, {"", ""}, {"", ""}};
    return aide ? *aide : aucune;
}

// The pages written without a constants file, once per language for the whole program: writing them
// all is the slow part of these tests.
class AideVerdictsTest : public ::testing::Test
{
  protected:
    // The static locals are built on the first call, both languages together, and later calls from
    // other cases only pick one. The returned reference stays valid until the program ends, so
    // callers can hold it without copying.
    static const std::map<std::string, std::string>& SansConstantes(eLangueAide langue)
    {
        // Declared before the pages because their initialisers take a path in this folder.
        static testsupport::TempFolder vide;
        static const std::map<std::string, std::string> pages[] = {
            Pages(vide.file("absent.cst"), eLangueAide::Anglais),
            Pages(vide.file("absent.cst"), eLangueAide::Francais)};
        // The indexes follow the order of the initialisers above: 0 is English, 1 is French.
        return pages[langue == eLangueAide::Francais ? 1 : 0];
    }

    // Must stay ahead of absentes: members are initialised in declaration order, and the path is
    // taken from this folder.
    testsupport::TempFolder dossier;
    // Path of a file that no case writes, so the limits computed from it are those of a run
    // without constants, like the shared pages.
    const std::string absentes = dossier.file("absent.cst");
};

TEST_F(AideVerdictsTest, EveryKindHasItsRowWithItsPurposeInBothLanguages)
{
    // Fatal, because the loop below assumes one row for each kind from 1 to NB_GENRES.
    ASSERT_EQ(AideProcedures().size(), static_cast<std::size_t>(NB_GENRES));
    // Kinds are numbered from 1, so 0 and NB_GENRES + 1 are the nearest values outside the range
    // and must both give null.
    EXPECT_EQ(AideProcedure(0), nullptr);
    EXPECT_EQ(AideProcedure(NB_GENRES + 1), nullptr);
    for (int genre = 1; genre <= NB_GENRES; ++genre)
    {
        SCOPED_TRACE(genre);
        const SAideProcedure& aide = Aide(genre);
        EXPECT_EQ(aide.nGenre, genre);
        EXPECT_GT(std::strlen(aide.but.en), 0u);
        EXPECT_GT(std::strlen(aide.but.fr), 0u);
        // Identical texts would mean that one language was copied into the other.
        EXPECT_STRNE(aide.but.en, aide.but.fr);
        // The verdict detail is optional, but it must be present in both languages or in neither;
        // a detail given in one language alone would leave the other page without it.
        EXPECT_EQ(std::strlen(aide.verdict.en) == 0, std::strlen(aide.verdict.fr) == 0);
        // A kind the kinds' table has no row for runs no procedure.
        if (!GenreProcedure(genre))
        {
            EXPECT_EQ(aide.source, eSourceVerdict::NonImplemente);
        }
    }
    // A test is a batch exactly when its kind's verdict is its sub-tests'.
    for (const SLigneCatalogue& ligne : Catalogue())
    {
        // The id is enough to build a diagnostic whose catalogue properties can be read; the other
        // three arguments stay null as nothing is run.
        const CDiagnostic test(ligne.nId, nullptr, nullptr, nullptr);
        EXPECT_EQ(test.IsBatch(), Aide(ligne.nGenre).source == eSourceVerdict::SousTests) << ligne.nId;
    }
}

// The verdict a page states is its kind's row: where the verdict comes from, what decides it, and
// whether the operator may still change a verdict the procedure gave; no other source's sentence.
TEST_F(AideVerdictsTest, EveryPageSaysWhereItsKindsVerdictComesFrom)
{
    for (const eLangueAide langue : LANGUES)
    {
        SCOPED_TRACE(DossierLangueAide(langue));
        const auto& pages = SansConstantes(langue);
        for (const SLigneCatalogue& ligne : Catalogue())
        {
            SCOPED_TRACE(ligne.nId);
            const CDiagnostic test(ligne.nId, nullptr, nullptr, nullptr);
            // Narrowed to the verdict section so that a sentence found elsewhere on the page
            // cannot satisfy the checks, nor trip the ones on absence.
            const std::string verdict = SectionVerdict(PageDe(pages, ligne.nId), langue);
            ASSERT_FALSE(verdict.empty());
            EXPECT_TRUE(Contient(verdict, ParagrapheVerdict(test, langue))) << verdict;
            const SAideProcedure& aide = Aide(ligne.nGenre);
            // The equality checks both directions at once: the kind's own sentence must be there
            // and the other seven must not. For a batch, all eight must be absent.
            for (const eSourceVerdict source : SOURCES)
                EXPECT_EQ(Contient(verdict, PhraseSourceVerdict(source, langue)), source == aide.source)
                    << static_cast<int>(source) << "\n"
                    << verdict;
            // Guarded because an empty detail would be found in any section and the check would
            // pass without testing anything.
            if (std::strlen(Texte(aide.verdict, langue)) > 0)
            {
                EXPECT_TRUE(Contient(verdict, HtmlAide(Texte(aide.verdict, langue), langue))) << verdict;
            }
            // A verdict can be changed afterwards only if the procedure gave one, which excludes
            // verdicts coming from sub-tests, from the operator or from a missing procedure. The
            // sentence is then expected only when Donne_Manuel is also non-zero: a Limites kind
            // with Donne_Manuel at 0 must not show it.
            const bool jugeParLaProcedure = aide.source != eSourceVerdict::SousTests &&
                                            aide.source != eSourceVerdict::Operateur &&
                                            aide.source != eSourceVerdict::NonImplemente;
            EXPECT_EQ(Contient(verdict, PhraseVerdictModifiable(langue)),
                      jugeParLaProcedure && test.Donne_Manuel() != 0)
                << verdict;
        }
    }
}

// A batch's verdict follows its stop mode: the first rejection, the first acceptance, or none.
TEST_F(AideVerdictsTest, ABatchSaysHowItsStopModeEndsIt)
{
    // Indexed by nModeArret: 0 stops on a rejection, 1 on an acceptance, 2 runs everything. The
    // order of the phrases therefore matters.
    const char* const PAR_MODE[] = {"as soon as a sub-test is Rejected", "as soon as one is Accepted",
                                    "Every sub-test runs"};
    const auto& pages = SansConstantes(eLangueAide::Anglais);
    for (const SLigneBatch& batch : Batches())
    {
        SCOPED_TRACE(batch.nTest);
        const std::string verdict = SectionVerdict(PageDe(pages, batch.nTest), eLangueAide::Anglais);
        // With nModeArret at 1, the second phrase must be present and the first and third absent,
        // so a page cannot describe two stop modes.
        for (int mode = 0; mode < 3; ++mode)
            EXPECT_EQ(Contient(verdict, PAR_MODE[mode]), batch.nModeArret == mode) << verdict;
        // The phrase is tied to nReprise being exactly 1; another value must leave it out.
        EXPECT_EQ(Contient(verdict, "not run again"), batch.nReprise == 1);
    }
}

// Only a kind that judges against its limits calls them its limits and promises a verdict by them; a
// kind that only shows a band shows it as reference values.
TEST_F(AideVerdictsTest, APageShowsLimitsAsItsVerdictOnlyForAKindJudgedAgainstThem)
{
    for (const eLangueAide langue : LANGUES)
    {
        SCOPED_TRACE(DossierLangueAide(langue));
        const bool francais = langue == eLangueAide::Francais;
        const auto& pages = SansConstantes(langue);
        for (const SLigneCatalogue& ligne : Catalogue())
        {
            const CDiagnostic test(ligne.nId, nullptr, nullptr, nullptr);
            // A batch has no limits of its own to show, its verdict being that of its sub-tests.
            if (test.IsBatch())
                continue;
            SCOPED_TRACE(ligne.nId);
            const std::string page = PageDe(pages, ligne.nId);
            // Computed without constants, as the shared pages were. Limits read from a real
            // constants file could differ from what those pages list.
            const bool limites = !LimitesAide(test, absentes).empty();
            const bool jugeParLimites = Aide(ligne.nGenre).source == eSourceVerdict::Limites;
            // An implication: a kind judged by limits must have some to list, while a kind with
            // limits need not be judged by them.
            EXPECT_TRUE(!jugeParLimites || limites) << "a verdict by limits the page cannot list";
            // Together with the two checks below, this leaves three layouts: judged by limits
            // shows the limits heading and promise, limits without judgement shows reference
            // values, and no limits shows neither heading.
            EXPECT_EQ(Contient(page, francais ? "<h2>Limites</h2>" : "<h2>Limits</h2>"), jugeParLimites);
            EXPECT_EQ(Contient(page, francais ? "dans ses limites" : "within its limits"), jugeParLimites);
            EXPECT_EQ(
                Contient(page, francais ? "<h2>Valeurs de référence</h2>" : "<h2>Reference values</h2>"),
                limites && !jugeParLimites);
        }
    }
}

// The tests whose pages described another procedure, or promised a verdict their procedure does not
// give, now say what their procedure does.
struct CasPage
{
    // Becomes the suffix of the generated test's name, so it must be unique in the list and made
    // of letters and digits.
    const char* nom;
    int test;
    eSourceVerdict source;
    // A fragment of the page's text, written plain: the test turns it into HTML before searching.
    // It need not translate the French one, as each is looked for in its own page.
    const char* en; // said by the English page
    const char* fr; // and by the French one
};

// Adds the parameter to the shared fixture, so the parameterised cases reuse the pages already
// built instead of writing them again.
class AidePageTest : public AideVerdictsTest, public ::testing::WithParamInterface<CasPage>
{
};

TEST_P(AidePageTest, ThePageSaysWhatItsProcedureDoes)
{
    const CasPage& cas = GetParam();
    const CDiagnostic test(cas.test, nullptr, nullptr, nullptr);
    // Checks the help row itself before the pages, which tells a wrong row from a page that does
    // not follow its row.
    EXPECT_EQ(Aide(test.Donne_Genre()).source, cas.source);
    for (const eLangueAide langue : LANGUES)
    {
        SCOPED_TRACE(DossierLangueAide(langue));
        const std::string page = PageDe(SansConstantes(langue), cas.test);
        EXPECT_TRUE(Contient(page, PhraseSourceVerdict(cas.source, langue))) << page;
        // The fragment goes through HtmlAide so that quotes, accents and other converted
        // characters are compared in the form the page uses.
        EXPECT_TRUE(Contient(page, HtmlAide(langue == eLangueAide::Francais ? cas.fr : cas.en, langue)))
            << page;
    }
}

// One case per test id, run in both languages. The last case looks for different facts in each:
// the English fragment names the key and its section, the French one the rejection while the value
// is still 0.
INSTANTIATE_TEST_SUITE_P(
    Procedures, AidePageTest,
    ::testing::Values(
        CasPage{"NewRatioRgbIrOnlyShowsItsBand", 37, eSourceVerdict::ArretOperateur, "nothing judges it",
                "rien ne le juge"},
        CasPage{"FlaresJudgeTheGateAndTheMask", 49, eSourceVerdict::Limites, "anti-flare mask",
                "masque anti-reflets"},
        CasPage{"DxCodeComparesItsEightReads", 50, eSourceVerdict::Controles, "the eight codes are the same",
                "les huit codes sont identiques"},
        CasPage{"RgbIrCalibrationLimitsTheSlowScanOffset", 53, eSourceVerdict::Controles,
                "slow-scan offset lies within -20 .. 20", "décalage du balayage lent est entre -20 et 20"},
        CasPage{"ScratchLooksForNewScratches", 54, eSourceVerdict::Controles, "a scratch across the photo",
                "une rayure qui la traverse"},
        CasPage{"FilterStabilityHasNoProcedure", 274, eSourceVerdict::NonImplemente, "has no procedure",
                "n'a pas de procédure"},
        CasPage{"DevIsAcceptedAtOnce", 309, eSourceVerdict::ToujoursAccepte, "Accepted at once",
                "Accepté d'emblée"},
        CasPage{"IntensityCyclingRunsTheMotorUntilStopped", 303, eSourceVerdict::ArretOperateur,
                "Runs the film motor forward and backward endlessly",
                "moteur du film en avant et en arrière"},
        CasPage{"IntensityAllResRecordsTheMotorCurrent", 305, eSourceVerdict::Mesure, "motor current",
                "courant du moteur"},
        CasPage{"DebugCcdRgbDrawsWithoutAnalysis", 276, eSourceVerdict::ToujoursAccepte, "No analysis",
                "Aucune analyse"},
        CasPage{"BlackIrDrawsWithoutAnalysis", 278, eSourceVerdict::ToujoursAccepte, "No analysis",
                "Aucune analyse"},
        CasPage{"BlackDrawsWithoutAnalysis", 283, eSourceVerdict::ToujoursAccepte, "No analysis",
                "Aucune analyse"},
        CasPage{"FreeNeverFails", 286, eSourceVerdict::JamaisEchec, "blank status", "état vide"},
        CasPage{
            "EncoderFilesAreLookedForUnderTheDataRoot", 269, eSourceVerdict::Controles,
            "in the data root, the folder that holds Constantes, Parametres and Logs, and in every folder "
            "below it",
            "de la racine des données, le dossier qui contient Constantes, Parametres et Logs, et de chaque "
            "dossier en dessous"},
        CasPage{"AutofocusZeroSaysAnUnreadStatusCancelsItToo", 115, eSourceVerdict::Controles,
                "the scanner's carrier status cannot be read",
                "l'état du passe-vue ne peut être lu au scanner"},
        CasPage{"AutofocusTravelSaysAnUnreadStatusCancelsItToo", 116, eSourceVerdict::Controles,
                "the scanner's carrier status cannot be read",
                "l'état du passe-vue ne peut être lu au scanner"},
        CasPage{"CarriageZeroSaysAnUnreadStatusCancelsItToo", 117, eSourceVerdict::Controles,
                "the scanner's carrier status cannot be read",
                "l'état du passe-vue ne peut être lu au scanner"},
        CasPage{
            "PreSharpSaysWhereItsSharpMaxComesFrom", 35, eSourceVerdict::Controles,
            "EXPECTED_SHARPMAX of the section \"135_TARGET_EXPECTED_VALUES\"",
            "Tant qu'elle vaut 0, comme à une première exécution, le test est Rejeté avec « Null value for "
            "Sharp Max »"}),
    [](const ::testing::TestParamInfo<CasPage>& info) { return std::string(info.param.nom); });

// A limit whose keys the test's section does not set is the procedure's default, and the page says so
// instead of naming a section the constants do not have.
TEST_F(AideVerdictsTest, ALimitWhoseKeysAreNotSetReadsAsTheProceduresDefault)
{
    const CDiagnostic lampe(11, nullptr, nullptr, nullptr);
    const std::string section = lampe.Donne_NomSection();
    // The key is present but under another section, so a lookup that ignored sections would find
    // 11 and show it instead of the default.
    const std::string sansSection = dossier.write("other.cst", "[Other]\nMIN_CURVE_POINT0_MESURE=11\n");
    // The key is in lower case while the page is expected to name it in upper case with its value
    // 11.5, so the lookup has to ignore case. Its partner MIN_CURVE_POINT0_CONSIGNE is left out
    // deliberately.
    const std::string avecUneCle =
        dossier.write("lamp.cst", "[" + section + "]\nmin_curve_point0_mesure=11.5\n");

    const std::string parDefaut = PageDe(Pages(sansSection, eLangueAide::Anglais), 11);
    // The cell's opening tag is part of the fragment: the default's text also names the section,
    // but inside brackets further on, and must not be caught here.
    EXPECT_FALSE(Contient(parDefaut, "<td>[" + section + "] MIN_CURVE")) << parDefaut;
    EXPECT_TRUE(Contient(parDefaut, "<td>the procedure's default ([" + section +
                                        "] MIN_CURVE_POINT0_CONSIGNE, MIN_CURVE_POINT0_MESURE not set)</td>"))
        << parDefaut;
    // Takes another limit, the upper one of point 2, so the French check does not merely repeat
    // the English one.
    EXPECT_TRUE(Contient(PageDe(Pages(sansSection, eLangueAide::Francais), 11),
                         "la valeur par défaut de la procédure ([" + section +
                             "] MAX_CURVE_POINT2_CONSIGNE, "
                             "MAX_CURVE_POINT2_MESURE absente)"));

    // One key of the pair set: the value is read from the section.
    const std::string lue = PageDe(Pages(avecUneCle, eLangueAide::Anglais), 11);
    // The source cell still names both keys of the pair although the file sets one.
    EXPECT_TRUE(Contient(lue, "<td>11.5 V</td><td>[" + section +
                                  "] MIN_CURVE_POINT0_CONSIGNE, MIN_CURVE_POINT0_MESURE</td>"))
        << lue;
    // The choice is made per pair, not per section: the upper limit of the same point keeps its
    // default even though the section now exists.
    EXPECT_TRUE(Contient(lue, "MAX_CURVE_POINT0_CONSIGNE, MAX_CURVE_POINT0_MESURE not set)</td>")) << lue;
}

// The anti-flare gate's page gives the window its run judges against, from the THEORIC_SIZE the test's
// section sets (the run's CcdFlaresTest cases judge a gate of 1481 points against THEORIC_SIZE 2822), and
// the procedure's own size only when the section does not set it.
TEST_F(AideVerdictsTest, TheFlaresPageGivesTheWindowItsRunJudgesAgainst)
{
    const CDiagnostic flares(49, nullptr, nullptr, nullptr);
    const std::string section = flares.Donne_NomSection();
    const std::string avec = dossier.write("flares.cst", "[" + section + "]\nTHEORIC_SIZE=2822\n");
    const std::string page = PageDe(Pages(avec, eLangueAide::Anglais), 49);
    // 2822 / 2 is 1411, and 5 % more is 1481.55, shown without its decimals as 1481.
    EXPECT_TRUE(
        Contient(page, "<td>1481 (THEORIC_SIZE 2822 / 2 + 5 %)</td><td>[" + section + "] THEORIC_SIZE</td>"))
        << page;
    // 2724 is the default size, so finding it would mean that the page ignored the section's
    // value.
    EXPECT_FALSE(Contient(page, "2724")) << page;
    EXPECT_TRUE(Contient(page, "<td>the scan width (the scanner's CCD timings)</td>")) << page;

    const std::string parDefaut = PageDe(SansConstantes(eLangueAide::Francais), 49);
    // The same calculation from the default: 2724 / 2 is 1362, and 5 % more is 1430.1, shown as
    // 1430.
    EXPECT_TRUE(
        Contient(parDefaut, "<td>1430 (THEORIC_SIZE 2724 / 2 + 5 %)</td><td>la valeur par défaut de la "
                            "procédure ([" +
                                section + "] THEORIC_SIZE absente)</td>"))
        << parDefaut;
}

// A French page is French outside the system's own names: test names and titles, links, quoted texts
// («...») and the keys of the constants.
TEST_F(AideVerdictsTest, TheFrenchPagesKeepNoEnglishWordOutsideTheSystemsNames)
{
    // The alternatives drop titles, headings of level one, links, quoted texts, parenthesised
    // identifiers such as "(eAbc_Def)", and bracketed section names.
    const std::regex nomsSysteme("<title>[^<]*</title>|<h1>[^<]*</h1>|<a [^>]*>[^<]*</a>|«[^»]*»|"
                                 "\\(e[A-Z][a-z]+_[A-Za-z0-9_]+\\)|\\[[^\\]]*\\]");
    const std::regex balise("<[^>]*>");
    // Compared as entire words and with their case, so the French "Limites" does not match
    // "Limit". Words spelled alike in both languages would raise false failures if added, where
    // the French pages use them.
    const std::set<std::string> anglais = {
        "Purpose",  "Instructions", "Sub",      "Verdict",   "Limit", "Limits",    "Measure",
        "Measures", "Constants",    "Read",     "from",      "the",   "and",       "of",
        "when",     "with",         "Accepted", "Rejected",  "Ideal", "procedure", "topic",
        "Recorded", "value",        "values",   "Reference", "No",    "not",       "set"};
    for (const auto& [fichier, html] : SansConstantes(eLangueAide::Francais))
    {
        SCOPED_TRACE(fichier);
        std::string texte = html;
        // The constants table lists the file's keys and values as they are.
        if (const std::size_t constantes = texte.find("<h2>Constantes</h2>"); constantes != std::string::npos)
            texte.erase(constantes);
        // The innermost replacement runs first because it needs the tags to recognise titles and
        // links; the remaining tags go next, then the entities. Each is replaced by a space so
        // that the words on either side do not merge into one.
        texte =
            std::regex_replace(std::regex_replace(std::regex_replace(texte, nomsSysteme, " "), balise, " "),
                               std::regex("&nbsp;"), " ");
        for (const std::string& mot : Mots(texte))
            EXPECT_EQ(anglais.count(mot), 0u) << mot << " in\n" << texte;
    }
}

} // namespace aideverdicts
