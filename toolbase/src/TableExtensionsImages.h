#pragma once

#include <string>

// The process-wide table of image extensions, loaded from a settings section.
namespace table_extensions_images
{

void Charge(const char* iniFile, const char* section);
// Whether the first entry named like extension (case ignored) is flagged.
bool EstImage(const std::string& extension);

} // namespace table_extensions_images
