/*
 * Builds the diagnostic's help as HTML pages, in English or French, and writes them to disk. For
 * each catalogue row a CDiagnostic is made with null pointers, just to be asked for its name,
 * version, instructions and limits, and PageTest turns these and the constant tables below into
 * one page; topic pages then list links to the test pages. PagesAideDiagnostic keeps the whole set
 * in memory, EcritPagesAide writes it to one folder and leaves a mark there, and
 * RafraichitPagesAide rewrites the set when that mark no longer fits the constants file. Page
 * names and links must come from the same functions, or the links break. Write failures come back
 * as false with a text in erreur.
 */
#include "diag/PagesAide.h"

#include "diag/Diagnostic.h"
#include "diag/LimitesAide.h"
#include "diag/TablesDiagnostic.h"

#include "shell/FileException.h"
#include "shell/Md5.h"

#include "toolbase/FonctionsChaines.h"
#include "toolbase/NomFichierPortable.h"

#include "platform/profile.h"

#include <array>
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

// What each procedure kind is for, as the operator needs to know it before running it.
struct SBut
{
    // First and last kind of the range, both included; they are equal when the row serves a single
    // kind.
    int premier;
    int dernier;
    // Plain text, not markup: PageTest escapes it, so a tag written here would show up as text.
    const char* en;
    const char* fr;
};
// The ranges follow each other from 1 to 110 without a gap or an overlap, and a new kind has to
// keep that up. The array size must equal the number of rows: a larger one would add rows of {0,
// 0, null, null}, which kind 0 would match, giving a null text.
constexpr std::array<SBut, 62> BUTS = {{
    {1, 2, "Runs its sub-tests one after the other, in the order listed below.",
     "Enchaîne ses sous-tests l'un après l'autre, dans l'ordre de la liste ci-dessous."},
    {3, 3, "Sets the scanner's model, which decides the carriers, resolutions and tests it offers.",
     "Fixe le modèle du scanner, qui décide des passe-vues, des résolutions et des tests qu'il offre."},
    {4, 4,
     "Downloads the firmware file into the module and checks that the module answers with its new version.",
     "Charge le fichier du micrologiciel dans le module et vérifie que le module répond avec sa nouvelle "
     "version."},
    {5, 5, "Reads the firmware versions of the scanner's modules and compares them with the expected ones.",
     "Lit les versions des micrologiciels des modules du scanner et les compare aux versions attendues."},
    {6, 6, "Measures the power supply's 5 V, 8 V, 17 V and 24 V outputs.",
     "Mesure les sorties 5 V, 8 V, 17 V et 24 V de l'alimentation."},
    {7, 7,
     "Checks the electric safety of the scanner from the values entered in its identity: ground continuity "
     "and "
     "electric rigidity.",
     "Vérifie la sécurité électrique du scanner d'après les valeurs saisies dans son identité : continuité "
     "de la "
     "terre et rigidité diélectrique."},
    {8, 8, "Checks the SCSI address switch of the scanner.",
     "Vérifie le commutateur d'adresse SCSI du scanner."},
    {9, 9, "Lights the front LEDs in turn; the operator checks that each one lights.",
     "Allume tour à tour les voyants de la face avant ; l'opérateur vérifie que chacun s'allume."},
    {10, 10,
     "Drives the lamp from 0 V to 20 V and measures the voltage it reaches at each set-point against its "
     "pattern.",
     "Commande la lampe de 0 V à 20 V et compare à son gabarit la tension qu'elle atteint à chaque "
     "consigne."},
    {11, 11,
     "Measures the light through the four positions of the filter disk and recognises the filter from their "
     "ratios.",
     "Mesure la lumière à travers les quatre positions du disque de filtres et reconnaît le filtre d'après "
     "leurs "
     "rapports."},
    {12, 12,
     "Measures the infrared CCD line again and again while the operator adjusts the POC support to the best "
     "average.",
     "Mesure la ligne CCD en infrarouge, encore et encore, pendant que l'opérateur règle le support POC sur "
     "la "
     "meilleure moyenne."},
    {13, 17,
     "Measures the CCD line in the given colour: level, evenness from top to bottom, noise, dust and waves.",
     "Mesure la ligne CCD dans la couleur donnée : niveau, régularité de haut en bas, bruit, poussières et "
     "ondulations."},
    {18, 19,
     "Checks the red CCD channel's log values of a simulated calibration, unless the CCD RED test has "
     "passed.",
     "Vérifie les valeurs log du canal rouge du CCD sur une calibration simulée, sauf si le test CCD RED est "
     "passé."},
    {20, 20, "Measures the CCD line in infrared: level, evenness, noise, dust and waves.",
     "Mesure la ligne CCD en infrarouge : niveau, régularité, bruit, poussières et ondulations."},
    {21, 21, "Measures and sets the black offsets of the CCD's channels.",
     "Mesure et règle les décalages du noir des canaux du CCD."},
    {22, 22, "Checks that the carrier's motor turns in the direction it is driven.",
     "Vérifie que le moteur du passe-vue tourne dans le sens commandé."},
    {23, 24, "Measures the motor's current in both directions against its ideal range.",
     "Mesure le courant du moteur dans les deux sens et le compare à sa plage idéale."},
    {25, 25, "Lights the carrier's LEDs under command; the operator checks them.",
     "Allume sur commande les diodes du passe-vue ; l'opérateur les vérifie."},
    {26, 26, "Calibrates the carrier's film detection LED and its threshold.",
     "Calibre la diode de détection du film du passe-vue et son seuil."},
    {27, 27, "Drives the film forward and back and measures the encoder's pulses and their regularity.",
     "Fait avancer et reculer le film et mesure les impulsions du codeur et leur régularité."},
    {28, 28, "Measures the film transport's play between the two directions.",
     "Mesure le jeu de l'entraînement du film entre les deux sens."},
    {29, 29, "Checks the carrier's jam sensor.", "Vérifie le capteur de bourrage du passe-vue."},
    {30, 30, "Scans the sharpness target and finds the lens position of best sharpness.",
     "Numérise la mire de netteté et cherche la position de l'objectif donnant la meilleure netteté."},
    {31, 31, "Prescans in infrared; the operator looks at the picture.",
     "Fait une prénumérisation en infrarouge ; l'opérateur regarde l'image."},
    {32, 33, "Measures the magnification ratio between the colour and the infrared images.",
     "Mesure le rapport de grandissement entre l'image couleur et l'image infrarouge."},
    {34, 37, "Measures the sharpness across the picture (top, middle, bottom) and the lens coefficient.",
     "Mesure la netteté sur la hauteur de l'image (haut, milieu, bas) et le coefficient de l'objectif."},
    {38, 41, "Focuses the lens on the target and records the lens positions.",
     "Met l'objectif au point sur la mire et enregistre les positions de l'objectif."},
    {42, 42, "Calculates the camera spacer that brings the lens to its range.",
     "Calcule la cale de caméra qui ramène l'objectif dans sa plage."},
    {43, 43, "Scans in infrared; the operator looks at the picture.",
     "Numérise en infrarouge ; l'opérateur regarde l'image."},
    {44, 44, "Measures the vertical offset of the film window on the CCD line.",
     "Mesure le décalage vertical de la fenêtre du film sur la ligne CCD."},
    {45, 45, "Measures the position of the DX barcode reader against the film.",
     "Mesure la position du lecteur de code-barres DX par rapport au film."},
    {46, 46, "Scans a frame for flares; the operator judges them.",
     "Numérise une vue pour y chercher des reflets ; l'opérateur les juge."},
    {47, 47, "Reads the DX barcode of the film; the operator compares it with the film.",
     "Lit le code-barres DX du film ; l'opérateur le compare au film."},
    {48, 48, "Measures the horizontal offsets of frames along the film.",
     "Mesure les décalages horizontaux des vues le long du film."},
    {49, 49, "Calibrates the encoder signal's peak and wave thresholds.",
     "Calibre les seuils de pic et d'ondulation du signal du codeur."},
    {50, 50, "Measures the offsets between the colour and the infrared images along and across the film.",
     "Mesure les décalages entre l'image couleur et l'image infrarouge, le long du film et en travers."},
    {51, 51, "Scans the scratched film and checks that defect removal removes the scratches.",
     "Numérise le film rayé et vérifie que la correction des défauts efface les rayures."},
    {52, 52, "Scans the dusty film with and without defect removal; the operator judges the removal.",
     "Numérise le film poussiéreux avec et sans correction des défauts ; l'opérateur juge la correction."},
    {53, 53, "Runs scans again and again for an endurance test; the operator judges the result.",
     "Enchaîne les numérisations pour un test d'endurance ; l'opérateur juge le résultat."},
    {54, 55, "Checks the APS cartridge mechanics: the gear motor's current and the cartridge door.",
     "Vérifie la mécanique de la cartouche APS : le courant du motoréducteur et la porte de la cartouche."},
    {56, 57,
     "Measures the APS offsets between the LED and the CCD, and between the perforation and the frame.",
     "Mesure les décalages APS entre la diode et le CCD, et entre la perforation et la vue."},
    {58, 60, "Reads the APS film's magnetic track, barcode or print format.",
     "Lit la piste magnétique, le code-barres ou le format d'impression du film APS."},
    {61, 65,
     "Checks the slide carriage: the autofocus encoder, its zero, the carriage switch and the motor's "
     "inertia.",
     "Vérifie le chariot des diapositives : le codeur de l'autofocus, son zéro, le contact du chariot et "
     "l'inertie du moteur."},
    {66, 66, "Saves the diagnostic results and the scanner's files.",
     "Sauvegarde les résultats du diagnostic et les fichiers du scanner."},
    {67, 67, "Measures the prescan's over-exposure compensation in red, green and blue.",
     "Mesure la compensation de surexposition de la prénumérisation en rouge, vert et bleu."},
    {68, 69, "Scans the reference film and measures its densities and colours.",
     "Numérise le film de référence et mesure ses densités et ses couleurs."},
    {70, 70, "A test without a procedure: the operator judges it.",
     "Un test sans procédure : l'opérateur le juge."},
    {71, 71, "Shows scanned pictures for the operator to look at.",
     "Montre des images numérisées que l'opérateur regarde."},
    {72, 72, "Checks the carrier's belt and its motor start.",
     "Vérifie la courroie du passe-vue et le démarrage de son moteur."},
    {73, 74, "Measures the carrier's LED threshold, once or by polling.",
     "Mesure le seuil de la diode du passe-vue, une fois ou par scrutation."},
    {75, 75, "Calibrates the encoder signal's analysis.", "Calibre l'analyse du signal du codeur."},
    {76, 78, "Dumps the scanner's film level, intensity or datagram records for analysis.",
     "Relève pour analyse les enregistrements de niveau du film, d'intensité ou de datagrammes du scanner."},
    {79, 80, "Checks the filter wheel's stability and tunes its positions.",
     "Vérifie la stabilité de la roue à filtres et ajuste ses positions."},
    {81, 87,
     "Measures the CCD line in the given channel with the lamp in infrared (Black IR) or in the dark "
     "(Black).",
     "Mesure la ligne CCD dans le canal donné, la lampe en infrarouge (Black IR) ou dans le noir (Black)."},
    {88, 91,
     "Measures the CCD line in the given channel without setting the lamp up; its criteria are logged and "
     "never "
     "fail.",
     "Mesure la ligne CCD dans le canal donné sans préparer la lampe ; ses critères sont notés au journal et "
     "n'échouent jamais."},
    {92, 92, "Scans without stopping between frames.", "Numérise sans s'arrêter entre les vues."},
    {93, 94, "Checks the slide autofocus and its position.",
     "Vérifie l'autofocus des diapositives et sa position."},
    {95, 96, "Measures the mean density of the film zone, or the white edge of the frame.",
     "Mesure la densité moyenne de la zone du film, ou le bord blanc de la vue."},
    {97, 97, "A test without a procedure: the operator judges it.",
     "Un test sans procédure : l'opérateur le juge."},
    {98, 102, "Measures the black edges around the scanned frame.",
     "Mesure les bords noirs autour de la vue numérisée."},
    {103, 105, "Cycles the filter disk or the lamp intensity for a development or endurance run.",
     "Fait tourner le disque de filtres ou varier l'intensité de la lampe pour un essai de mise au point ou "
     "d'endurance."},
    {106, 110, "Measures the light intensity at every resolution of the carrier, or the CCD's noise.",
     "Mesure l'intensité de la lumière à chaque résolution du passe-vue, ou le bruit du CCD."},
}};

