/*
 * Produces the help pages of the diagnostic tests as HTML, in English or French, and keeps them on
 * disk in step with the constants file. PagesAideDiagnostic walks the catalogue and has PageTest
 * assemble each page from the verdict paragraph, the limits and the texts of the chosen language;
 * it then adds one index page per topic. EcritPagesAide writes the result to a folder and ends
 * with a mark holding the digest of the constants file. RafraichitPagesAide compares that mark
 * with the current digest and writes the pages again when they differ.
 */
#include "diag/PagesAide.h"

#include "diag/AideProcedures.h"
#include "diag/Diagnostic.h"
#include "diag/LimitesAide.h"
#include "diag/ResultatsProcedures.h"
#include "diag/TablesDiagnostic.h"

#include "shell/FileException.h"
#include "shell/Md5.h"

#include "toolbase/FonctionsChaines.h"
#include "toolbase/NomFichierPortable.h"

#include "platform/profile.h"
#include "platform/system_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

namespace aide
{
namespace
{

// The topics of the technician's filter: the file name of each one's page, and its title.
struct STheme
{
    // The stem is the same in both languages, so links need no translation; the languages are kept
    // apart by folder.
    const char* fichier;
    const char* en;
    const char* fr;
};
// The position is the topic number of the catalogue, so reordering these rows would move tests to
// another topic.
constexpr std::array<STheme, 5> THEMES = {{{"Scanner", "Scanner", "Scanner"},
                                           {"135", "135", "135"},
                                           {"APS", "APS", "APS"},
                                           {"120", "120", "120"},
                                           {"Slide", "Slide", "Diapositive"}}};

// The remainder keeps the index inside the table whatever the number: 7 gives entry 2, APS, and -1
// gives entry 0 after the cast. PagesAideDiagnostic groups its links with the same formula, so a
// page's topic link leads to the list that holds the page.
const STheme& Theme(int theme)
{
    return THEMES[static_cast<std::size_t>(theme) % THEMES.size()];
}

// The texts of a page in one language.
struct STextes
{
    // Both languages fill this structure by position, so a field added or moved here must be added
    // or moved in the two tables as well. The verdict sentences carry their own bold tags and
    // enter the page unescaped.
    const char* theme;
    const char* procedure;
    const char* titreBut;
    const char* titreSousTests;
    const char* titreConsignes;
    const char* titreVerdict;
    // A batch's verdict by its stop mode: at a Rejected sub-test, at an Accepted one, never.
    std::array<const char*, 3> verdictBatch;
    // Added after the batch's verdict when its catalogue row has a non-zero nReprise.
    const char* repriseBatch;
    // The first sentence of the verdict, by where the verdict comes from (eSourceVerdict's order).
    std::array<const char*, 9> sources;
    // Shown when the test's manual flag is set and the procedure gives the verdict itself.
    const char* surcharge;
    const char* mesures;
    const char* titreLimites;
    const char* titreReference;
    const char* introReference;
    const char* colonnesLimites;
    const char* colonnesReference;
    const char* valeurProcedure;
    // Takes the section, then the keys. A translation must keep the two places in that order,
    // because the arguments are passed by position.
    const char* defautProcedure;
    const char* titreConstantes;
    const char* sectionConstantes;
    const char* sansLimites;
    const char* titreTheme;
    // Indexed by the test's start condition, 0 to 6.
    std::array<const char*, 7> conditions;
    const char* aucunFilm;
    const char* filmQuelconque;
    const char* film;
    const char* diapositive;
};

// The first source sentence is empty on purpose of position: it holds the place of the
// enumeration's first value, and removing it would shift the others by one.
constexpr STextes ANGLAIS = {
    "topic",
    "procedure",
    "Purpose",
    "Sub-tests",
    "Instructions",
    "Verdict",
    {"<b>Accepted</b> when every sub-test is Accepted (or not needed on this scanner). <b>Rejected</b> as "
     "soon as a sub-test is Rejected: the batch stops there.",
     "The sub-tests are alternatives: <b>Accepted</b> as soon as one is Accepted, which marks the others "
     "Accepted too. <b>Rejected</b> (\"FAIL\") when none is.",
     "Every sub-test runs, whatever the others gave, and the batch then ends <b>Accepted</b> (\"OK\"): "
     "each sub-test's own state tells its outcome."},
    "Sub-tests already Accepted are not run again.",
    {"",
     "<b>Accepted</b> when every measure lies within its limits below. <b>Rejected</b> when a measure lies "
     "outside them.",
     "The procedure judges by its own checks.",
     "No limit: the test records its measures without judging them. <b>Accepted</b> once they are made; "
     "<b>Rejected</b> only when they cannot be made.",
     "No judgement: the test ends <b>Accepted</b> whenever it runs to its end.",
     "Analysed, but its criteria never fail: the test ends <b>Accepted</b> whenever it runs to its end.",
     "The operator gives the verdict: at its end the test waits, its state shown \"Ask?\", for the page's "
     "Accept or Reject.",
     "No verdict of its own: the procedure runs until the operator stops it with the page's Abort, which "
     "leaves the test <b>Rejected</b>.",
     "This kind has no procedure: the run ends the test <b>Rejected</b> with \"FAIL : Not Yet "
     "implemented\"."},
    "Once the test has ended, the operator may still change its verdict with the page's Accept and Reject.",
    "Its measures in the diagnostic file: ",
    "Limits",
    "Reference values",
    "Shown as a guide for reading the measure; nothing judges the test against them.",
    "<tr><th>Measure</th><th>Limit</th><th>Read from</th></tr>\n",
    "<tr><th>Measure</th><th>Value</th><th>Read from</th></tr>\n",
    "the procedure",
    "the procedure's default ([%s] %s not set)",
    "Constants",
    "The test's section [%s] of the constants file:",
    "Its section [%s] of the constants file holds no key.",
    "%s tests",
    {"No Condition", "No Film Carrier", "Any Film Carrier", "Film Carrier 135", "Film Carrier APS",
     "Film Carrier 120", "Slide Carrier"},
    "No film",
    "Any film",
    "%s film",
    "%s slide",
};

// Buttons, states and result texts stay in English inside the French sentences, quoted as the
// operator sees them. Ordinary spaces are typed around quotes, colons and semicolons; Typographie
// makes them non-breaking later.
constexpr STextes FRANCAIS = {
    "thème",
    "procédure",
    "But",
    "Sous-tests",
    "Consignes",
    "Jugement",
    {"<b>Accepté</b> quand chaque sous-test est Accepté (ou inutile sur ce scanner). <b>Rejeté</b> dès "
     "qu'un sous-test est Rejeté : l'enchaînement s'arrête là.",
     "Les sous-tests sont des variantes : <b>Accepté</b> dès que l'un est Accepté, ce qui marque aussi les "
     "autres Acceptés. <b>Rejeté</b> (« FAIL ») quand aucun ne l'est.",
     "Chaque sous-test est exécuté, quoi qu'aient donné les autres, puis l'enchaînement finit "
     "<b>Accepté</b> (« OK ») : l'état de chaque sous-test dit son résultat."},
    "Les sous-tests déjà Acceptés ne sont pas exécutés de nouveau.",
    {"",
     "<b>Accepté</b> quand chaque mesure est dans ses limites ci-dessous. <b>Rejeté</b> quand une mesure en "
     "sort.",
     "La procédure juge par ses propres contrôles.",
     "Aucune limite : le test note ses mesures sans les juger. <b>Accepté</b> une fois qu'elles sont "
     "faites ; <b>Rejeté</b> seulement quand elles ne peuvent l'être.",
     "Aucun jugement : le test finit <b>Accepté</b> dès qu'il va au bout.",
     "Analysé, mais ses critères n'échouent jamais : le test finit <b>Accepté</b> dès qu'il va au bout.",
     "L'opérateur donne le jugement : à sa fin, le test attend, son état affiché « Ask? », les boutons "
     "« Accept » ou « Reject » de la page.",
     "Pas de jugement propre : la procédure dure jusqu'à ce que l'opérateur l'arrête avec le bouton "
     "« Abort » de la page, ce qui laisse le test <b>Rejeté</b>.",
     "Ce genre n'a pas de procédure : l'exécution finit le test <b>Rejeté</b> avec « FAIL : Not Yet "
     "implemented »."},
    "Une fois le test fini, l'opérateur peut encore changer son jugement avec les boutons « Accept » et "
    "« Reject » de la page.",
    "Ses mesures dans le fichier du diagnostic : ",
    "Limites",
    "Valeurs de référence",
    "Montrées pour guider la lecture de la mesure ; rien ne juge le test par rapport à elles.",
    "<tr><th>Mesure</th><th>Limite</th><th>Lue dans</th></tr>\n",
    "<tr><th>Mesure</th><th>Valeur</th><th>Lue dans</th></tr>\n",
    "la procédure",
    "la valeur par défaut de la procédure ([%s] %s absente)",
    "Constantes",
    "La section [%s] du test dans le fichier des constantes :",
    "Sa section [%s] du fichier des constantes ne contient aucune clé.",
    "Tests %s",
    {"Aucune condition", "Sans passe-vue", "N'importe quel passe-vue", "Passe-vue 135", "Passe-vue APS",
     "Passe-vue 120", "Passe-vue diapositive"},
    "Aucun film",
    "N'importe quel film",
    "Film %s",
    "Diapositive %s",
};

// The run's endings a page explains in a clause of its own, in the order the page gives them: the text
// (a format of ResultatsCommuns) and when it comes.
struct SFinCommune
{
    // ParagrapheVerdict looks for this text by exact equality among those of ResultatsTest, so it
    // has to be built from the same formats with the same words filled in.
    std::string texte;
    const char* en;
    const char* fr;
};
const std::vector<SFinCommune>& FinsCommunes()
{
    using namespace resultats;
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<SFinCommune> fins = {
        {SCANNER_PERDU, "when the scanner does not answer a command",
         "quand le scanner ne répond pas à une commande"},
        {FormateTexte(ACQUISITION_PAS_PRETE, "Prescan"), "when the scanner will not start the prescan",
         "quand le scanner refuse de lancer la prénumérisation"},
        {FormateTexte(ACQUISITION_PAS_PRETE, "Scan"), "when it will not start the scan",
         "quand il refuse de lancer la numérisation"},
        {ERREUR_SCANNER,
         "(the scanner's error text) when the scanner reports an error during the acquisition",
         "(le texte de l'erreur du scanner) quand le scanner signale une erreur pendant l'acquisition"},
        {std::string(DEVANT_FAIL_ESPACE) + PHOTOS_TROUVEES,
         "when the prescan finds fewer photos than the test needs",
         "quand la prénumérisation trouve moins de photos qu'il n'en faut au test"},
        {TAMPON_VIDE, "when a photo of the scan did not arrive",
         "quand une photo de la numérisation n'est pas arrivée"},
    };
    return fins;
}

// The run's endings that leave no result text, and when they come; the question a start condition asks
// stands for the %s.
struct SFinSansTexte
{
    // Compared with the endings that FinsExecutionTest gives for the test.
    eFinExecution fin;
    const char* en;
    const char* fr;
};
// The first text has a place for the question of the start condition, the second has none.
// ParagrapheVerdict passes the question in both cases.
constexpr std::array<SFinSansTexte, 2> FINS_SANS_TEXTE = {{
    {eFinExecution::ConditionAnnulee, "without a result text when the operator answers Cancel to \"%s\"",
     "sans texte de résultat quand l'opérateur répond « Cancel » à « %s »"},
    {eFinExecution::MediaAnnule,
     "without a result text when the operator cancels the medium dialog (\"Insert Media\")",
     "sans texte de résultat quand l'opérateur annule le dialogue du support (« Insert Media »)"},
}};

// A value other than French falls back to English, here as in Texte and DossierLangueAide.
const STextes& Textes(eLangueAide langue)
{
    return langue == eLangueAide::Francais ? FRANCAIS : ANGLAIS;
}

const char* Texte(const STexteAide& texte, eLangueAide langue)
{
    return langue == eLangueAide::Francais ? texte.fr : texte.en;
}

// Works in a single pass, so the ampersands it adds are not escaped again. Apply it once to raw
// text: a second call would make the entities themselves visible. Double quotes are covered but
// apostrophes are not, so attributes built with it must use double quotes. Line breaks become
// visible breaks, which Consignes relies on.
std::string Echappe(const std::string& texte)
{
    std::string sortie;
    for (const char c : texte)
        switch (c)
        {
        case '&':
            sortie += "&amp;";
            break;
        case '<':
            sortie += "&lt;";
            break;
        case '>':
            sortie += "&gt;";
            break;
        case '"':
            sortie += "&quot;";
            break;
        case '\n':
            sortie += "<br>\n";
            break;
        default:
            sortie += c;
        }
    return sortie;
}

// French sets a non-breaking space inside its quotes and before its colons and semicolons: a line
// never starts with one of them.
std::string Typographie(std::string html, eLangueAide langue)
{
    // Has to run after Echappe, which would otherwise escape the ampersand of the entities
    // inserted here.
    if (langue != eLangueAide::Francais)
        return html;
    // No replacement contains the text it was found by, so searching again from the same place
    // moves on and the loop ends. For the same reason a second call changes nothing, which lets
    // finished fragments be put into a page that goes through here again.
    for (const auto& [avant, apres] :
         {std::pair{"« ", "«&nbsp;"}, {" »", "&nbsp;»"}, {" :", "&nbsp;:"}, {" ;", "&nbsp;;"}})
        for (std::size_t i = html.find(avant); i != std::string::npos; i = html.find(avant, i))
            html.replace(i, std::strlen(avant), apres);
    return html;
}

// Leaves the body open: the caller adds the content and the closing tags. The title comes in raw
// and is escaped in both places.
std::string Entete(const std::string& titre, eLangueAide langue)
{
    return std::string("<!DOCTYPE html>\n<html lang=\"") + (langue == eLangueAide::Francais ? "fr" : "en") +
           "\"><head><meta charset=\"utf-8\"><title>" + Echappe(titre) + "</title></head>\n<body>\n<h1>" +
           Echappe(titre) + "</h1>\n";
}

// Pages and the links to them both take their file name from here, so a change of naming keeps
// them together.
std::string FichierDe(const std::string& nom)
{
    return NomFichierPortable(nom) + ".htm";
}

// Expects raw text for both arguments; passing escaped text would escape it twice.
std::string Lien(const std::string& fichier, const std::string& texte)
{
    return "<a href=\"" + Echappe(fichier) + "\">" + Echappe(texte) + "</a>";
}

// What the operator sets up before the run: the start condition and the medium, as the test's own
// instructions say them.
std::string Consignes(const CDiagnostic& test, eLangueAide langue)
{
    // English uses the instructions stored with the test, while French is composed below from the
    // condition and the medium in the same two steps.
    if (langue == eLangueAide::Anglais)
        return test.Donne_Instructions();
    const STextes& t = Textes(langue);
    const int condition = test.Donne_Condition();
    std::string consignes = "1) ";
    // A condition outside the table leaves step 1 blank instead of reading past its end.
    if (condition >= 0 && condition < static_cast<int>(t.conditions.size()))
        consignes += t.conditions[static_cast<std::size_t>(condition)];
    // The names "No" and "Any" are matched exactly, case included. Another name is quoted as it
    // stands: 135 gives "Film « 135 »", or the slide wording when the condition is the slide
    // carrier.
    const std::string& media = test.Donne_Media().Donne_Nom();
    consignes += "\n2) ";
    if (media == "No")
        consignes += t.aucunFilm;
    else if (media == "Any")
        consignes += t.filmQuelconque;
    else
        consignes +=
            FormateTexte(condition == CDiagnostic::CONDITION_PASSE_VUE_DIAPO ? t.diapositive : t.film,
                         ("« " + media + " »").c_str());
    return consignes;
}

// Whether the section sets one of the keys of a limit ("KEY1, KEY2"); INI keys ignore case.
bool SectionFixe(const platform::ProfilePairs& cles, const std::string& liste)
{
    const auto egales = [](const std::string& a, const std::string& b)
    {
        // Sizes are compared first because std::equal, given just the start of the second range,
        // would read past a shorter one.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                                  [](char x, char y) {
                                                      // The casts matter: std::tolower is undefined for a
                                                      // negative char, which accented bytes can be.
                                                      return std::tolower(static_cast<unsigned char>(x)) ==
                                                             std::tolower(static_cast<unsigned char>(y));
                                                  });
    };
    std::size_t debut = 0;
    while (debut < liste.size())
    {
        // The last key has no separator after it, so the end is clamped to the size. With
        // "RATIO_MIN, RATIO_MAX" the first key spans 0 to 9, the next starts at 11 and ends at 20,
        // and the start then becomes 22, which ends the loop.
        const std::size_t fin = std::min(liste.find(", ", debut), liste.size());
        const std::string cle = liste.substr(debut, fin - debut);
        for (const auto& [nom, valeur] : cles)
            if (egales(nom, cle))
                return true;
        debut = fin + 2;
    }
    return false;
}

