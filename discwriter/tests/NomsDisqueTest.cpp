/*
 * Burns folders with difficult names onto a pseudo-disc and reads the disc back through its Rock
 * Ridge and Joliet trees. Each parameterized case is a list of sessions burnt one after the other
 * on the same image; after each one the whole disc is compared with everything burnt so far, by
 * content and, where the reader or the tree can hold it, by name. A last test adds a session to a
 * disc that xorriso wrote with Joliet names only. The helpers build the file names and decide
 * which names can be compared whole.
 */
#include "GraveurPseudoDisque.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// One session: a folder burnt under its own name, with its files (paths inside it).
struct Session
{
    std::string dossier;
    std::vector<std::string> fichiers;
};

struct CasNoms
{
    // Becomes the suffix of the test's name, where GoogleTest accepts only ASCII letters, digits
    // and underscores.
    const char* nom;
    std::vector<Session> sessions;
};

// Numbers are padded to two digits, as in "Photo 01.jpg" and "Photo 24.jpg". The prefix may
// contain folders, which puts the files deeper in the session.
std::vector<std::string> Photos(const std::string& prefixe, int nombre)
{
    std::vector<std::string> noms;
    for (int i = 1; i <= nombre; ++i)
        noms.push_back(prefixe + (i < 10 ? "0" : "") + std::to_string(i) + ".jpg");
    return noms;
}

