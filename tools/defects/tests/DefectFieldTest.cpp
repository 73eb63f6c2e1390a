/*
 * Checks the defect field in two ways: randomly laid fields are compared by seed and against their
 * area, and fields built from explicit shapes are probed at points worked out by hand. The same
 * explicit field is also painted into an image, so that point queries and pixels are held to one
 * geometry.
 */
#include "defects/DefectField.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

defects::DefectLayout Layout(std::uint32_t seed)
{
    defects::DefectLayout layout;
    layout.alongBegin = 100;
    layout.alongEnd = 900;
    layout.acrossBegin = 50;
    layout.acrossEnd = 450;
    layout.dustCount = 20;
    layout.scratchCount = 2;
    layout.seed = seed;
    return layout;
}

TEST(DefectFieldTest, SameSeedLaysTheSameDefectsInsideTheArea)
{
    const defects::DefectField first(Layout(7));
    const defects::DefectField again(Layout(7));
    const defects::DefectField other(Layout(8));
    // Stops the test on a size mismatch, since the loop indexes both lists with one counter.
    ASSERT_EQ(first.dust().size(), again.dust().size());
    for (std::size_t i = 0; i < first.dust().size(); ++i)
    {
        EXPECT_EQ(first.dust()[i].along, again.dust()[i].along);
        EXPECT_EQ(first.dust()[i].across, again.dust()[i].across);
        EXPECT_GE(first.dust()[i].along, 100.0);
        EXPECT_LT(first.dust()[i].along, 900.0);
        EXPECT_GE(first.dust()[i].across, 50.0);
        EXPECT_LT(first.dust()[i].across, 450.0);
    }
    EXPECT_NE(first.dust()[0].along, other.dust()[0].along);
    for (const auto& scratch : first.scratches())
    {
        EXPECT_GE(scratch.alongBegin, 100.0);
        EXPECT_LE(scratch.alongEnd, 900.0);
    }
}

TEST(DefectFieldTest, SpansOpacityAndPaintingAgree)
{
    // The first speck covers rows 190 to 210 and columns 295 to 305 at its widest. The scratch
    // moves 40 columns over 400 rows, so at row 600 it is centred on 70.
    const defects::DefectField field({{200, 300, 10, 5, 1.0}, {600, 100, 4, 4, 0.5}},
                                     {{400, 50, 800, 90, 1.5, 1.0}});
    EXPECT_DOUBLE_EQ(field.opacityAt(200, 300), 1.0);
    EXPECT_DOUBLE_EQ(field.opacityAt(200, 306), 0.0); // outside the short axis
    EXPECT_DOUBLE_EQ(field.opacityAt(211, 300), 0.0); // outside the long axis
    EXPECT_DOUBLE_EQ(field.opacityAt(600, 100), 0.5);
    EXPECT_DOUBLE_EQ(field.opacityAt(600, 70), 1.0); // the scratch halfway: 50 + 20
    EXPECT_DOUBLE_EQ(field.opacityAt(399, 50), 0.0);

    // An image at half the film's resolution across, one row per film row from row 150.
    const int width = 250, height = 600;
    std::vector<std::uint8_t> image(std::size_t(width) * height, 200);
    // Image row r shows film row 150 + r and column c shows film column 2c, hence the subtraction
    // of 150 and the halved columns below.
    field.paint(image.data(), width, height, width, {150, 1, 0, 2}, 0);
    auto at = [&](int row, int column) { return image[std::size_t(row) * width + column]; };
    EXPECT_EQ(at(200 - 150, 150), 0);   // dust centre (300 across)
    EXPECT_EQ(at(600 - 150, 50), 100);  // half-opaque speck over 200
    // The scratch spans 68.5 to 71.5 here, which at two film columns per pixel leaves column 35
    // alone.
    EXPECT_EQ(at(600 - 150, 35), 0);    // scratch at 70 across
    EXPECT_EQ(at(300 - 150, 150), 200); // clear film
}

// The speck has no radius along the film and the scratch begins and ends on row 400. Both must go,
// and a query on the emptied field must still return 0.
TEST(DefectFieldTest, DefectsWithoutExtentAreDropped)
{
    const defects::DefectField field({{200, 300, 0, 5, 1.0}}, {{400, 50, 400, 90, 1.5, 1.0}});
    EXPECT_TRUE(field.empty());
    EXPECT_DOUBLE_EQ(field.opacityAt(200, 300), 0.0);
}

} // namespace
