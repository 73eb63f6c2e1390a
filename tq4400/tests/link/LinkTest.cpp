/*
 * Exercises CTQScsiEmbarque as a device link: finding scanners, binding to one, exchanging blocks,
 * and recovering after the device goes away. SimulatedScanners installs the devices for the length
 * of a test, and the simulator's received list shows what reached a device. Binding and being open
 * are separate states: a bound link keeps its claim on the device while closed, and its next call
 * tries to open it again. The tests therefore pair return values with EstOuvert and with the
 * traffic, since a refused call should send nothing.
 */
#include "link/TQScsiEmbarque.h"
#include "tq4400/ZScanTypes.h"

#include "SimulatedScanners.h"

#include "platform/clock.h"
#include "platform/virtual_clock.h"

#include <gtest/gtest.h>
#include <stillimage/StillImage.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace
{

using ProfilLien = SimulatedScanners::Profil;

std::vector<std::string> TextesRecus(const scannersim::SimScanner& sim)
{
    return sim.ReceivedText();
}

} // namespace

TEST(LinkEnumeration, MatchingDevicesGetIdsInServiceOrder)
{
    // The second device has another maker and the fourth a lower-case model, so neither matches:
    // the comparison respects case. The longer "TQ4400 Pro" does match.
    SimulatedScanners sims({{"Scanner A"},
                            {"Autre", "ACME", "TQ4400"},
                            {"Scanner Pro", "QYX", "TQ4400 Pro"},
                            {"Minuscule", "QYX", "tq4400"}});
    ZSCANScannerInfo infos[4];
    // The fill value makes bytes that the enumeration leaves alone visible afterwards.
    std::memset(infos, 0xEE, sizeof infos);
    int nb = -1;
    ASSERT_EQ(CTQScsiEmbarque::EnumereDevices(g_ModelesTq4400, 4, infos, &nb), 0u);
    ASSERT_EQ(nb, 2);
    EXPECT_STREQ(infos[0].szName, "Scanner A");
    // Ids start at 1 and count matching devices alone: "Scanner Pro" is third in the service's
    // list but gets id 2.
    EXPECT_EQ(infos[0].nId, 1);
    EXPECT_EQ(infos[0].nBus, 2);
    EXPECT_EQ(infos[0].bReachable, 1);
    EXPECT_STREQ(infos[1].szName, "Scanner Pro");
    EXPECT_EQ(infos[1].nId, 2);
    // Bytes 37-39 are not written.
    EXPECT_EQ(infos[0].reserved[0], 0xEE);

    // The static list keeps the result of the enumeration, with the maker and description texts
    // next to it.
    const auto liste = CTQScsiEmbarque::Donne_ListeDevices();
    ASSERT_EQ(liste.size(), 2u);
    EXPECT_EQ(liste[1].strDescription, "TQ4400 Pro");
    EXPECT_EQ(liste[1].strFabricant, "QYX");
}

TEST(LinkEnumeration, CapacityLimitsTheRecordsWritten)
{
    SimulatedScanners sims({{"Un"}, {"Deux"}});
    ZSCANScannerInfo infos[1];
    int nb = -1;
    ASSERT_EQ(CTQScsiEmbarque::EnumereDevices(g_ModelesTq4400, 1, infos, &nb), 0u);
    // The count given back is the number of records written, 1, while the kept list still holds
    // both devices.
    EXPECT_EQ(nb, 1);
    EXPECT_EQ(CTQScsiEmbarque::Donne_ListeDevices().size(), 2u);
}

TEST(LinkEnumeration, NoMatchingDeviceGives80000005AndLeavesCountAlone)
{
    SimulatedScanners sims({{"Autre", "ACME", "X1"}});
    int nb = 77;
    // With no match the record pointer is not needed, so null is accepted, and the count keeps its
    // 77. A caller must test the return code before using the count.
    EXPECT_EQ(CTQScsiEmbarque::EnumereDevices(g_ModelesTq4400, 4, nullptr, &nb), 0x80000005u);
    EXPECT_EQ(nb, 77);
}