// Finds the purpose text by a linear search through the ranges. Kind 15, for example, passes the
// rows up to {11, 11} and {12, 12} and stops at {13, 17}, the CCD line in a given colour.
const char* But(int genre, eLangueAide langue)
{
    for (const SBut& but : BUTS)
        if (genre >= but.premier && genre <= but.dernier)
            return langue == eLangueAide::Francais ? but.fr : but.en;
    // A kind outside the table gets the same words as kinds 70 and 97, so the caller never
    // receives null.
    return langue == eLangueAide::Francais ? "Un test sans procédure : l'opérateur le juge."
                                           : "A test without a procedure: the operator judges it.";
}

// The topics of the technician's filter: the file name of each one's page, and its title.
struct STheme
{
    // Base name without ".htm", the same in both languages. PageTest links to it and
    // PagesAideDiagnostic creates the page, each adding the extension itself.
    const char* fichier;
    const char* en;
    const char* fr;
};
// The position in this array is the catalogue's nTheme, so the order must not change. The
// catalogue has a sixth topic, 5, which has no row here; see Theme.
constexpr std::array<STheme, 5> THEMES = {{{"Scanner", "Scanner", "Scanner"},
                                           {"135", "135", "135"},
                                           {"APS", "APS", "APS"},
                                           {"120", "120", "120"},
                                           {"Slide", "Slide", "Diapositive"}}};

