#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The raw inputs and produced tracks written for analysis while MTR_DATADUMP is set.
namespace mtr_dump
{

// True while MTR_DATADUMP is set to a non-empty value.
bool Enabled();
// "<kind>[_<frame>]_<yyyymmdd>_<hhmmss><extension>" from the local time.
std::string Name(const char* kind, std::optional<uint32_t> frameNumber, const char* extension);
// Into the owner-only folder "MOFData" of the temporary folder; errors are ignored.
void Write(const std::string& name, const void* bytes, size_t size);
// To a file the caller named; errors are ignored.
void WriteTo(const char* path, const void* bytes, size_t size);

} // namespace mtr_dump