std::vector<std::string> Concatene(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The number of UTF-16 units of a UTF-8 name: what Joliet counts.
std::size_t UnitesJoliet(const std::string& nom)
{
    std::size_t unites = 0;
    // Continuation bytes (10xxxxxx) are skipped, so each character counts once at its lead byte; a
    // lead byte from 0xF0 starts a four-byte character, which takes a surrogate pair. "é" stored
    // as C3 A9 is two bytes but one unit.
    for (unsigned char c : nom)
        if ((c & 0xC0) != 0x80)
            unites += c >= 0xF0 ? 2 : 1;
    return unites;
}

// True when every name of the path is no longer than the limit, counted by the function.
bool NomsAuPlus(const std::string& chemin, std::size_t limite, std::size_t (*longueur)(const std::string&))
{
    // The path must begin with a slash, since debut stands on the slash before each name. For
    // "/Long/a.jpg" it goes 0, 5, 11, and the names measured are "Long" and "a.jpg".
    std::size_t debut = 0;
    while (debut < chemin.size())
    {
        std::size_t fin = chemin.find('/', debut + 1);
        if (fin == std::string::npos)
            fin = chemin.size();
        if (longueur(chemin.substr(debut + 1, fin - debut - 1)) > limite)
            return false;
        debut = fin;
    }
    return true;
}

bool NomsJolietEntiers(const std::string& chemin)
{
    return NomsAuPlus(chemin, 103, UnitesJoliet);
}

// libcdio reads a Rock Ridge name whole only when it fits in its directory record, up to about 110 bytes:
// a longer one goes on in a continuation area it does not follow (xorriso checks those).
bool LisibleEntierParLibcdio(const std::string& chemin)
{
    return NomsAuPlus(chemin, 110, [](const std::string& nom) { return nom.size(); });
}

// Long and accented, yet under both limits used above, so this folder does not exempt its files
// from either name check.
const std::string kLongDossier =
    "Numérisation été 2024 – Pellicule 135 n°7 (tirages de Zoé & Noël Bénédicte)";
// Two nested folders; the final slash lets a file name be appended directly.
const std::string kSousDossier =
    "Tirages de Zoé & Noël Bénédicte – été 2024 (pellicule 135 n°7)/Agrandissements très soignés pour "
    "l'album de famille (format 13x18)/";
// Beyond Joliet's 103 characters; 110 is within what the Rock Ridge reader reads whole, 180 is not.
const std::string kNom180 = std::string(176, 'n') + ".jpg";
// 103 letters and a 7-character ending make 110. The two names differ only after character 103, so
// cutting both at Joliet's limit would give the same name twice; the duplicates check catches
// that.
const std::string kNom110a = std::string(103, 'p') + "_a.jpeg";
const std::string kNom110b = std::string(103, 'p') + "_b.jpeg";

class NomsDisqueTest : public GraveurPseudoDisqueTest, public ::testing::WithParamInterface<CasNoms>
{
};

TEST_P(NomsDisqueTest, EveryFileOfEverySessionIsOnTheDiscOnceWithItsWholeNameAndBytes)
{
    // Kept across the sessions and keyed by path on the disc, so each pass also proves that
    // earlier sessions are still readable.
    std::map<std::string, std::string> attendus;
    unsigned graine = 1;
    int numero = 0;
    for (const Session& session : GetParam().sessions)
    {
        ++numero;
        // The numbered parent keeps the sessions' sources apart; the folder that is burnt still
        // bears the session's own name.
        const std::string source = dossier.folder("source" + std::to_string(numero) + "/" + session.dossier);
        for (const std::string& fichier : session.fichiers)
        {
            // The seed and size change with every file (1097, then 1194, and so on), because the
            // checks below identify a file by its bytes and need distinct contents.
            const std::string octets = Motif(1000 + 97 * graine, graine);
            ++graine;
            dossier.write("source" + std::to_string(numero) + "/" + session.dossier + "/" + fichier, octets);
            attendus["/" + session.dossier + "/" + fichier] = octets;
        }
        const Gravure gravure = Grave({source});
        // Stops here on failure, since the next session would be added to a disc lacking this one.
        ASSERT_TRUE(gravure.succes) << "session " << numero << ": " << gravure.messageErreur;
        EXPECT_FALSE(gravure.erreur);

        // A POSIX reader: the Rock Ridge names, whole, with the files of every session so far.
        const burntest::DiscImage disque = burntest::read_disc_image(image);
        ASSERT_TRUE(disque.read) << "session " << numero;
        EXPECT_TRUE(disque.rockRidge);
        EXPECT_TRUE(disque.duplicates.empty());
        EXPECT_EQ(disque.volumeId, "TQ4400");
        const std::map<std::string, std::string>& lus = disque.files;
        EXPECT_EQ(lus.size(), attendus.size()) << "session " << numero;
        // Contents are counted apart from names, so a lost or doubled file shows even when its
        // name cannot be compared.
        std::multiset<std::string> contenusLus;
        for (const auto& [chemin, octets] : lus)
            contenusLus.insert(octets);
        for (const auto& [chemin, octets] : attendus)
        {
            EXPECT_EQ(contenusLus.count(octets), 1u) << chemin;
            // Skips kNom180 but keeps the 110-byte names, which are exactly at the limit.
            if (!LisibleEntierParLibcdio(chemin))
                continue;
            const auto trouve = lus.find(chemin);
            ASSERT_NE(trouve, lus.end()) << "session " << numero << ": " << chemin;
            EXPECT_TRUE(trouve->second == octets) << chemin;
        }

        // A Windows reader: the Joliet names, each file once, a name Joliet cannot hold whole shortened.
        const burntest::DiscImage joliet = burntest::read_disc_image(image, burntest::NameTree::Joliet);
        ASSERT_TRUE(joliet.read);
        EXPECT_TRUE(joliet.joliet);
        EXPECT_TRUE(joliet.duplicates.empty());
        EXPECT_EQ(joliet.files.size(), attendus.size()) << "session " << numero;
        std::multiset<std::string> contenus;
        for (const auto& [chemin, octets] : joliet.files)
            contenus.insert(octets);
        for (const auto& [chemin, octets] : attendus)
        {
            // The 110-character names are over 103 and skip the name check; their bytes are still
            // looked for below.
            if (NomsJolietEntiers(chemin))
            {
                EXPECT_EQ(joliet.files.count(chemin), 1u) << "Joliet keeps " << chemin;
            }
            EXPECT_EQ(contenus.count(octets), 1u) << "Joliet holds the bytes of " << chemin;
        }
    }
    // xorriso's reading agrees on the whole names.
    const std::set<std::string> listes = burntest::xorriso_paths(image);
    // Includes kNom180, whose name the libcdio check left out, so every path is checked whole by
    // at least one reader.
    for (const auto& [chemin, octets] : attendus)
        EXPECT_EQ(listes.count(chemin), 1u) << chemin;
}

// AccentsAndCase has names that differ only by case, so the folder holding the sources must be on
// a case-sensitive file system; otherwise one file would overwrite another before the burn.
INSTANTIATE_TEST_SUITE_P(
    Noms, NomsDisqueTest,
    ::testing::Values(
        CasNoms{"AccentedLongFolder", {{kLongDossier, Photos("Photo ", 24)}}},
        CasNoms{"NestedLongNames",
                {{"Scans", Concatene(Photos("Scan ", 16), Photos(kSousDossier + "Photo ", 8))}}},
        CasNoms{"AccentsAndCase",
                {{"Été", {"Été.jpg", "été.jpg", "ÉTÉ.JPG", "Photo.JPG", "photo.jpg", "Zoë – Noël.tif"}}}},
        CasNoms{"NamesBeyondJoliet", {{"Long", {kNom180, kNom110a, kNom110b}}}},
        CasNoms{"DeepFolders", {{"Profond", {"a/b/c/d/e/f/g/h/i/j/Photo profonde.jpg", "a/b/Photo.jpg"}}}},
        CasNoms{"TwoSessions",
                {{kLongDossier, Photos("Photo ", 20)}, {"Deuxième séance – Noël", Photos("Noël ", 4)}}},
        CasNoms{"ThreeSessions",
                {{"Séance 1", Photos("Photo ", 3)},
                 {kLongDossier, Concatene(Photos("Photo ", 3), Photos(kSousDossier + "Tirage ", 2))},
                 {"Séance 3 – Zoé", {kNom110a, "Été.jpg"}}}}),
    [](const ::testing::TestParamInfo<CasNoms>& info) { return std::string(info.param.nom); });

} // namespace