TEST(LinkEnumeration, LongLocalNameIsCutTo31Characters)
{
    // 40 characters are cut to 31, which leaves index 31 for the terminating zero.
    const std::string nom(40, 'N');
    SimulatedScanners sims({{nom}});
    ZSCANScannerInfo info;
    int nb = 0;
    ASSERT_EQ(CTQScsiEmbarque::EnumereDevices(g_ModelesTq4400, 1, &info, &nb), 0u);
    EXPECT_EQ(std::string(info.szName), nom.substr(0, 31));
    EXPECT_EQ(info.szName[31], '\0');
}

TEST(LinkEnumeration, ScsiDeviceHasItsIdentityRead)
{
    SimulatedScanners sims({{"Scsi", "QYX", "TQ4400", "SCSI"}, {"Usb"}});
    ZSCANScannerInfo infos[2];
    int nb = 0;
    ASSERT_EQ(CTQScsiEmbarque::EnumereDevices(g_ModelesTq4400, 2, infos, &nb), 0u);
    EXPECT_EQ(infos[0].nBus, 1);
    EXPECT_EQ(infos[0].bReachable, 1);
    // The SCSI device receives one identity read of 144 bytes during enumeration. The USB one is
    // listed without a single exchange.
    EXPECT_EQ(TextesRecus(*sims.Scanner(0)), (std::vector<std::string>{"ID len=144"}));
    EXPECT_TRUE(TextesRecus(*sims.Scanner(1)).empty());
}

TEST(LinkBinding, ByNameByEmptyNameAndByIndex)
{
    SimulatedScanners sims({{"Premier"}, {"Second"}});
    {
        // Each link lives in its own block so that it releases its device before the next one
        // binds.
        CTQScsiEmbarque lien("Second");
        EXPECT_TRUE(lien.EstOuvert());
        EXPECT_STREQ(lien.Donne_Nom(), "Second");
        EXPECT_STREQ(lien.Donne_Fabricant(), "QYX");
        EXPECT_STREQ(lien.Donne_Description(), "TQ4400");
    }
    {
        CTQScsiEmbarque lien("");
        EXPECT_TRUE(lien.EstOuvert());
        EXPECT_STREQ(lien.Donne_Nom(), "Premier");
    }
    {
        // The index counts from 1, like nId, so 2 is the second device.
        CTQScsiEmbarque lien(2);
        EXPECT_TRUE(lien.EstOuvert());
        EXPECT_STREQ(lien.Donne_Nom(), "Second");
    }
}

TEST(LinkBinding, UnknownNameLeavesLinkClosedAndSendsNothing)
{
    SimulatedScanners sims({{"Premier"}});
    CTQScsiEmbarque lien("Absent");
    EXPECT_FALSE(lien.EstOuvert());
    std::uint32_t version = 0;
    // 0x8008048F is the code of a link with no open device. A device that vanishes during a call
    // gives 0x8007048F instead, as the disconnect test shows.
    EXPECT_EQ(lien.Escape(0x1003, nullptr, 0, &version, 4, nullptr), 0x8008048Fu);
    EXPECT_FALSE(lien.EnvoieStatus(0x00, 0, 0, 4, &version));
    EXPECT_TRUE(TextesRecus(*sims.Scanner(0)).empty());
}

TEST(LinkBinding, SecondLinkToALockedDeviceStaysClosed)
{
    SimulatedScanners sims({{"Seul"}});
    CTQScsiEmbarque premier("Seul");
    ASSERT_TRUE(premier.EstOuvert());
    CTQScsiEmbarque second("Seul");
    EXPECT_FALSE(second.EstOuvert());
}

