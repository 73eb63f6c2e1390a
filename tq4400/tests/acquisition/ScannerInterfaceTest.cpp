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