// Where a limit's value comes from: the procedure, the test's section, or the procedure's default
// when the section does not set its keys.
std::string LueDans(const SLimiteAide& limite, const std::string& section, const platform::ProfilePairs& cles,
                    const STextes& t)
{
    // An empty key list is how LimitesAide marks a value that the constants file cannot change.
    if (limite.cles.empty())
        return t.valeurProcedure;
    // One key found is enough to name the section, and the full list of keys is shown with it.
    if (SectionFixe(cles, limite.cles))
        return "[" + section + "] " + limite.cles;
    return FormateTexte(t.defautProcedure, section.c_str(), limite.cles.c_str());
}

// The limits the run reads, under a heading that says whether the verdict comes from them, and the keys
// of the test's section.
std::string Limites(const CDiagnostic& test, eSourceVerdict source, const std::string& fichierConstantes,
                    eLangueAide langue)
{
    const STextes& t = Textes(langue);
    const bool francais = langue == eLangueAide::Francais;
    const std::vector<SLimiteAide> limites = LimitesAide(test, fichierConstantes);
    const std::string& section = test.Donne_NomSection();
    // These are the raw pairs of the section, used both to tell set keys from defaults and to
    // print the constants table.
    const platform::ProfilePairs cles = platform::profile_section(fichierConstantes, section);
    std::string html;
    if (!limites.empty())
    {
        // The same rows appear as limits when the verdict rests on them, and otherwise as
        // reference values with a sentence saying that nothing is judged by them.
        const bool juge = source == eSourceVerdict::Limites;
        if (juge)
            html += std::string("<h2>") + t.titreLimites + "</h2>\n";
        else
            html += std::string("<h2>") + t.titreReference + "</h2>\n<p>" + t.introReference + "</p>\n";
        html += std::string("<table border=\"1\" cellpadding=\"3\">\n") +
                (juge ? t.colonnesLimites : t.colonnesReference);
        // The French value is used when the row has one; most values are numbers and signs that
        // serve both languages, so an empty one falls back to the common text.
        for (const SLimiteAide& limite : limites)
            html += "<tr><td>" + Echappe(francais ? limite.fr : limite.en) + "</td><td>" +
                    Echappe(francais && !limite.valeurFr.empty() ? limite.valeurFr : limite.valeur) +
                    "</td><td>" + Echappe(LueDans(limite, section, cles, t)) + "</td></tr>\n";
        html += "</table>\n";
    }
    // Lists the section's pairs as they are, including keys that no limit row mentions.
    if (!cles.empty())
    {
        html += std::string("<h2>") + t.titreConstantes + "</h2>\n<p>" +
                Echappe(FormateTexte(t.sectionConstantes, section.c_str())) +
                "</p>\n<table border=\"1\" cellpadding=\"3\">\n";
        for (const auto& [cle, valeur] : cles)
            html += "<tr><td>" + Echappe(cle) + "</td><td>" + Echappe(valeur) + "</td></tr>\n";
        html += "</table>\n";
    }
    // With rows but an empty section the page keeps its table and names the defaults; this
    // sentence is for a test that has neither.
    if (limites.empty() && cles.empty())
        html += "<p>" + Echappe(FormateTexte(t.sansLimites, section.c_str())) + "</p>\n";
    return html;
}

