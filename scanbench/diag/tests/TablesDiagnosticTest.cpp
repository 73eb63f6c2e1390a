/*
 * Cross-checks the static diagnostic tables: the catalogue of tests, the kinds, the batches and
 * the media. The first test walks the catalogue once, checking each row and gathering the tests
 * per kind, the media in use and the totals. The later blocks compare what was gathered with the
 * other tables, so they depend on that walk having run first. The kind lists are written out a
 * second time here, so a row moved to another kind shows up as a difference. The second test
 * covers a medium object given an id that has no row.
 */
#include "diag/TablesDiagnostic.h"
#include "diag/DiagBatch.h"
#include "diag/DiagMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// The kinds' test lists as the kind table states them, beside the catalogue.
const std::map<int, std::vector<int>> TESTS_PAR_GENRE = {
    {1, {0,   1,   2,   23,  24,  25,  44,  45,  59,  60,  61,  85,  89,  91,
         109, 111, 131, 145, 159, 176, 180, 191, 202, 216, 228, 240, 244, 253}},
    {2, {3, 26, 62, 90, 92, 110, 112, 132, 146, 160, 181, 192, 203, 217, 229, 245, 254}},
    {3, {4}},
    {4, {5, 6, 27, 63, 93, 113}},
    {5, {7, 28, 64, 94, 114, 133, 147, 162, 182, 193, 204, 218, 230, 246, 255}},
    {6, {8, 134, 205}},
    {7, {9}},
    {8, {10}},
    {9, {273}},
    {10, {11, 135, 206}},
    {11, {12, 136, 207}},
    {12, {13}},
    {13, {276}},
    {14, {14, 137, 208}},
    {15, {15, 138, 209}},
    {16, {16, 139, 210}},
    {17, {86, 177, 241}},
    {18, {17, 87, 140, 178, 211, 242}},
    {19, {18, 88, 141, 179, 212, 243}},
    {20, {19, 142, 213}},
    {21, {288}},
    {22, {20}},
    {23, {21, 33, 70, 98, 121, 143, 152, 166, 186, 197, 214, 223, 234, 250, 259}},
    {24, {22, 34, 71, 99, 122, 144, 153, 167, 187, 198, 215, 224, 235, 251, 260}},
    {25, {29, 66, 148, 163, 219, 231}},
    {26, {30, 67, 95, 149, 164, 183, 220, 232, 247}},
    {27, {31, 68, 96, 119, 150, 165, 185, 196, 221, 233, 249, 258}},
    {28, {32, 97, 120, 151, 184, 195, 222, 248, 257}},
    {29, {295, 298}},
    {30, {35, 72, 100}},
    {31, {291, 296, 299}},
    {32, {36, 75, 101, 125}},
    {33, {37}},
    {34, {38}},
    {35, {39}},
    {36, {46, 76, 102, 154, 168, 188}},
    {37, {47, 77, 103}},
    {38, {42}},
    {39, {155}},
    {40, {43}},
    {41, {41}},
    {42, {40}},
    {43, {292, 297, 300}},
    {44, {124, 200, 262}},
    {45, {48}},
    {46, {49, 156, 225}},
    {47, {50, 157, 226}},
    {48, {51}},
    {49, {52, 80, 104, 126}},
    {50, {53, 81, 105, 127}},
    {51, {54, 82, 106}},
    {52, {57, 83, 107, 128, 158, 175, 190, 201, 227, 239, 252, 263}},
    {53, {58, 84, 108, 129}},
    {54, {65}},
    {55, {69}},
    {56, {73, 171, 238}},
    {57, {74}},
    {58, {78, 169, 236}},
    {59, {79, 170, 237}},
    {60, {161}},
    {61, {115}},
    {62, {116}},
    {63, {117}},
    {64, {118, 194, 256}},
    {65, {}},
    {66, {130}},
    {67, {55}},
    {68, {264}},
    {69, {56}},
    {70, {}},
    {71, {265}},
    {72, {266}},
    {73, {267}},
    {74, {268}},
    {75, {269}},
    {76, {270}},
    {77, {271}},
    {78, {272}},
    {79, {274}},
    {80, {275}},
    {81, {277}},
    {82, {278}},
    {83, {279}},
    {84, {280}},
    {85, {281}},
    {86, {282}},
    {87, {283}},
    {88, {284}},
    {89, {285}},
    {90, {286}},
    {91, {287}},
    {92, {289}},
    {93, {123}},
    {94, {199, 261, 290}},
    {95, {294}},
    {96, {301}},
    {97, {}},
    {98, {293}},
    {99, {189}},
    {100, {172}},
    {101, {173}},
    {102, {174}},
    {103, {309}},
    {104, {302}},
    {105, {303}},
    {106, {304}},
    {107, {305}},
    {108, {306}},
    {109, {307}},
    {110, {308}},
};

