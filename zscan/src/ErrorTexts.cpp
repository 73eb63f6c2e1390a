/*
 * Turns the driver's return codes and the scanner's error and action codes into one-line messages,
 * each starting with the number in hexadecimal so that a code without a text can still be
 * identified.
 */
#include "ErrorTexts.h"

#include "link/TextesGS.h"
#include "tq4400/ZScanTypes.h"

#include <cstdio>
#include <map>

namespace zscan
{

std::string ReturnCodeText(std::int32_t code)
{
    // Built once, at the first call, and only read afterwards.
    static const std::map<std::int32_t, const char*> TEXTS = {
        {ZSCAN_ERR_NULL_POINTER, "a pointer argument is null"},
        {ZSCAN_ERR_BUFFER_TOO_SMALL, "the buffer is too small for the path"},
        {ZSCAN_ERR_INVALID_HANDLE, "the scanner handle is not an open scanner"},
        {ZSCAN_ERR_INVALID_ARGUMENT, "a value or index is out of range, or the request was refused"},
        {ZSCAN_ERR_NO_SCANNER, "no scanner of the supported models was found, or its link did not open"},
        {ZSCAN_ERR_RESET_FAILED, "the reset and initialisation of the scanner failed"},
        {ZSCAN_ERR_UNUSED, "unexpected code"},
        {ZSCAN_ERR_PRESENCE_FAILED, "the presence query failed"},
        {ZSCAN_ERR_BAD_RESOLUTION, "the resolution is not one the scanner knows"},
        {ZSCAN_ERR_BAD_DOCUMENT_TYPE, "the document type is not one the scanner knows"},
        {ZSCAN_ERR_BAD_MEDIA, "the media is not one the scanner knows"},
        {ZSCAN_ERR_BAD_DOCUMENT_SIZE, "the document size read back is not a 120 size"},
        {ZSCAN_ERR_PRESCAN_REFUSED, "the prescan was refused"},
        {ZSCAN_ERR_SCAN_REFUSED, "the scan was refused"},
        {ZSCAN_ERR_CANCEL_REFUSED, "cancelling the cycle was refused"},
        {ZSCAN_ERR_FRAMING_REFUSED, "the new framing was refused"},
        {ZSCAN_ERR_NOT_A_WINDOW, "the message window is not a window"},
        {ZSCAN_ERR_CAPABILITY_READ, "reading the scanner's capability failed"},
    };
    // Sixteen characters are enough: "0x", eight digits and the terminator take eleven. The
    // unsigned cast prints a negative code as its bit pattern, so -1 gives 0xFFFFFFFF.
    char number[16];
    std::snprintf(number, sizeof number, "0x%08X", static_cast<unsigned>(code));
    const auto found = TEXTS.find(code);
    return std::string(number) + " " + (found != TEXTS.end() ? found->second : "unknown code");
}

std::string ScannerErrorText(int code, int action)
{
    // snprintf cuts a longer message at 255 characters rather than overrun the buffer. The masks
    // keep the low 16 bits, so a sign-extended code such as -16375 prints as 0xC009.
    char text[256];
    std::snprintf(text, sizeof text, "[0x%04X] %s, action [0x%04X] %s", static_cast<unsigned>(code) & 0xFFFF,
                  TexteErreurGS(code), static_cast<unsigned>(action) & 0xFFFF, TexteActionGS(action));
    return text;
}

} // namespace zscan
