// What the settings and queries answer through the interface: conversions of the enumerations, the
// document size lists, the image paths and the capabilities of a manual framing.
#include "ZScanTestSupport.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "interface/RegistreScanners.h"
#include "scanner/ScannerTq4400.h"
#include "testsupport/TempFolder.h"

namespace
{

std::vector<int32_t> Identifiants(const ZSCANDocSize* tailles, int32_t nb)
{
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < nb; ++i)
        ids.push_back(tailles[i].id);
    return ids;
}

} // namespace

TEST(ZScanReglages, ResolutionsAndMediaGoThroughTheirTablesBothWays)
{
    HoteZScan hote;
    // The worker takes the carrier found at opening as just inserted, which sets the media to negative:
    // a media set before it has acted would be overwritten.
    HoteZScan::Attend(1500);
    for (const ZSCANResolution r : {ZSCANResolutionMiddlePrescan, ZSCANResolutionHighPrescan,
                                    ZSCANResolutionMiddleScan, ZSCANResolutionHighScan})
    {
        ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), r), ZSCAN_OK);
        ZSCANResolution lue = static_cast<ZSCANResolution>(-1);
        ASSERT_EQ(ZSCAN_get_resolution(hote.Handle(), &lue), ZSCAN_OK);
        EXPECT_EQ(lue, r);
    }
    for (const ZSCANDocMedia media : {ZSCANDocMediaNeg, ZSCANDocMediaPos, ZSCANDocMediaBW})
    {
        ASSERT_EQ(ZSCAN_set_document_media(hote.Handle(), media), ZSCAN_OK);
        ZSCANDocMedia lu = static_cast<ZSCANDocMedia>(-1);
        ASSERT_EQ(ZSCAN_get_document_media(hote.Handle(), &lu), ZSCAN_OK);
        EXPECT_EQ(lu, media);
    }
    // The 135 carrier stands in the simulated scanner.
    ZSCANDocType type = static_cast<ZSCANDocType>(-1);
    ASSERT_EQ(ZSCAN_get_document_type(hote.Handle(), &type), ZSCAN_OK);
    EXPECT_EQ(type, ZSCANDocType135);
}

TEST(ZScanReglages, WithoutACarrierTheDocumentTypeHasNoInterfaceValue)
{
    HoteZScan hote;
    hote.Sim().InsertCarrier(scannersim::SimCarrier::None);
    ZSCANDocType type = ZSCANDocTypeAPS;
    EXPECT_EQ(ZSCAN_get_document_type(hote.Handle(), &type), ZSCAN_ERR_BAD_DOCUMENT_TYPE);
    EXPECT_EQ(type, ZSCANDocTypeAPS);
}

TEST(ZScanReglages, DefectRemovalKeepsOnlyYesAndHighAnythingElseReadsAsNoAndLow)
{
    HoteZScan hote;
    struct Cas
    {
        int use, quality;
        ZSCANUseSpk utilise;
        ZSCANSpkQuality qualite;
    };
    for (const Cas& c :
         {Cas{1, 2, ZSCANUseSpkYes, ZSCANSpkQualityHigh}, Cas{1, 1, ZSCANUseSpkYes, ZSCANSpkQualityLow},
          Cas{7, 7, ZSCANUseSpkNo, ZSCANSpkQualityLow}, Cas{0, 2, ZSCANUseSpkNo, ZSCANSpkQualityHigh}})
    {
        ASSERT_EQ(ZSCAN_set_spk_state(hote.Handle(), ZSCANUseSpk(c.use), ZSCANSpkQuality(c.quality)),
                  ZSCAN_OK);
        ZSCANUseSpk utilise{};
        ZSCANSpkQuality qualite{};
        ASSERT_EQ(ZSCAN_get_spk_state(hote.Handle(), &utilise, &qualite), ZSCAN_OK);
        EXPECT_EQ(utilise, c.utilise) << c.use << " " << c.quality;
        EXPECT_EQ(qualite, c.qualite) << c.use << " " << c.quality;
    }
}