// Returns the word of the given index, counted from 0 between underscores. For "eTst_135_Encoder"
// and index 1, the loop finds the underscore at 4 and starts at 5, the next one is at 8, and
// substr(5, 3) gives "135". For the last word find returns npos and substr stops at the end of the
// name. A name without an underscore comes back whole for index 1, because npos + 1 wraps to 0.
std::string Mot(const std::string& nom, int index)
{
    std::size_t debut = 0;
    for (int i = 0; i < index; ++i)
        debut = nom.find('_', debut) + 1;
    return nom.substr(debut, nom.find('_', debut) - debut);
}

TEST(TablesDiagnosticTest, TheTablesHoldTogether)
{
    const auto catalogue = Catalogue();
    // Fatal, because the batch checks further down index the catalogue directly by test id.
    ASSERT_EQ(catalogue.size(), 310u);

    std::array<int, 5> categories{};
    std::array<int, 6> themes{};
    std::map<int, std::vector<int>> testsParGenre;
    std::set<std::string> noms;
    std::set<int> medias;
    std::vector<int> extraHauteur;
    const std::map<std::string, int> prefixes = {
        {"eTst", 0}, {"eCal", 1}, {"eChk", 2}, {"eVal", 3}, {"eDbg", 4}};
    const std::map<std::string, int> mots = {{"Gen", 0}, {"135", 1}, {"APS", 2}, {"120", 3}, {"Dia", 4}};
    // Tests whose topic does not follow from the second word of their name. This map is consulted
    // first, then the word, and any other word means topic 0: "eTst_APS_Encoder" gives 2, while
    // test 130 must be 5 whatever its name says.
    const std::map<int, int> themesHorsNom = {{130, 5}, {290, 4}, {308, 3}};
    for (std::size_t i = 0; i < catalogue.size(); ++i)
    {
        const SLigneCatalogue& ligne = catalogue[i];
        const std::string nom = ligne.szNom;
        SCOPED_TRACE(nom);
        // Id and position must agree, since the catalogue is indexed by id below.
        EXPECT_EQ(ligne.nId, static_cast<int>(i));
        EXPECT_TRUE(noms.insert(nom).second);
        // at() throws on an unknown prefix, which fails the test. The second word is looked up
        // with find instead, because words outside the list are allowed there.
        EXPECT_EQ(prefixes.at(Mot(nom, 0)), ligne.nCategorie);
        const auto mot = mots.find(Mot(nom, 1));
        const auto horsNom = themesHorsNom.find(ligne.nId);
        EXPECT_EQ(ligne.nTheme, horsNom != themesHorsNom.end() ? horsNom->second
                                : mot != mots.end()            ? mot->second
                                                               : 0);
        EXPECT_GE(ligne.nCondition, 0);
        EXPECT_LE(ligne.nCondition, 6);
        ++categories[static_cast<std::size_t>(ligne.nCategorie)];
        ++themes[static_cast<std::size_t>(ligne.nTheme)];
        // Ids arrive in rising order, so each list is already sorted like its counterpart in
        // TESTS_PAR_GENRE.
        testsParGenre[ligne.nGenre].push_back(ligne.nId);
        medias.insert(ligne.nMedia);
        if (ligne.nExtraHauteurAps)
            extraHauteur.push_back(ligne.nId);
    }
    // Both sets of totals add up to the 310 rows, so a test moved between categories or topics
    // changes two of the numbers.
    EXPECT_EQ(categories, (std::array<int, 5>{108, 23, 71, 62, 46}));
    EXPECT_EQ(themes, (std::array<int, 6>{94, 68, 58, 45, 44, 1}));
    EXPECT_EQ(extraHauteur, (std::vector<int>{75, 296, 297}));

    // Every kind 1..110 has its row but 70 and 97; 65, 70 and 97 have no test.
    for (int genre = 1; genre <= NB_GENRES; ++genre)
    {
        SCOPED_TRACE(genre);
        EXPECT_EQ(GenreProcedure(genre) == nullptr, genre == 70 || genre == 97);
        const auto attendus = TESTS_PAR_GENRE.find(genre);
        ASSERT_NE(attendus, TESTS_PAR_GENRE.end());
        const auto trouves = testsParGenre.find(genre);
        // A kind without tests has no entry in the gathered map but an empty list in the expected
        // one. The lookup uses find because operator[] would insert the key and break the count of
        // 0 checked below.
        EXPECT_EQ(trouves == testsParGenre.end() ? std::vector<int>{} : trouves->second, attendus->second);
    }
    for (int genre : {65, 70, 97})
        EXPECT_EQ(testsParGenre.count(genre), 0u);
    EXPECT_EQ(GenreProcedure(0), nullptr);
    EXPECT_EQ(GenreProcedure(111), nullptr);

    // The 45 batch tests are exactly the tests of kinds 1 and 2; their sub-tests are plain tests.
    std::vector<int> testsBatch = testsParGenre[1];
    testsBatch.insert(testsBatch.end(), testsParGenre[2].begin(), testsParGenre[2].end());
    // Kinds 1 and 2 give 28 and 17 tests whose ids interleave, so the joined list is sorted before
    // it is compared with the owners of the batches.
    std::sort(testsBatch.begin(), testsBatch.end());
    std::vector<int> proprietaires;
    const auto batches = Batches();
    ASSERT_EQ(batches.size(), 45u);
    for (std::size_t type = 0; type < batches.size(); ++type)
    {
        const SLigneBatch& batch = batches[type];
        SCOPED_TRACE(batch.nTest);
        EXPECT_EQ(batch.nType, static_cast<int>(type));
        // Compares addresses: the lookup must return the row inside the table that Batches()
        // exposes, not an equal copy.
        EXPECT_EQ(BatchDuTest(batch.nTest), &batch);
        proprietaires.push_back(batch.nTest);
        const bool autoTest =
            std::string(catalogue[static_cast<std::size_t>(batch.nTest)].szNom).find("AutoTst") !=
            std::string::npos;
        const bool bis = std::string(catalogue[static_cast<std::size_t>(batch.nTest)].szNom).find("_bis") !=
                         std::string::npos;
        // "AutoTst" takes precedence over "_bis", so a name holding both still expects 2.
        EXPECT_EQ(batch.nModeArret, autoTest ? 2 : bis ? 1 : 0);
        EXPECT_EQ(batch.nReprise, autoTest ? 0 : 1);
        EXPECT_FALSE(batch.vSousTests.empty());
        for (int sousTest : batch.vSousTests)
        {
            ASSERT_GE(sousTest, 0);
            ASSERT_LT(sousTest, NB_DIAGNOSTICS);
            // A sub-test may not be a batch itself, so batches do not nest.
            EXPECT_EQ(BatchDuTest(sousTest), nullptr) << sousTest;
        }
        const CDiagBatch definition(static_cast<int>(type), batch.nModeArret, batch.nReprise);
        EXPECT_EQ(definition.Donne_NbSousTests(), static_cast<int>(batch.vSousTests.size()));
    }
    std::sort(proprietaires.begin(), proprietaires.end());
    EXPECT_EQ(proprietaires, testsBatch);
    // Types run from 0 to 44; one step outside at either end must give an empty batch.
    EXPECT_EQ(CDiagBatch(45, 0, 1).Donne_NbSousTests(), 0);
    EXPECT_EQ(CDiagBatch(-1, 0, 1).Donne_NbSousTests(), 0);

    // Media: every medium of the catalogue has a row; six rows serve no test; a reference goes with
    // each film of the same name and kind of carrier.
    ASSERT_EQ(Medias().size(), 37u);
    for (std::size_t id = 0; id < Medias().size(); ++id)
        EXPECT_EQ(Medias()[id].nId, static_cast<int>(id));
    std::vector<int> inutilises;
    for (const SLigneMedia& media : Medias())
        if (!medias.count(media.nId))
            inutilises.push_back(media.nId);
    EXPECT_EQ(inutilises, (std::vector<int>{7, 9, 11, 15, 25, 27}));
    // The std::string on the left makes this compare the texts. Medium 7 serves no test, yet it
    // must carry the same reference as medium 6.
    EXPECT_EQ(std::string(LigneMedia(6)->szReference), LigneMedia(7)->szReference);
    EXPECT_EQ(LigneMedia(37), nullptr);
}

TEST(TablesDiagnosticTest, AMediumIdOutsideTheTableChangesOnlyTheId)
{
    CDiagMedia media(26);
    EXPECT_EQ(media.Donne_NbVues(), 25);
    // The last row is 36, so 40 finds nothing: the id is taken while the name and the number of
    // views stay those of medium 26.
    media.SetMedium(40);
    EXPECT_EQ(media.Donne_Id(), 40);
    EXPECT_EQ(media.Donne_Nom(), "Color unexposed 24 Exposures");
    EXPECT_EQ(media.Donne_NbVues(), 25);
}

} // namespace