// The first link keeps its device for its whole life, even while it is closed between two calls (the
// scanner was off for a moment): a second link of the process never takes it from under it.
TEST(LinkBinding, ASecondLinkToADeviceBoundInThisProcessIsRefusedEvenWhileTheFirstIsClosed)
{
    SimulatedScanners sims({{"Seul"}, {"Autre"}});
    auto sim = sims.Scanner(0);
    std::uint32_t version = 0;
    auto premier = std::make_unique<CTQScsiEmbarque>("Seul");
    ASSERT_TRUE(premier->EstOuvert());
    sim->Disconnect();
    // The failed exchange is what closes the link; unplugging alone is noticed at the next call.
    EXPECT_FALSE(premier->EnvoieStatus(0x00, 0, 0, 4, &version));
    ASSERT_FALSE(premier->EstOuvert());
    // The device is back before the second link tries, so a refusal can come only from the first
    // link's claim and not from an absent scanner.
    sim->Reconnect();

    struct Cas
    {
        const char* nom;
        // A function rather than a name, because binding by name and by index use different
        // constructors.
        std::function<std::unique_ptr<CTQScsiEmbarque>()> lie;
    };
    const Cas cas[] = {
        {"by name", [] { return std::make_unique<CTQScsiEmbarque>("Seul"); }},
        {"by index", [] { return std::make_unique<CTQScsiEmbarque>(1); }},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        const auto second = c.lie();
        EXPECT_FALSE(second->EstOuvert());
        EXPECT_EQ(second->Escape(0x1003, nullptr, 0, &version, 4, nullptr), 0x8008048Fu);
    }
    // Any device binds to the first one free.
    CTQScsiEmbarque libre("");
    // An empty name skips the claimed "Seul", although it is first in the list, and takes the next
    // free device.
    EXPECT_TRUE(libre.EstOuvert());
    EXPECT_STREQ(libre.Donne_Nom(), "Autre");

    // The first link reopens on its next call, and once it is gone the device is free again.
    EXPECT_TRUE(premier->EnvoieStatus(0x00, 0, 0, 4, &version));
    EXPECT_TRUE(premier->EstOuvert());
    // Destroying the link ends its claim. Closing it, as above, does not.
    premier.reset();
    CTQScsiEmbarque apres("Seul");
    EXPECT_TRUE(apres.EstOuvert());
}

// While one thread waits for the device's lock (another program holds it), the link's other callers
// are not held behind that wait: they find the link closed at once.
TEST(LinkReconnection, ACallWhileAnotherThreadWaitsForTheDeviceFindsTheLinkClosedAtOnce)
{
    platform::VirtualClock horloge;
    platform::ScopedClock installe(horloge);
    SimulatedScanners sims({{"Partage"}});
    CTQScsiEmbarque lien("Partage");
    ASSERT_TRUE(lien.EstOuvert());
    // Closed on purpose while still bound, so the next call has to open the device and meets the
    // lock taken below.
    lien.Ferme();
    // The other program's hold on the device.
    std::unique_ptr<stillimage::StiDevice> autre;
    ASSERT_EQ(stillimage::StillImage::Create()->CreateDevice(lien.Donne_Record().strNomInterne, 3, autre),
              0u);
    ASSERT_EQ(autre->LockDevice(0), 0u);

    // Both threads take part in the clock from before the opener starts: time moves only while both wait
    // on it, so the opener is still inside its wait when this thread calls.
    std::optional<platform::ClockParticipant> participant(std::in_place);
    std::atomic<bool> parti{false};
    std::thread ouvreur(
        [&]
        {
            platform::ClockParticipant participantOuvreur;
            // Raised once this thread is registered with the clock. If it came earlier, the main
            // thread could move time on before the opener takes part.
            parti = true;
            std::uint32_t version = 0;
            EXPECT_FALSE(lien.EnvoieStatus(0x00, 0, 0, 4, &version));
        });
    while (!parti)
        std::this_thread::yield();
    // Virtual time passes here when the opener waits as well, so on return the opener is inside
    // its wait for the lock.
    Sleep(100);
    const std::uint64_t debut = GetTickCount64();
    // Must fail at once: the opener is still busy and the link counts as closed.
    EXPECT_FALSE(lien.Ping());
    const std::uint64_t fin = GetTickCount64();
    // This thread has to leave the clock before the join. As a participant that is blocked outside
    // the clock it would hold time still, and the opener's wait could not run out.
    participant.reset();
    ouvreur.join();
    // Both times come from the virtual clock, so a slow machine does not change the result.
    EXPECT_LT(fin - debut, static_cast<std::uint64_t>(CTQScsiEmbarque::DELAI_VERROU_MS))
        << "the call waited behind the opener";

    // The other program lets go: the next call opens the link again.
    autre.reset();
    std::uint32_t version = 0;
    EXPECT_TRUE(lien.EnvoieStatus(0x00, 0, 0, 4, &version));
}

