// The "(IN)" lines name the enumeration values, and a value outside its group is shown without reading
// past the names.
#include "ZScanTestSupport.h"

TEST(ZScanTraces, EnumerationArgumentsArePrintedByTheirNames)
{
    HoteZScan hote;
    ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionHighScan);
    ZSCAN_set_spk_state(hote.Handle(), ZSCANUseSpkYes, static_cast<ZSCANSpkQuality>(1000000));
    ZSCAN_set_document_size(hote.Handle(), ZSCANDocType120, ZSCANDocSize6X4_5);
    ZSCAN_set_hr_output_formatstring(hote.Handle(), "img_%03d.jpg");
    const auto textes = hote.Textes();
    EXPECT_TRUE(ContientTrace(textes, "ScanInterf ZSCAN_set_resolution(IN)["))
        << ::testing::PrintToString(textes);
    EXPECT_TRUE(ContientTrace(textes, "]: resolution ZSCANResolutionHighScan"));
    EXPECT_TRUE(ContientTrace(textes, "]: use_spk ZSCANUseSpkYes quality unknown"));
    EXPECT_TRUE(ContientTrace(textes, "]: doctype ZSCANDocType120 size_id 6X4,5"));
    // The pattern is shown as it names image 0.
    EXPECT_TRUE(ContientTrace(textes, "]: format img_000.jpg"));
}

TEST(ZScanTraces, TheFilmBarcodeIsTracedFieldByFieldAfterItIsRead)
{
    HoteZScan hote;
    ZSCANFilmBarcode codeBarre{};
    ASSERT_EQ(ZSCAN_get_film_barcode(hote.Handle(), &codeBarre), ZSCAN_OK);
    const auto textes = hote.Textes();
    EXPECT_TRUE(ContientTrace(textes, "]: barcode.flags............. 0"));
    EXPECT_TRUE(ContientTrace(textes, "]: barcode.aps.frame_count... 0"));
}