// The names of the measures a kind records, from its measure header: the first token names the vector.
std::string NomsMesures(const char* entete, eLangueAide langue)
{
    std::string noms;
    // The header must not be null, since a string is built straight from it.
    const std::string texte = entete;
    // Starting at the first semicolon skips the vector's name. A header without one gives an empty
    // list, and PageTest then leaves out the sentence on measures.
    std::size_t debut = texte.find(';');
    while (debut != std::string::npos)
    {
        const std::size_t fin = texte.find(';', debut + 1);
        // With "V;Red;Blue" the semicolons are at 1 and 5, so the first name is the 3 characters
        // from 2, "Red". For "Blue" no further semicolon is found, and the name runs to the end of
        // the text.
        const std::string nom = texte.substr(debut + 1, fin == std::string::npos ? fin : fin - debut - 1);
        // Empty names are dropped, so a closing semicolon adds nothing to the list.
        if (!nom.empty())
            noms += (noms.empty() ? "" : ", ") + (langue == eLangueAide::Francais ? "« " + nom + " »" : nom);
        debut = fin;
    }
    return noms;
}

std::string PageTest(const CDiagnostic& test, const SLigneCatalogue& ligne,
                     const std::string& fichierConstantes, eLangueAide langue)
{
    const STextes& t = Textes(langue);
    // This pointer and the next may be null for a kind without an entry. The page is still made:
    // the purpose stays empty, and the measures or the limits are left out.
    const SGenreProcedure* genre = GenreProcedure(ligne.nGenre);
    const SAideProcedure* aide = AideProcedure(ligne.nGenre);
    const STheme& theme = Theme(ligne.nTheme);
    std::string html = Entete(test.Donne_Nom(), langue);
    html += "<p>Test " + std::to_string(ligne.nId) + " (" + Echappe(ligne.szNom) + "), " + t.theme + " " +
            Lien(std::string(theme.fichier) + ".htm", langue == eLangueAide::Francais ? theme.fr : theme.en) +
            ", " + t.procedure + " " + std::to_string(ligne.nGenre) + " version " +
            Echappe(test.Donne_Version().Donne_Texte()) + ".</p>\n";
    html += std::string("<h2>") + t.titreBut + "</h2>\n<p>" + Echappe(aide ? Texte(aide->but, langue) : "") +
            "</p>\n";
    // A test with a batch row lists links to its sub-tests in run order; another test gets the
    // operator's instructions instead.
    if (const SLigneBatch* batch = BatchDuTest(ligne.nId))
    {
        html += std::string("<h2>") + t.titreSousTests + "</h2>\n<ol>\n";
        for (const int sousTest : batch->vSousTests)
        {
            // Built from the identifier just to obtain the sub-test's name, from which the link's
            // target and text are both made.
            const CDiagnostic sous(sousTest, nullptr, nullptr, nullptr);
            html += "<li>" + Lien(FichierDe(sous.Donne_Nom()), sous.Donne_Nom()) + "</li>\n";
        }
        html += "</ol>\n";
    }
    else
        html += std::string("<h2>") + t.titreConsignes + "</h2>\n<p>" + Echappe(Consignes(test, langue)) +
                "</p>\n";
    // The paragraph comes back as finished HTML and must not go through Echappe.
    html += std::string("<h2>") + t.titreVerdict + "</h2>\n" + ::ParagrapheVerdict(test, langue);
    if (genre)
        if (const std::string noms = NomsMesures(genre->szEntete, langue); !noms.empty())
            html += std::string("<p>") + t.mesures + Echappe(noms) + ".</p>\n";
    // A batch has no limits of its own; they are on the pages of its sub-tests.
    if (!test.IsBatch() && aide)
        html += Limites(test, aide->source, fichierConstantes, langue);
    // Covers the whole page, including the verdict paragraph that has already been through
    // Typographie.
    return Typographie(html + "</body></html>\n", langue);
}