// The remainder folds topic 5 (Save) onto 0, so those tests belong to the Scanner page. It also
// keeps other values within the array. PagesAideDiagnostic repeats the same calculation to sort
// the tests, and the two must agree, or a test would link to a topic page that does not list it.
const STheme& Theme(int theme)
{
    return THEMES[static_cast<std::size_t>(theme) % THEMES.size()];
}

// The texts of a page in one language.
struct STextes
{
    // ANGLAIS and FRANCAIS fill these members by position. Nearly all are const char*, so two
    // swapped texts would still compile: add or move a member in all three places at once.
    const char* theme;
    const char* procedure;
    const char* titreBut;
    const char* titreSousTests;
    const char* titreConsignes;
    // The three verdict texts are finished HTML and go into the page unescaped, so a special
    // character in them must already be written as an entity.
    const char* verdictBatch;
    const char* verdictManuel;
    const char* verdictMesures;
    const char* mesures;
    const char* titreLimites;
    // Also finished HTML: the header row of the limits table, whose three columns must match the
    // cells that Limites writes.
    const char* colonnesLimites;
    // Shown in the third column when a limit names no key of the constants file.
    const char* valeurProcedure;
    const char* titreConstantes;
    // A format with a single %s for the test's section name; sansLimites and titreTheme work the
    // same way, the latter with the topic's title.
    const char* sectionConstantes;
    const char* sansLimites;
    const char* titreTheme;
    // Indexed by the start condition, 0 to 6, in the order of the catalogue's nCondition.
    std::array<const char*, 7> conditions;
    const char* aucunFilm;
    const char* filmQuelconque;
    // Formats that receive the medium's name, already wrapped in French quotation marks by
    // Consignes.
    const char* film;
    const char* diapositive;
};