namespace
{

using AncienDisqueTest = GraveurPseudoDisqueTest;

TEST_F(AncienDisqueTest, ADiscWrittenWithJolietNamesOnlyKeepsItsFilesUnderANewSession)
{
    dossier.write("ancien/Lettre de Zoé.txt", "Noël\n");
    // The paths stand between single quotes in the shell command, so neither the image path nor
    // the temporary folder may contain one.
    const std::string commande = "xorriso -outdev 'stdio:" + image + "' -rockridge off -joliet on -map '" +
                                 dossier.file("ancien") + "' /Ancien >/dev/null 2>&1";
    ASSERT_EQ(std::system(commande.c_str()), 0);
    // Confirms the starting point: had the old session carried Rock Ridge names, the test would
    // prove nothing about Joliet-only discs.
    ASSERT_FALSE(burntest::read_disc_image(image).rockRidge);
    dossier.write("Séance/Été.jpg", Motif(5000, 7));

    ASSERT_TRUE(Grave({dossier.file("Séance")}).succes);
    const std::map<std::string, std::string> attendus{{"/Ancien/Lettre de Zoé.txt", "Noël\n"},
                                                      {"/Séance/Été.jpg", Motif(5000, 7)}};
    // The old file must show up with its full name in both trees, although its own session offered
    // it only through Joliet.
    for (const burntest::NameTree arbre : {burntest::NameTree::RockRidge, burntest::NameTree::Joliet})
    {
        const burntest::DiscImage disque = burntest::read_disc_image(image, arbre);
        ASSERT_TRUE(disque.read);
        EXPECT_TRUE(disque.files == attendus);
    }
    // One session from xorriso and one from Grave: the new one was appended, not written over the
    // old.
    EXPECT_EQ(SessionsSurDisque(), 2);
}

} // namespace