// A mark of the constants the pages were written from: the file's digest, or "none" when it cannot be read.
constexpr const char* FICHIER_MARQUE = "constants.mark";

std::string MarqueConstantes(const std::string& fichierConstantes)
{
    try
    {
        // An unreadable file is reported by an exception, turned below into an ordinary mark.
        // Pages written without the constants thus count as current until the file can be read.
        return CMd5().DigestFichier(fichierConstantes);
    }
    catch (const CFileException&)
    {
        return "none";
    }
}

bool EcritFichier(const std::filesystem::path& chemin, const std::string& texte, std::string& erreur)
{
    // Binary mode keeps line ends as they are written, without the translation some platforms
    // make.
    std::ofstream sortie(chemin, std::ios::binary | std::ios::trunc);
    sortie << texte;
    // Closing before the test flushes what is still buffered, so a disk that fills up at the last
    // moment is noticed. The single test below then covers opening, writing and closing.
    sortie.close();
    if (!sortie)
    {
        erreur = chemin.string() + ": " + platform::system_text(errno);
        return false;
    }
    return true;
}

} // namespace
} // namespace aide

// Names the folder of a language under the help folder; changing it leaves the pages already
// written under the former name.
const char* DossierLangueAide(eLangueAide langue)
{
    return langue == eLangueAide::Francais ? "Fr" : "En";
}

