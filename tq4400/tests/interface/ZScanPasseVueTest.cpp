// The operator changes the carrier while the host keeps asking about it: the worker's carrier watch
// replaces the current carrier under the host's calls (make tsan runs this file).
#include "ZScanTestSupport.h"

#include <atomic>
#include <thread>
#include <vector>

#include "zscan/BuiltinAnalysis.h"

namespace
{

bool CodeAttendu(int32_t code, std::initializer_list<int32_t> admis)
{
    for (int32_t a : admis)
        if (code == a)
            return true;
    return false;
}

} // namespace

TEST(ZScanPasseVue, TheCarrierChangedUnderTheHostsCallsIsTheOneTheDriverEndsWith)
{
    struct Cas
    {
        scannersim::SimCarrier passeVue;
        int32_t code; // of the document type's query once the carrier is in
        ZSCANDocType type;
    };
    const Cas cas[] = {
        {scannersim::SimCarrier::Aps, ZSCAN_OK, ZSCANDocTypeAPS},
        {scannersim::SimCarrier::None, ZSCAN_ERR_BAD_DOCUMENT_TYPE, ZSCANDocType135},
        {scannersim::SimCarrier::Film120, ZSCAN_OK, ZSCANDocType120},
        {scannersim::SimCarrier::MountedSlide, ZSCAN_OK, ZSCANDocTypeDia},
        {scannersim::SimCarrier::Film135, ZSCAN_OK, ZSCANDocType135},
    };
    zscan::BuiltinAnalysis analyse;
    const _GIAInterface record = analyse.Interface();
    HoteZScan hote(ProfilSimule("running", [](scannersim::SimProfile& p) { p.filmPresent = true; }));
    HoteZScan::Attend(1500);
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(static_cast<int>(c.passeVue));
        std::atomic<bool> change{false};
        std::thread operateur(
            [&]
            {
                platform::ClockParticipant participant;
                Sleep(120);
                hote.Sim().InsertCarrier(c.passeVue);
                Sleep(1500);
                change = true;
            });
        // Meanwhile the host asks what the current carrier holds, and tries a prescan that ends at once.
        while (!change)
        {
            int32_t presence = -1;
            EXPECT_TRUE(CodeAttendu(ZSCAN_get_film_presence(hote.Handle(), &presence),
                                    {ZSCAN_OK, ZSCAN_ERR_PRESENCE_FAILED}));
            EXPECT_TRUE(CodeAttendu(ZSCAN_get_cartridge_presence(hote.Handle(), &presence),
                                    {ZSCAN_OK, ZSCAN_ERR_PRESENCE_FAILED}));
            const int32_t prescan = ZSCAN_prescan(hote.Handle(), &record);
            EXPECT_TRUE(CodeAttendu(prescan, {ZSCAN_OK, ZSCAN_ERR_PRESCAN_REFUSED})) << prescan;
            if (prescan == ZSCAN_OK)
            {
                EXPECT_EQ(ZSCAN_cancel_current_cycle(hote.Handle()), ZSCAN_OK);
                const std::vector<MSG> messages = HoteZScan::MessagesDuCycle(hote.Fenetre());
                ASSERT_FALSE(messages.empty());
            }
            HoteZScan::Attend(30);
        }
        operateur.join();
        HoteZScan::Attend(1500);
        ZSCANDocType type = ZSCANDocType135;
        ASSERT_EQ(ZSCAN_get_document_type(hote.Handle(), &type), c.code);
        EXPECT_EQ(type, c.type);
    }
    // The last carrier holds the film: its prescan runs whole.
    hote.Sim().SetFilmPresent(true);
    HoteZScan::MessagesEnAttente(hote.Fenetre());
    ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionMiddlePrescan), ZSCAN_OK);
    ASSERT_EQ(ZSCAN_set_document_media(hote.Handle(), ZSCANDocMediaPos), ZSCAN_OK);
    ASSERT_EQ(ZSCAN_prescan(hote.Handle(), &record), ZSCAN_OK);
    const std::vector<UINT> suite = MessagesSansTransferts(HoteZScan::MessagesDuCycle(hote.Fenetre()));
    ASSERT_FALSE(suite.empty());
    EXPECT_EQ(suite.back(), UM_PRESCAN_END);
}
