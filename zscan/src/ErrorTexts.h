#pragma once

#include <cstdint>
#include <string>

namespace zscan
{

// "0x8000000D the prescan was refused": a ZSCAN_* return code and what the driver means by it.
std::string ReturnCodeText(std::int32_t code);

// "[0xC009] ... , action [0x0005] ...": a scanner error and its action, with the driver's texts.
std::string ScannerErrorText(int code, int action);

} // namespace zscan
