#pragma once

#include <cstdarg>
#include <string>

// Small text jobs shared across the suite. Narrow text is UTF-8; wide text is
// UTF-16 in 16-bit units.

// printf into a string of any length.
std::string FormateTexte(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormateTexteV(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));

// Parses hexadecimal digits into a 32-bit value; false at the first other character.
bool ToHexa(const char* text, unsigned long& value);

// Index of what in text at or after pos, or -1.
int FindAfterPos(const std::string& text, const char* what, int pos);

void ReplaceInString(std::string& text, char from, char to);

// Copy the text and its terminator; destination holds strlen(source) + 1 bytes.
void ChaineTCharVersChar(const char* source, char* destination);
void ChaineCharVersTChar(const char* source, char* destination);

// destination holds strlen(source) + 1 wide characters.
void ChaineTCharVersWChar(const char* source, unsigned short* destination);

// Writes at most (wide length + 1) bytes, terminator included; a character that
// does not fit whole is left out.
void ChaineWCharVersTChar(const unsigned short* source, char* destination);

// "1023 o", "1 Ko", "1.50 Mo", "2.00 Go": always '.' decimals.
std::string Donne_LibelleTaille(unsigned long size, const char* unit);

// The value of name="value" in text, or empty.
std::string ExtraitArgument(std::string text, std::string name);