// The values must stay in the member order of STextes. Each format keeps the single %s its caller
// supplies an argument for.
constexpr STextes ANGLAIS = {
    "topic",
    "procedure",
    "Purpose",
    "Sub-tests",
    "Instructions",
    "<p><b>Accepted</b> when every sub-test is Accepted (or not needed on this scanner). <b>Rejected</b> as "
    "soon "
    "as a sub-test is Rejected.</p>\n",
    "<p>The operator gives the verdict: <b>Accept</b> when the result is as described above, <b>Reject</b> "
    "otherwise.</p>\n",
    "<p><b>Accepted</b> when every measure lies within its limits below. <b>Rejected</b> when a measure lies "
    "outside them, or when the scanner or the medium does not allow the test to end.</p>\n",
    "Measures: ",
    "Limits",
    "<tr><th>Measure</th><th>Limit</th><th>Read from</th></tr>\n",
    "the procedure",
    "Constants",
    "The test's section [%s] of the constants file:",
    "No limits of its own: the test judges with its procedure's checks. Its section [%s] of the constants "
    "file "
    "holds nothing.",
    "%s tests",
    {"No Condition", "No Film Carrier", "Any Film Carrier", "Film Carrier 135", "Film Carrier APS",
     "Film Carrier 120", "Slide Carrier"},
    "No film",
    "Any film",
    "%s film",
    "%s slide",
};

