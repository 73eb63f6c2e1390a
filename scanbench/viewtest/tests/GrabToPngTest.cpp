/*
 * Grabs a plain coloured widget that was never shown, then reads the file back to check its name,
 * size and colour.
 */
#include "viewtest/GrabToPng.h"

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

TEST(GrabToPngTest, WritesTheWidgetAsItLooksUnderTheTestName)
{
    QWidget widget;
    widget.resize(32, 16);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, QColor(10, 200, 30));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);

    const std::filesystem::path file = viewtest::grab_to_png(widget, "green");

    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.filename(), "GrabToPngTest_WritesTheWidgetAsItLooksUnderTheTestName_green.png");
    QImage image(QString::fromStdString(file.string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(32, 16));
    // PNG is lossless, so the colour can be compared exactly.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(10, 200, 30));
}

} // namespace