// The source serves directly as an index, so a value added to the enumeration needs a sentence in
// both languages. The result is HTML with bold tags, not plain text.
std::string PhraseSourceVerdict(eSourceVerdict source, eLangueAide langue)
{
    return aide::Typographie(aide::Textes(langue).sources[static_cast<std::size_t>(source)], langue);
}

std::string PhraseVerdictModifiable(eLangueAide langue)
{
    return aide::Typographie(aide::Textes(langue).surcharge, langue);
}

// Turns a printf-style format into a text fit for quoting, with an ellipsis wherever a value would
// stand: "%d photos" becomes "… photos". A format without a percent sign comes back unchanged.
std::string CitationResultat(const std::string& format)
{
    std::string citation;
    for (std::size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] != '%')
        {
            citation += format[i];
            continue;
        }
        // A doubled percent sign stands for one printed sign, and the extra step skips its second
        // half.
        if (i + 1 < format.size() && format[i + 1] == '%')
        {
            citation += '%';
            ++i;
            continue;
        }
        // Flags, width, precision and length up to the conversion's letter.
        std::size_t fin = i + 1;
        // For "Got %-5d" the sign is at 4 and the scan passes "-" and "5" to stop on "d" at 7. A
        // sign at the very end stops at the size and still gives an ellipsis.
        while (fin < format.size() && std::strchr("-+ #0123456789.*hlLqjzt", format[fin]))
            ++fin;
        citation += "…";
        // Leaves the index on the conversion letter, which the loop's own increment then skips.
        i = fin;
    }
    return citation;
}

