#pragma once

// The bitmap library's warnings go to <root>/Logs/WARNING_Dib.Log.
namespace dib_log
{

void avertir(const char* text);

// The unsupported-depth notice of the palette rule.
void profondeur_non_supportee();

} // namespace dib_log