TEST(LinkRead, ChunksOf64KiBWithContinuationFlag)
{
    SimulatedScanners sims({{"Lecture"}});
    CTQScsiEmbarque lien("Lecture");
    ASSERT_TRUE(lien.EstOuvert());
    auto sim = sims.Scanner(0);
    sim->ClearReceived();
    // 150000 = 65536 + 65536 + 18928, hence three exchanges.
    std::vector<std::uint8_t> tampon(150000);
    EXPECT_TRUE(lien.LitDonnees(tampon.data(), 150000, 0x00));
    const auto recus = sim->Received();
    ASSERT_EQ(recus.size(), 3u);
    EXPECT_EQ(recus[0].function, 0x1003u);
    // Byte 2 holds the flags, 0x00 on the first chunk and 0x10 on those after it. Bytes 10 to 13
    // hold the length, high byte first: 00 01 00 00 is 65536 and 00 00 49 F0 is 18928.
    EXPECT_EQ(recus[0].block,
              (std::vector<std::uint8_t>{0x88, 0, 0x00, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0x00, 0x00, 0, 0}));
    EXPECT_EQ(recus[1].block,
              (std::vector<std::uint8_t>{0x88, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0x00, 0x00, 0, 0}));
    EXPECT_EQ(recus[2].block,
              (std::vector<std::uint8_t>{0x88, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x49, 0xF0, 0, 0}));
    EXPECT_EQ(recus[2].dataSize, 18928u);
}

TEST(LinkRead, InfraredFlagStaysOnEveryChunk)
{
    SimulatedScanners sims({{"Lecture"}});
    CTQScsiEmbarque lien("Lecture");
    auto sim = sims.Scanner(0);
    sim->ClearReceived();
    std::vector<std::uint8_t> tampon(70000);
    // The caller's 0x80 is combined with the continuation flag, not replaced by it: 0x80 | 0x10 =
    // 0x90 on the second chunk, which carries 70000 - 65536 = 4464 bytes.
    EXPECT_TRUE(lien.LitDonnees(tampon.data(), 70000, 0x80));
    EXPECT_EQ(TextesRecus(*sim), (std::vector<std::string>{"RD flags=80 len=65536", "RD flags=90 len=4464"}));
}

TEST(LinkRead, ZeroLengthOrNoBufferSendsNothing)
{
    SimulatedScanners sims({{"Lecture"}});
    CTQScsiEmbarque lien("Lecture");
    auto sim = sims.Scanner(0);
    sim->ClearReceived();
    std::uint8_t octet = 0;
    // A zero length is reported as a failure, not as an empty success.
    EXPECT_FALSE(lien.LitDonnees(&octet, 0, 0));
    EXPECT_FALSE(lien.LitDonnees(nullptr, 10, 0));
    EXPECT_TRUE(sim->Received().empty());
}

TEST(LinkRead, FailedChunkStopsTheRead)
{
    SimulatedScanners sims({{"Lecture"}});
    CTQScsiEmbarque lien("Lecture");
    auto sim = sims.Scanner(0);
    sim->ClearReceived();
    sim->FailReadChunk(2);
    // 200000 bytes would take four chunks. The count of 2 includes the failed one, so the last two
    // were not asked for.
    std::vector<std::uint8_t> tampon(200000);
    EXPECT_FALSE(lien.LitDonnees(tampon.data(), 200000, 0));
    EXPECT_EQ(sim->Received().size(), 2u);
}