// Returns finished HTML, so callers insert it as it is. A batch is described by its stop mode, a
// kind without a sheet by the "not implemented" sentence, and another test by its source, its own
// details and the endings the run can give it.
std::string ParagrapheVerdict(const CDiagnostic& test, eLangueAide langue)
{
    const aide::STextes& t = aide::Textes(langue);
    if (test.IsBatch())
    {
        const SLigneBatch* batch = BatchDuTest(test.Donne_Id());
        // The clamp keeps the index within the three sentences: a mode of 5 is read as 2. A batch
        // without a row is described with mode 0.
        const int mode = batch ? std::clamp(batch->nModeArret, 0, 2) : 0;
        return aide::Typographie(
            std::string("<p>") + t.verdictBatch[static_cast<std::size_t>(mode)] +
                (batch && batch->nReprise ? std::string(" ") + t.repriseBatch : std::string()) + "</p>\n",
            langue);
    }
    const SAideProcedure* fiche = AideProcedure(test.Donne_Genre());
    if (!fiche)
        return aide::Typographie(std::string("<p>") +
                                     PhraseSourceVerdict(eSourceVerdict::NonImplemente, langue) + "</p>\n",
                                 langue);
    // The source sentence already holds tags and goes in directly, while the sheet's detail below
    // is plain text and is escaped.
    std::string html = std::string("<p>") + PhraseSourceVerdict(fiche->source, langue) + "</p>\n";
    if (const std::string detail = aide::Texte(fiche->verdict, langue); !detail.empty())
        html += "<p>" + aide::Echappe(detail) + "</p>\n";
    // The run's own endings that the test may meet, each with when it comes.
    const std::vector<std::string> textes = ResultatsTest(test);
    // Gathers the clauses as raw text from the two loops below; they are escaped together once the
    // sentence is complete. Escaping inside the loops would double it.
    std::string fins;
    // Walks the table of explained endings, not the test's own list, so the clauses keep the
    // table's order and a result text without an explanation is passed over.
    for (const aide::SFinCommune& fin : aide::FinsCommunes())
        if (std::find(textes.begin(), textes.end(), fin.texte) != textes.end())
        {
            const std::string cite = CitationResultat(fin.texte);
            fins += (fins.empty()                      ? ""
                     : langue == eLangueAide::Francais ? " ; "
                                                       : "; ") +
                    (langue == eLangueAide::Francais ? "avec « " + cite + " » " + fin.fr
                                                     : "with \"" + cite + "\" " + fin.en);
        }
    const std::vector<eFinExecution> finsExecution = FinsExecutionTest(test);
    // Continues the same sentence, so the separator still depends on whether a clause is already
    // there.
    for (const aide::SFinSansTexte& fin : aide::FINS_SANS_TEXTE)
        if (std::find(finsExecution.begin(), finsExecution.end(), fin.fin) != finsExecution.end())
        {
            // A condition that asks nothing gives a null pointer, replaced by an empty text before
            // formatting.
            const char* question = QuestionConditionDepart(test.Donne_Condition());
            fins += (fins.empty()                      ? ""
                     : langue == eLangueAide::Francais ? " ; "
                                                       : "; ") +
                    FormateTexte(langue == eLangueAide::Francais ? fin.fr : fin.en, question ? question : "");
        }
    if (!fins.empty())
        html += std::string(langue == eLangueAide::Francais ? "<p>Il finit aussi <b>Rejeté</b> "
                                                            : "<p>It also ends <b>Rejected</b> ") +
                aide::Echappe(fins) + ".</p>\n";
    // The kind's manual flag leaves Accept and Reject on once the procedure has judged.
    const bool jugeParLui = fiche->source != eSourceVerdict::Operateur &&
                            fiche->source != eSourceVerdict::NonImplemente &&
                            fiche->source != eSourceVerdict::SousTests;
    if (test.Donne_Manuel() != 0 && jugeParLui)
        html += std::string("<p>") + t.surcharge + "</p>\n";
    return aide::Typographie(html, langue);
}

