#include "CatchesTestSupport.h"
#include "PrescanTestSupport.h"

#include <gtest/gtest.h>

#include "acquisition/ScanProcess.h"

namespace
{

struct SDrapeau
{
    const char* nom;
    void (CScannerInterface::*affecte)(bool);
    DrapeauCatch donne;
};

const SDrapeau DRAPEAUX[] = {
    {"FullPrePrescan", &CScannerInterface::Affecte_CatchFullPrePrescan,
     &CScannerInterface::Donne_CatchFullPrePrescan},
    {"FullPrescan", &CScannerInterface::Affecte_CatchFullPrescan, &CScannerInterface::Donne_CatchFullPrescan},
    {"RawScanDib", &CScannerInterface::Affecte_CatchRawScanDib, &CScannerInterface::Donne_CatchRawScanDib},
    {"RawPrescan", &CScannerInterface::Affecte_CatchRawPrescan, &CScannerInterface::Donne_CatchRawPrescan},
    {"RawScan", &CScannerInterface::Affecte_CatchRawScan, &CScannerInterface::Donne_CatchRawScan},
    {"BeforeDustRemoval", &CScannerInterface::Affecte_CatchBeforeDustRemoval,
     &CScannerInterface::Donne_CatchBeforeDustRemoval},
    {"AfterAE", &CScannerInterface::Affecte_CatchAfterAE, &CScannerInterface::Donne_CatchAfterAE},
    {"IRRaw", &CScannerInterface::Affecte_CatchIRRaw, &CScannerInterface::Donne_CatchIRRaw},
    {"IRBuilt", &CScannerInterface::Affecte_CatchIRBuilt, &CScannerInterface::Donne_CatchIRBuilt},
};

std::vector<bool> Drapeaux(const CScannerInterface& client)
{
    std::vector<bool> valeurs;
    for (const SDrapeau& d : DRAPEAUX)
        valeurs.push_back((client.*d.donne)());
    return valeurs;
}

} // namespace

// A new client wants only the finished image of each photo; each setter moves its own flag alone.
TEST(ScannerInterface, OnlyTheAfterAECatchIsOnAtFirstAndEachSetterMovesItsOwnFlag)
{
    CInterfaceEnregistreuse client;
    EXPECT_EQ(Drapeaux(client),
              (std::vector<bool>{false, false, false, false, false, false, true, false, false}));
    for (std::size_t i = 0; i < std::size(DRAPEAUX); ++i)
    {
        SCOPED_TRACE(DRAPEAUX[i].nom);
        client.CapteTout(false);
        (client.*DRAPEAUX[i].affecte)(true);
        std::vector<bool> attendu(std::size(DRAPEAUX), false);
        attendu[i] = true;
        EXPECT_EQ(Drapeaux(client), attendu);
        client.CapteTout(true);
        (client.*DRAPEAUX[i].affecte)(false);
        attendu.flip();
        EXPECT_EQ(Drapeaux(client), attendu);
    }
}

TEST(ScannerInterface, AStageIsCaughtOnlyThroughARegisteredClientWithItsFlagSet)
{
    CInterfaceEnregistreuse client;
    EXPECT_EQ(InterfaceQuiCapte(nullptr, &CScannerInterface::Donne_CatchAfterAE), nullptr);
    EXPECT_EQ(InterfaceQuiCapte(&client, &CScannerInterface::Donne_CatchAfterAE), &client);
    EXPECT_EQ(InterfaceQuiCapte(&client, &CScannerInterface::Donne_CatchRawScan), nullptr);
}

// The scanner keeps one client, which a later registration replaces and null removes; it never
// deletes it (the sanitizer build would see a client freed twice or used after).
TEST(ScannerInterface, TheScannerKeepsTheLastRegisteredClientWithoutOwningIt)
{
    CInterfaceEnregistreuse premier;
    CInterfaceEnregistreuse second;
    PrescanSimule s;
    EXPECT_EQ(s.Scanner().Donne_ScannerInterface(), nullptr);
    s.Scanner().Affecte_ScannerInterface(&premier);
    EXPECT_EQ(s.Scanner().Donne_ScannerInterface(), &premier);
    s.Scanner().Affecte_ScannerInterface(&second);
    EXPECT_EQ(s.Scanner().Donne_ScannerInterface(), &second);
    s.Scanner().Affecte_ScannerInterface(nullptr);
    EXPECT_EQ(s.Scanner().Donne_ScannerInterface(), nullptr);
    s.Scanner().Affecte_ScannerInterface(&premier);
}

