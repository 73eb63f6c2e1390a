/*
 * Renders one received block as a single line of text. The function code, the block's size and,
 * for 0x1003, its first byte choose the format; a nonzero result is appended as eight hex digits.
 */
#include <scannersim/ReceivedBlock.h>

#include "Bytes.h"

#include <cstdio>

namespace scannersim
{

std::string ReceivedBlock::Text() const
{
    char line[128];
    // Bytes are read only after a size check, so a 0x1001 to 0x1003 block of another size gets the
    // general ESC form, which needs just its length.
    const std::uint8_t* b = block.data();
    if (function == 0x1001 && block.size() == 6)
        std::snprintf(line, sizeof line, "MON %02X v=%u len=%u", b[2], b[3], dataSize);
    else if (function == 0x1002 && block.size() == 16)
        std::snprintf(line, sizeof line, "CTL %02X p1=%u p2=%u len=%u", b[2], b[3], GetBe32(b + 6),
                      GetBe32(b + 10));
    else if (function == 0x1003 && block.size() == 16 && b[0] == 0x88)
        std::snprintf(line, sizeof line, "RD flags=%02X len=%u", b[2], GetBe32(b + 10));
    else if (function == 0x1003 && block.size() == 16)
        std::snprintf(line, sizeof line, "STA %02X p1=%u p2=%u len=%u", b[2], b[3], GetBe32(b + 6),
                      GetBe32(b + 10));
    else if (function == 0x1004)
        std::snprintf(line, sizeof line, "ID len=%u", dataSize);
    else
        std::snprintf(line, sizeof line, "ESC %04X in=%zu len=%u", function, block.size(), dataSize);
    std::string text = line;
    if (result != 0)
    {
        // The mark, eight digits and the terminator take 11 bytes.
        char failure[16];
        std::snprintf(failure, sizeof failure, " !%08X", result);
        text += failure;
    }
    return text;
}

} // namespace scannersim