// Works in memory and writes nothing; the order is that of the catalogue, followed by the topic
// pages.
std::vector<SPageAide> PagesAideDiagnostic(const std::string& fichierConstantes, eLangueAide langue)
{
    std::vector<SPageAide> pages;
    // List items are gathered by topic during the walk below, because the topic pages can be
    // finished only after the last test.
    std::map<std::size_t, std::string> parTheme;
    for (const SLigneCatalogue& ligne : Catalogue())
    {
        const CDiagnostic test(ligne.nId, nullptr, nullptr, nullptr);
        const std::string html = aide::PageTest(test, ligne, fichierConstantes, langue);
        pages.push_back({aide::FichierDe(test.Donne_Nom()), html});
        // A login without "Batch" in its titles asks for the batch's page under that name.
        if (const std::size_t marque = test.Donne_Nom().find("[Batch ");
            test.IsBatch() && marque != std::string::npos)
            pages.push_back({aide::FichierDe(std::string(test.Donne_Nom()).replace(marque, 7, "[")), html});
        parTheme[static_cast<std::size_t>(ligne.nTheme) % aide::THEMES.size()] +=
            "<li>" + aide::Lien(aide::FichierDe(test.Donne_Nom()), test.Donne_Nom()) + "</li>\n";
    }
    const aide::STextes& t = aide::Textes(langue);
    // A topic without tests still gets its page, with an empty list, so links to it have a target.
    for (std::size_t theme = 0; theme < aide::THEMES.size(); ++theme)
    {
        const std::string titre = FormateTexte(
            t.titreTheme, langue == eLangueAide::Francais ? aide::THEMES[theme].fr : aide::THEMES[theme].en);
        pages.push_back(
            {std::string(aide::THEMES[theme].fichier) + ".htm",
             aide::Entete(titre, langue) + "<ul>\n" + parTheme[theme] + "</ul>\n</body></html>\n"});
    }
    return pages;
}