// Same order and same %s as ANGLAIS. The pages declare UTF-8, so these accented literals have to
// be compiled as UTF-8 bytes.
constexpr STextes FRANCAIS = {
    "thème",
    "procédure",
    "But",
    "Sous-tests",
    "Consignes",
    "<p><b>Accepté</b> quand chaque sous-test est Accepté (ou inutile sur ce scanner). <b>Rejeté</b> dès "
    "qu'un "
    "sous-test est Rejeté.</p>\n",
    "<p>L'opérateur donne le verdict : <b>Accept</b> quand le résultat est celui décrit ci-dessus, "
    "<b>Reject</b> "
    "sinon.</p>\n",
    "<p><b>Accepté</b> quand chaque mesure est dans ses limites ci-dessous. <b>Rejeté</b> quand une mesure "
    "en "
    "sort, ou quand le scanner ou le support ne permet pas au test d'aller au bout.</p>\n",
    "Mesures : ",
    "Limites",
    "<tr><th>Mesure</th><th>Limite</th><th>Lue dans</th></tr>\n",
    "la procédure",
    "Constantes",
    "La section [%s] du test dans le fichier des constantes :",
    "Pas de limites propres : le test juge par les contrôles de sa procédure. Sa section [%s] du fichier des "
    "constantes est vide.",
    "Tests %s",
    {"Aucune condition", "Sans passe-vue", "N'importe quel passe-vue", "Passe-vue 135", "Passe-vue APS",
     "Passe-vue 120", "Passe-vue diapositive"},
    "Aucun film",
    "N'importe quel film",
    "Film %s",
    "Diapositive %s",
};

// Any value other than Francais selects English, the same default as in the other language choices
// here.
const STextes& Textes(eLangueAide langue)
{
    return langue == eLangueAide::Francais ? FRANCAIS : ANGLAIS;
}

// Makes plain text fit for HTML content and for a double-quoted attribute. Each input character is
// looked at once, so the "&" of an entity just added is not escaped again: "a<b & c" gives "a&lt;b
// &amp; c". The bytes of accented UTF-8 letters match none of the cases and pass through
// unchanged.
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
        // Needed because Lien puts its file name between double quotes; a bare quote would end the
        // href early.
        case '"':
            sortie += "&quot;";
            break;
        // HTML folds a newline into a space; the break keeps the numbered lines of the
        // instructions apart.
        case '\n':
            sortie += "<br>\n";
            break;
        default:
            sortie += c;
        }
    return sortie;
}

// Opens the document and leaves body and html open: each caller appends the closing tags after its
// own content. The title is passed as plain text and escaped here, both for the head and for the
// h1.
std::string Entete(const std::string& titre, eLangueAide langue)
{
    return std::string("<!DOCTYPE html>\n<html lang=\"") + (langue == eLangueAide::Francais ? "fr" : "en") +
           "\"><head><meta charset=\"utf-8\"><title>" + Echappe(titre) + "</title></head>\n<body>\n<h1>" +
           Echappe(titre) + "</h1>\n";
}

// Used both to name a test's page and to link to it. Building either name another way would break
// the links between pages.
std::string FichierDe(const std::string& nom)
{
    return NomFichierPortable(nom) + ".htm";
}

// The link is relative, so it works as long as all pages of one language lie in the same folder.
// Both arguments are plain text; passing already escaped text would escape it twice.
std::string Lien(const std::string& fichier, const std::string& texte)
{
    return "<a href=\"" + Echappe(fichier) + "\">" + Echappe(texte) + "</a>";
}