TEST(ZScanReglages, EachDocumentTypeOffersItsSizes)
{
    HoteZScan hote;
    ZSCANDocSize tailles[8]{};
    int32_t nb = -1;
    ASSERT_EQ(ZSCAN_get_supported_document_sizes_for_resolution(hote.Handle(), ZSCANDocType135,
                                                                ZSCANResolutionHighScan, 8, tailles, &nb),
              ZSCAN_OK);
    ASSERT_EQ(nb, 1);
    EXPECT_STREQ(tailles[0].name, "24X36");
    EXPECT_EQ(tailles[0].ratio, 1.5f);
    ASSERT_EQ(ZSCAN_get_supported_document_sizes_for_resolution(
                  hote.Handle(), ZSCANDocTypeAPS, ZSCANResolutionMiddlePrescan, 1, tailles, &nb),
              ZSCAN_OK);
    ASSERT_EQ(nb, 1);
    EXPECT_STREQ(tailles[0].name, "Aps");
    EXPECT_EQ(tailles[0].id, ZSCANDocSizeAps);

    // 120 at a middle resolution: eight sizes, "Auto" first with no ratio.
    ASSERT_EQ(ZSCAN_get_supported_document_sizes_for_resolution(hote.Handle(), ZSCANDocType120,
                                                                ZSCANResolutionMiddleScan, 8, tailles, &nb),
              ZSCAN_OK);
    EXPECT_EQ(Identifiants(tailles, nb), (std::vector<int32_t>{0, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(tailles[0].ratio, 0.0f);
    EXPECT_STREQ(tailles[1].name, "6X4,5");
    EXPECT_NEAR(tailles[1].ratio, 0.763636f, 1e-6);
    EXPECT_EQ(tailles[7].ratio, 3.0f);

    // A list one short is refused, but the host learns how long it must be.
    nb = -1;
    EXPECT_EQ(ZSCAN_get_supported_document_sizes_for_resolution(hote.Handle(), ZSCANDocType120,
                                                                ZSCANResolutionMiddleScan, 7, tailles, &nb),
              ZSCAN_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(nb, 8);

    // The simulated scanner is not the Pro model: no 120 at high resolution.
    nb = -1;
    EXPECT_EQ(ZSCAN_get_supported_document_sizes_for_resolution(hote.Handle(), ZSCANDocType120,
                                                                ZSCANResolutionHighPrescan, 0, tailles, &nb),
              ZSCAN_OK);
    EXPECT_EQ(nb, 0);

    // Without a resolution argument the current one counts.
    ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionHighScan), ZSCAN_OK);
    nb = -1;
    EXPECT_EQ(ZSCAN_get_supported_document_sizes(hote.Handle(), ZSCANDocType120, 8, tailles, &nb), ZSCAN_OK);
    EXPECT_EQ(nb, 0);
}

TEST(ZScanReglages, A120SizeIsKeptWhileTheOtherTypesAnswerTheirFixedSize)
{
    HoteZScan hote;
    int32_t id = -1;
    ASSERT_EQ(ZSCAN_set_document_size(hote.Handle(), ZSCANDocType135, ZSCANDocSizeManual), ZSCAN_OK);
    ASSERT_EQ(ZSCAN_get_document_size(hote.Handle(), ZSCANDocType135, ZSCANDocUserSize, &id), ZSCAN_OK);
    EXPECT_EQ(id, ZSCANDocSize24X36);
    ASSERT_EQ(ZSCAN_set_document_size(hote.Handle(), ZSCANDocTypeAPS, 77), ZSCAN_OK) << "ignored";
    ASSERT_EQ(ZSCAN_get_document_size(hote.Handle(), ZSCANDocTypeAPS, ZSCANDocRealSize, &id), ZSCAN_OK);
    EXPECT_EQ(id, ZSCANDocSizeAps);
    ASSERT_EQ(ZSCAN_set_document_size(hote.Handle(), ZSCANDocType120, ZSCANDocSize6X9), ZSCAN_OK);
    ASSERT_EQ(ZSCAN_get_document_size(hote.Handle(), ZSCANDocType120, ZSCANDocUserSize, &id), ZSCAN_OK);
    EXPECT_EQ(id, ZSCANDocSize6X9);
    // "Manual" is a 135 choice only; a 120 size read back as "Manual" is not a 120 size.
    ASSERT_EQ(ZSCAN_set_document_size(hote.Handle(), ZSCANDocType135, ZSCANDocSizeManual), ZSCAN_OK);
    id = -1;
    EXPECT_EQ(ZSCAN_get_document_size(hote.Handle(), ZSCANDocType120, ZSCANDocUserSize, &id),
              ZSCAN_ERR_BAD_DOCUMENT_SIZE);
    EXPECT_EQ(id, -1);
}

TEST(ZScanReglages, TheFirstImageNumberIsKept)
{
    HoteZScan hote;
    ASSERT_EQ(ZSCAN_set_first_document_index(hote.Handle(), 12), ZSCAN_OK);
    int32_t premier = -1;
    ASSERT_EQ(ZSCAN_get_first_document_index(hote.Handle(), &premier), ZSCAN_OK);
    EXPECT_EQ(premier, 12);
}

TEST(ZScanReglages, APatternIsRefusedWhenAPhotoItCouldNameHasNoFileNameAndThePatternInUseIsKept)
{
    testsupport::TempFolder sortie("motifs_noms");
    const std::string dossier = sortie.path().string();
    for (const char* lot : {"0", "1"})
        std::filesystem::create_directories(sortie.path() / lot);
    HoteZScan hote;
    ASSERT_EQ(ZSCAN_set_hr_output_formatstring(hote.Handle(), (dossier + "/garde%04d.jpg").c_str()),
              ZSCAN_OK);
    const auto objet = CRegistreScanners::Instance().Trouve(hote.Handle());
    ASSERT_TRUE(objet);
    // Each would have let a whole film be scanned for photos that could not be saved, or saved over each
    // other.
    for (const std::string& motif :
         {dossier + "/scan%0255d.jpg", dossier + "/" + std::string(249, 'n') + "%.0d",
          dossier + "/lot%d/scan.jpg", dossier + "/%d/../scan.jpg"})
    {
        EXPECT_EQ(ZSCAN_set_hr_output_formatstring(hote.Handle(), motif.c_str()), ZSCAN_ERR_INVALID_ARGUMENT)
            << motif;
        EXPECT_EQ(objet->CheminImageScannee(3), dossier + "/garde0003.jpg") << motif;
    }
    EXPECT_FALSE(std::filesystem::exists(sortie.path() / "lot%d")) << "nothing was made";

    // At the limit the name is taken, and its temporary is a file of the folder.
    ASSERT_EQ(ZSCAN_set_hr_output_formatstring(hote.Handle(), (dossier + "/%0248d").c_str()), ZSCAN_OK);
    const std::string temporaire = objet->CheminImageScannee(3) + ".XXXXXX";
    EXPECT_TRUE(std::ofstream(temporaire).good()) << temporaire;
}

TEST(ZScanReglages, AManualFramingIsBoundedByBothChannelsMemoryAndItsMinimumFollowsTheResolution)
{
    HoteZScan hote;
    int32_t maximum = -1;
    int32_t minimum = -1;
    ASSERT_EQ(ZSCAN_get_manual_framing_capabilities(hote.Handle(), ZSCANDocType135, ZSCANResolutionHighScan,
                                                    &maximum, &minimum),
              ZSCAN_OK);
    EXPECT_EQ(minimum, 125);
    EXPECT_GT(maximum, 0);
    const int32_t maximumHaut = maximum;
    ASSERT_EQ(ZSCAN_get_manual_framing_capabilities(hote.Handle(), ZSCANDocType135,
                                                    ZSCANResolutionMiddlePrescan, &maximum, &minimum),
              ZSCAN_OK);
    EXPECT_EQ(minimum, 250);
    EXPECT_NE(maximum, maximumHaut);

    // Half the memory, half the length (to the truncation).
    hote.Sim().SetPhotoMemory(0x08000000);
    int32_t moitie = -1;
    ASSERT_EQ(ZSCAN_get_manual_framing_capabilities(hote.Handle(), ZSCANDocType135, ZSCANResolutionHighScan,
                                                    &moitie, &minimum),
              ZSCAN_OK);
    EXPECT_NEAR(moitie, maximumHaut / 2, 1);

    // The capacity read of the infrared channel fails.
    hote.Sim().FailCommandAfter(0x1003, 0x03, 1);
    maximum = minimum = -1;
    EXPECT_EQ(ZSCAN_get_manual_framing_capabilities(hote.Handle(), ZSCANDocType135, ZSCANResolutionHighScan,
                                                    &maximum, &minimum),
              ZSCAN_ERR_CAPABILITY_READ);
    EXPECT_EQ(maximum, -1);
}

TEST(ZScanReglages, AFailedConfigurationCheckIsAnsweredInTheOutputNotAsTheResult)
{
    HoteZScan juste;
    int32_t code = 99;
    EXPECT_EQ(ZSCAN_check_config_code(juste.Handle(), ZSCANCheckEmbedded, &code), ZSCAN_OK);
    EXPECT_EQ(code, 0);
    juste.Ferme();

    // A motor firmware the driver was not built for: only the global check looks at the scanner's modules.
    HoteZScan ancien(ProfilSimule("running", [](scannersim::SimProfile& p) { p.versions[3][0] = 25; }));
    code = 99;
    EXPECT_EQ(ZSCAN_check_config_code(ancien.Handle(), ZSCANCheckDriver, &code), ZSCAN_OK);
    EXPECT_LT(code, 0);
    code = 99;
    EXPECT_EQ(ZSCAN_check_config_code(ancien.Handle(), ZSCANCheckEmbedded, &code), ZSCAN_OK);
    EXPECT_EQ(code, 0);
}
