/*
 * Checks that register values and short texts survive the exchange with an edit, in both
 * directions: false writes to the edit, true reads from it.
 */
#include "shell/DDXTextRadix.h"
#include "shell/TexteRadix.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace
{

TEST(RegisterExchange, ShowsAndReadsBackEveryRadixThroughAnEdit)
{
    QLineEdit edit;
    for (const std::uint32_t value : {0u, 255u, 0x40000000u, 0xFFFFFFFFu, 0x80000001u})
        for (const int mode : {RADIX_HEXA, RADIX_BINAIRE, RADIX_DECIMAL})
        {
            std::uint32_t shown = value;
            DDX_TextRadix(false, &edit, shown, mode);
            // Differs from all the values tested, so a read that did nothing would be noticed.
            std::uint32_t read = 12345;
            DDX_TextRadix(true, &edit, read, mode);
            EXPECT_EQ(read, value) << edit.text().toStdString();
        }
}

TEST(RegisterExchange, SignedValuesKeepTheirBits)
{
    QLineEdit edit;
    int value = -1;
    DDX_TextRadixInt(false, &edit, value, RADIX_HEXA);
    EXPECT_EQ(edit.text(), "xffffffff");
    // The b prefix wins over the hexadecimal mode passed in: 101 is read as binary, giving 5.
    edit.setText("b101");
    DDX_TextRadixInt(true, &edit, value, RADIX_HEXA);
    EXPECT_EQ(value, 5);
    // Without an edit the value stays unchanged.
    DDX_TextRadixInt(true, nullptr, value, RADIX_HEXA);
    EXPECT_EQ(value, 5);
}

TEST(RegisterExchange, AShortTextIsReadUpToThirtyOneCharacters)
{
    QLineEdit edit;
    std::string text = "label";
    DDX_TextCourt(false, &edit, text);
    EXPECT_EQ(edit.text(), "label");
    edit.setText(QString(40, 'a'));
    DDX_TextCourt(true, &edit, text);
    EXPECT_EQ(text, std::string(31, 'a'));
}

} // namespace
