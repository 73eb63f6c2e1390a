#pragma once

#include <string>

// A register value as a page stores or takes it: "B"/"b" + binary digits,
// "X"/"x" + hexadecimal digits, anything else signed decimal; an empty text is
// 0. A binary text with a character other than 0 or 1, or a hexadecimal text
// that does not read, shows its message (the page's language) and gives 0.
int ConvertitValeur(const std::string& texte, const char* messageBinaire, const char* messageHexa);