bool EcritPagesAide(const std::string& dossier, const std::string& fichierConstantes, eLangueAide langue,
                    std::string& erreur)
{
    std::error_code code;
    // A folder that already exists is not an error here, so the same call serves the first writing
    // and later ones.
    std::filesystem::create_directories(dossier, code);
    if (code)
    {
        erreur = dossier + ": " + code.message();
        return false;
    }
    // The mark goes last: pages cut short by a failure are written again at the next look.
    std::filesystem::remove(std::filesystem::path(dossier) / aide::FICHIER_MARQUE, code);
    // The pages are built completely before the first is written. Existing files are replaced, but
    // the page of a test no longer in the catalogue stays in the folder. The first failure stops
    // the writing, with its reason in erreur and no mark left behind.
    for (const SPageAide& page : PagesAideDiagnostic(fichierConstantes, langue))
        if (!aide::EcritFichier(std::filesystem::path(dossier) / page.fichier, page.html, erreur))
            return false;
    // The line end is for RafraichitPagesAide, which reads the mark back as a line.
    return aide::EcritFichier(std::filesystem::path(dossier) / aide::FICHIER_MARQUE,
                              aide::MarqueConstantes(fichierConstantes) + "\n", erreur);
}

// English is written first, and a failure there returns before French is tried; erreur then tells
// which path failed.
bool EcritPagesAideLangues(const std::string& dossierAide, const std::string& fichierConstantes,
                           std::string& erreur)
{
    for (const eLangueAide langue : {eLangueAide::Anglais, eLangueAide::Francais})
        if (!EcritPagesAide((std::filesystem::path(dossierAide) / DossierLangueAide(langue)).string(),
                            fichierConstantes, langue, erreur))
            return false;
    return true;
}

// Returns true both when the pages are current and when they have just been written. Only the
// constants file is compared, so a page deleted by hand does not trigger a new writing while the
// mark still matches.
bool RafraichitPagesAide(const std::string& dossier, const std::string& fichierConstantes, eLangueAide langue,
                         std::string& erreur)
{
    std::ifstream entree(std::filesystem::path(dossier) / aide::FICHIER_MARQUE, std::ios::binary);
    std::string marque;
    std::getline(entree, marque);
    // The stream test covers a missing or empty mark, where the read fails and the pages are
    // written again. The mark was removed before the last writing began, so a match means that
    // writing reached its end.
    if (entree && marque == aide::MarqueConstantes(fichierConstantes))
        return true;
    return EcritPagesAide(dossier, fichierConstantes, langue, erreur);
}