TEST(LinkSenders, FailedControlAndStatusExchangesReportFailure)
{
    SimulatedScanners sims({{"Echec"}});
    CTQScsiEmbarque lien("Echec");
    auto sim = sims.Scanner(0);
    sim->FailNextExchanges(1);
    EXPECT_FALSE(lien.EnvoieControlTrace(0x08, 3, 0, 0, nullptr));
    sim->FailNextExchanges(1);
    std::uint32_t valeur = 0;
    EXPECT_FALSE(lien.EnvoieStatusTrace(0x00, 0, 0, 4, &valeur));
    // One failed exchange does not spoil the link: the same calls succeed straight after, with no
    // reopening by the caller. A null data pointer is accepted here because the length is 0.
    EXPECT_TRUE(lien.EnvoieControlTrace(0x08, 3, 0, 0, nullptr));
    EXPECT_TRUE(lien.EnvoieStatusTrace(0x00, 0, 0, 4, &valeur));
    EXPECT_EQ(valeur, 0x02000000u);
}

TEST(LinkSenders, MissingDataAreaIsRefusedBeforeSending)
{
    SimulatedScanners sims({{"Donnees"}});
    CTQScsiEmbarque lien("Donnees");
    auto sim = sims.Scanner(0);
    sim->ClearReceived();
    // A length above zero with no data pointer is refused in all three senders. The link is open,
    // so the empty traffic list shows that the arguments were the reason.
    EXPECT_FALSE(lien.EnvoieStatus(0x01, 0, 0, 1232, nullptr));
    EXPECT_FALSE(lien.EnvoieControl(0x05, 0, 0, 132, nullptr));
    EXPECT_FALSE(lien.EnvoieMonitor(0x00, 0, 24, nullptr));
    EXPECT_TRUE(sim->Received().empty());
}

TEST(LinkReconnection, DisconnectClosesAndTheFirstCallAfterReturnReopens)
{
    SimulatedScanners sims({{"Debranche"}});
    CTQScsiEmbarque lien("Debranche");
    auto sim = sims.Scanner(0);
    std::uint32_t version = 0;
    sim->Disconnect();
    // The first call after the loss reports the device error and closes the link.
    EXPECT_EQ(lien.Escape(0x1003, nullptr, 0, &version, 4, nullptr), 0x8007048Fu);
    EXPECT_FALSE(lien.EstOuvert());
    // The device is still missing, so this call fails and leaves the link closed, yet does not
    // stop later ones from trying.
    EXPECT_FALSE(lien.EnvoieStatus(0x00, 0, 0, 4, &version));
    EXPECT_FALSE(lien.EstOuvert());

    sim->Reconnect();
    // No explicit open is needed: the call reopens the device and then carries out its own
    // exchange.
    EXPECT_TRUE(lien.EnvoieStatus(0x00, 0, 0, 4, &version));
    EXPECT_TRUE(lien.EstOuvert());
    EXPECT_EQ(version, 0x02000000u);
}

TEST(LinkPing, ReportsTheRealOutcome)
{
    SimulatedScanners sims({{"Ping"}});
    CTQScsiEmbarque lien("Ping");
    auto sim = sims.Scanner(0);
    sim->ClearReceived();
    EXPECT_TRUE(lien.Ping());
    // A ping is a control command 0 with no data, so it costs one exchange. The download tests
    // look for this same text to spot pings.
    EXPECT_EQ(TextesRecus(*sim), (std::vector<std::string>{"CTL 00 p1=0 p2=0 len=0"}));
    sim->Disconnect();
    EXPECT_FALSE(lien.Ping());
    sim->Reconnect();
    // Ping also reopens a closed link, like the other senders.
    EXPECT_TRUE(lien.Ping());
}