// A negative 135 film: its edge pass gives the whole edge strip, then the prescan its three images
// side by side and each frame cut from it, in frame order, all on the worker.
TEST(CatchesPrescan, ThePrescanGivesItsEdgeStripItsWholeStripThenEachCutFrameInOrder)
{
    CInterfaceEnregistreuse client;
    client.CapteTout(true);
    PrescanSimule s;
    ASSERT_TRUE(s.ChargeFilm("135-neg-24"));
    s.Scanner().Affecte_ScannerInterface(&client);
    ASSERT_TRUE(s.Prescan());
    ASSERT_EQ(SuiteMessages(s.MessagesPrescan()).back(), 0x8003u);
    s.Scanner().Affecte_ScannerInterface(nullptr);

    const auto& documents = s.Scanner().Donne_vPhotosPrescan();
    ASSERT_FALSE(documents.empty());
    std::vector<int> attendu{1, 2};
    attendu.insert(attendu.end(), documents.size(), 5);
    ASSERT_EQ(client.Slots(), attendu);
    const std::vector<SCatch> catches = client.Catches();
    for (const SCatch& c : catches)
        EXPECT_EQ(c.thread, catches.front().thread) << c.slot;
    EXPECT_NE(catches.front().thread, std::this_thread::get_id());

    SDescripteurImage bordure;
    s.Manager().Donne_ScanProcess().Donne_ImageConservee(bordure);
    EXPECT_EQ(catches[0].bits, 24);
    EXPECT_EQ(catches[0].largeur, bordure.nLargeur);
    EXPECT_EQ(catches[0].hauteur, bordure.dwHauteur);
    // The picture band with the edges beside it (none on 135), over at least the strip kept.
    const SDescripteurImage* bande = s.Scanner().Donne_BufferPrescan();
    ASSERT_NE(bande, nullptr);
    EXPECT_EQ(catches[1].bits, 24);
    EXPECT_GE(catches[1].largeur, bande->nLargeur);
    EXPECT_GE(catches[1].hauteur, bande->dwHauteur);
    for (std::size_t i = 0; i < documents.size(); ++i)
    {
        SCOPED_TRACE(i);
        const SCatch& cadre = catches[i + 2];
        const SDescripteurImage& document = documents[i]->Cadre;
        EXPECT_EQ(cadre.index, static_cast<int>(i));
        EXPECT_EQ(cadre.flags, 0x4Fu);
        EXPECT_EQ(cadre.format, ALG_FORMAT_PACKED30);
        EXPECT_EQ(cadre.largeur, document.nLargeur);
        EXPECT_EQ(cadre.hauteur, document.dwHauteur);
        EXPECT_EQ(cadre.octets, static_cast<std::uint32_t>(document.nLargeur * document.dwHauteur * 4));
    }
}

// A stage whose flag is cleared is not caught, and a client that is not registered catches nothing.
TEST(CatchesPrescan, OnlyTheFlaggedStagesOfARegisteredClientAreCaught)
{
    for (const bool inscrit : {true, false})
    {
        SCOPED_TRACE(inscrit);
        CInterfaceEnregistreuse client;
        client.CapteTout(!inscrit);
        client.Affecte_CatchRawPrescan(true);
        PrescanSimule s;
        ASSERT_TRUE(s.ChargeFilm("135-neg-24"));
        s.Scanner().Affecte_ScannerInterface(inscrit ? &client : nullptr);
        ASSERT_TRUE(s.Prescan());
        ASSERT_EQ(SuiteMessages(s.MessagesPrescan()).back(), 0x8003u);
        s.Scanner().Affecte_ScannerInterface(nullptr);
        const std::vector<int> cadres(inscrit ? s.Scanner().Donne_vPhotosPrescan().size() : 0, 5);
        EXPECT_EQ(client.Slots(), cadres);
    }
}