// What the operator sets up before the run: the start condition and the medium, as the test's own
// instructions say them.
std::string Consignes(const CDiagnostic& test, eLangueAide langue)
{
    // English needs no composing, since the test's own instructions are used as they are. The rest
    // of the method builds the French counterpart from the condition and the medium.
    if (langue == eLangueAide::Anglais)
        return test.Donne_Instructions();
    const STextes& t = Textes(langue);
    const int condition = test.Donne_Condition();
    std::string consignes = "1) ";
    // A condition outside 0..6 leaves the first line as a bare "1) " instead of reading past the
    // array.
    if (condition >= 0 && condition < static_cast<int>(t.conditions.size()))
        consignes += t.conditions[static_cast<std::size_t>(condition)];
    const std::string& media = test.Donne_Media().Donne_Nom();
    consignes += "\n2) ";
    // "No" and "Any" are medium names with a wording of their own, compared exactly. Any other
    // name M is put in quotes: "Diapositive « M »" under the slide carrier condition, "Film « M »"
    // under the others. The temporary string behind c_str() lives until the whole statement ends,
    // so the pointer stays valid during the formatting.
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

// Gives the limits part of a page from two sources: the limits LimitesAide finds for the test,
// then the raw keys of the test's section in the constants file. Each source gets its own table,
// and one sentence replaces both when neither has anything.
std::string Limites(const CDiagnostic& test, const std::string& fichierConstantes, eLangueAide langue)
{
    const STextes& t = Textes(langue);
    const std::vector<SLimiteAide> limites = LimitesAide(test, fichierConstantes);
    const platform::ProfilePairs cles = platform::profile_section(fichierConstantes, test.Donne_NomSection());
    std::string html;
    if (!limites.empty())
    {
        html += std::string("<h2>") + t.titreLimites + "</h2>\n<table border=\"1\" cellpadding=\"3\">\n" +
                t.colonnesLimites;
        // The third column tells the reader where to change a limit: "[section] keys" when it is
        // read from the constants file, otherwise the words for the procedure.
        for (const SLimiteAide& limite : limites)
            html += "<tr><td>" + Echappe(langue == eLangueAide::Francais ? limite.fr : limite.en) +
                    "</td><td>" + Echappe(limite.valeur) + "</td><td>" +
                    Echappe(limite.cles.empty() ? std::string(t.valeurProcedure)
                                                : "[" + test.Donne_NomSection() + "] " + limite.cles) +
                    "</td></tr>\n";
        html += "</table>\n";
    }
    if (!cles.empty())
    {
        // The section name is inserted first and the finished sentence escaped afterwards, so
        // special characters in the name are covered too.
        html += std::string("<h2>") + t.titreConstantes + "</h2>\n<p>" +
                Echappe(FormateTexte(t.sectionConstantes, test.Donne_NomSection().c_str())) +
                "</p>\n<table border=\"1\" cellpadding=\"3\">\n";
        for (const auto& [cle, valeur] : cles)
            html += "<tr><td>" + Echappe(cle) + "</td><td>" + Echappe(valeur) + "</td></tr>\n";
        html += "</table>\n";
    }
    // Both must be empty: a test that has limits but no keys shows only the first table, without
    // this sentence.
    if (limites.empty() && cles.empty())
        html += "<p>" + Echappe(FormateTexte(t.sansLimites, test.Donne_NomSection().c_str())) + "</p>\n";
    return html;
}

// Assembles a test's whole page, from heading to closing tags. The test must have been built from
// the id in ligne, because its name and version come from one and its kind, topic and sub-tests
// from the other.
std::string PageTest(const CDiagnostic& test, const SLigneCatalogue& ligne,
                     const std::string& fichierConstantes, eLangueAide langue)
{
    const STextes& t = Textes(langue);
    const SGenreProcedure* genre = GenreProcedure(ligne.nGenre);
    // A kind without a row counts as manual, so its page says that the operator gives the verdict.
    // The null pointer is tested again before the measures line below.
    const int manuel = genre ? genre->nManuel : 1;
    const STheme& theme = Theme(ligne.nTheme);
    std::string html = Entete(test.Donne_Nom(), langue);
    // The identity line shows the catalogue's szNom beside the heading's full name. The link goes
    // to the page of the topic as folded by Theme, so a test with nTheme 5 points to Scanner.htm.
    html += "<p>Test " + std::to_string(ligne.nId) + " (" + Echappe(ligne.szNom) + "), " + t.theme + " " +
            Lien(std::string(theme.fichier) + ".htm", langue == eLangueAide::Francais ? theme.fr : theme.en) +
            ", " + t.procedure + " " + std::to_string(ligne.nGenre) + " version " +
            Echappe(test.Donne_Version().Donne_Texte()) + ".</p>\n";
    html += std::string("<h2>") + t.titreBut + "</h2>\n<p>" + Echappe(But(ligne.nGenre, langue)) + "</p>\n";
    // A batch shows its sub-tests where other tests show their instructions; the ordered list
    // numbers them in run order.
    if (const SLigneBatch* batch = BatchDuTest(ligne.nId))
    {
        html += std::string("<h2>") + t.titreSousTests + "</h2>\n<ol>\n";
        for (const int sousTest : batch->vSousTests)
        {
            // Built only to obtain the sub-test's name. It is created as PagesAideDiagnostic
            // creates it for the sub-test's own page, so the link and the file name agree.
            const CDiagnostic sous(sousTest, nullptr, nullptr, nullptr);
            html += "<li>" + Lien(FichierDe(sous.Donne_Nom()), sous.Donne_Nom()) + "</li>\n";
        }
        html += "</ol>\n";
    }
    else
        html += std::string("<h2>") + t.titreConsignes + "</h2>\n<p>" + Echappe(Consignes(test, langue)) +
                "</p>\n";
    // The heading is the same word in both languages, hence not in STextes.
    html += "<h2>Verdict</h2>\n";
    // The batch test comes first: a batch is judged by its sub-tests, whatever its kind says about
    // manual. The chosen text is markup and is therefore not escaped.
    html += test.IsBatch() ? t.verdictBatch : manuel ? t.verdictManuel : t.verdictMesures;
    // "No Measures" is the header of kinds that measure nothing, so the line is left out for them.
    // The null check must come before strcmp.
    if (genre && std::strcmp(genre->szEntete, "No Measures") != 0)
        html += std::string("<p>") + t.mesures + Echappe(genre->szEntete) + "</p>\n";
    // Limits belong to the sub-tests, each on its own page, so a batch page ends after its
    // verdict.
    if (!test.IsBatch())
        html += Limites(test, fichierConstantes, langue);
    return html + "</body></html>\n";
}

// A mark of the constants the pages were written from: the file's digest, or "none" when it cannot be read.
constexpr const char* FICHIER_MARQUE = "constants.mark";

// An unreadable file is not an error here. Pages written without it carry "none", which keeps
// matching until the file can be read; its digest then differs and the pages are rewritten.
std::string MarqueConstantes(const std::string& fichierConstantes)
{
    try
    {
        return CMd5().DigestFichier(fichierConstantes);
    }
    catch (const CFileException&)
    {
        return "none";
    }
}

// Replaces the file's content. Binary mode writes the bytes as they are, without turning newlines
// into the platform's line ends.
bool EcritFichier(const std::filesystem::path& chemin, const std::string& texte, std::string& erreur)
{
    std::ofstream sortie(chemin, std::ios::binary | std::ios::trunc);
    sortie << texte;
    // Closing flushes the buffer, so a full disk may show only at this point; the stream must be
    // tested after it. A file that could not be opened is caught by the same test, as the stream
    // is already in a failed state.
    sortie.close();
    if (!sortie)
    {
        erreur = chemin.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace
} // namespace aide

// The languages need separate folders: the topic pages have the same file names in both, so a
// shared folder would let one language overwrite the other.
const char* DossierLangueAide(eLangueAide langue)
{
    return langue == eLangueAide::Francais ? "Fr" : "En";
}

// Returns the pages of one language: the tests in catalogue order, a batch sometimes twice, then
// one page per topic. Nothing is written to disk here.
std::vector<SPageAide> PagesAideDiagnostic(const std::string& fichierConstantes, eLangueAide langue)
{
    std::vector<SPageAide> pages;
    // The list items of each topic, gathered while the tests are walked, because the topic pages
    // can be finished only after the last test.
    std::map<std::size_t, std::string> parTheme;
    for (const SLigneCatalogue& ligne : Catalogue())
    {
        const CDiagnostic test(ligne.nId, nullptr, nullptr, nullptr);
        const std::string html = aide::PageTest(test, ligne, fichierConstantes, langue);
        // The 7 below is the length of "[Batch ", including its space: a batch named "A [Batch B]"
        // gets a second page for "A [B]" with the same content. Its heading still shows the full
        // name.
        pages.push_back({aide::FichierDe(test.Donne_Nom()), html});
        // A login without "Batch" in its titles asks for the batch's page under that name.
        if (const std::size_t marque = test.Donne_Nom().find("[Batch ");
            test.IsBatch() && marque != std::string::npos)
            pages.push_back({aide::FichierDe(std::string(test.Donne_Nom()).replace(marque, 7, "[")), html});
        // Only the test's own name is listed, so the second page of a batch does not appear in the
        // topic's list. The remainder must stay the same as in Theme.
        parTheme[static_cast<std::size_t>(ligne.nTheme) % aide::THEMES.size()] +=
            "<li>" + aide::Lien(aide::FichierDe(test.Donne_Nom()), test.Donne_Nom()) + "</li>\n";
    }
    const aide::STextes& t = aide::Textes(langue);
    // Goes through THEMES and not through the map, so a topic without tests still gets its page,
    // with an empty list.
    for (std::size_t theme = 0; theme < aide::THEMES.size(); ++theme)
    {
        const std::string titre = FormateTexte(
            t.titreTheme, langue == eLangueAide::Francais ? aide::THEMES[theme].fr : aide::THEMES[theme].en);
        // This name must match the link that PageTest writes, so it is built from fichier and not
        // through FichierDe.
        pages.push_back(
            {std::string(aide::THEMES[theme].fichier) + ".htm",
             aide::Entete(titre, langue) + "<ul>\n" + parTheme[theme] + "</ul>\n</body></html>\n"});
    }
    return pages;
}

// Writes the full set for one language, whatever the mark says. The order is what makes the mark
// reliable: create the folder, remove the old mark, write the pages, write the new mark. Pages of
// the same name are replaced, and other files in the folder are left alone.
bool EcritPagesAide(const std::string& dossier, const std::string& fichierConstantes, eLangueAide langue,
                    std::string& erreur)
{
    // With an error code these filesystem calls report a failure through it instead of throwing. A
    // folder that already exists is no error.
    std::error_code code;
    std::filesystem::create_directories(dossier, code);
    if (code)
    {
        erreur = dossier + ": " + code.message();
        return false;
    }
    // The mark goes last: pages cut short by a failure are written again at the next look.
    std::filesystem::remove(std::filesystem::path(dossier) / aide::FICHIER_MARQUE, code);
    // All pages are built before the first one is written. The first failed write ends the run
    // with erreur already filled in.
    for (const SPageAide& page : PagesAideDiagnostic(fichierConstantes, langue))
        if (!aide::EcritFichier(std::filesystem::path(dossier) / page.fichier, page.html, erreur))
            return false;
    // The added newline is dropped again by getline in RafraichitPagesAide, so the comparison
    // there sees the mark alone.
    return aide::EcritFichier(std::filesystem::path(dossier) / aide::FICHIER_MARQUE,
                              aide::MarqueConstantes(fichierConstantes) + "\n", erreur);
}

// Rewrites both languages without looking at the marks. English goes first; if it fails, French is
// not attempted, and if French fails, the English pages stay complete and marked.
bool EcritPagesAideLangues(const std::string& dossierAide, const std::string& fichierConstantes,
                           std::string& erreur)
{
    for (const eLangueAide langue : {eLangueAide::Anglais, eLangueAide::Francais})
        if (!EcritPagesAide((std::filesystem::path(dossierAide) / DossierLangueAide(langue)).string(),
                            fichierConstantes, langue, erreur))
            return false;
    return true;
}

// Returns true without writing when the pages still fit the constants. The mark covers the
// constants file only: a change to the texts or the catalogue does not alter it, and then
// EcritPagesAide has to be called directly. The folder must be that of the given language, as the
// mark does not record one.
bool RafraichitPagesAide(const std::string& dossier, const std::string& fichierConstantes, eLangueAide langue,
                         std::string& erreur)
{
    std::ifstream entree(std::filesystem::path(dossier) / aide::FICHIER_MARQUE, std::ios::binary);
    std::string marque;
    std::getline(entree, marque);
    // The stream is tested after the read, so a missing or empty mark file counts as out of date
    // and leads to a full rewrite.
    if (entree && marque == aide::MarqueConstantes(fichierConstantes))
        return true;
    return EcritPagesAide(dossier, fichierConstantes, langue, erreur);
}
