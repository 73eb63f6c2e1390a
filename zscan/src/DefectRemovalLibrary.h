#pragma once

#include <filesystem>
#include <string>

namespace zscan
{

// Names the defect-removal library the driver loads, spk or xspk, in the driver's constants file
// under the data root ([SPK] DLL_NAME). The driver reads that file at each opening; a bare name
// only, so the library is looked for beside the driver. False with a message when the file is not
// there to write.
bool NameDefectRemovalLibrary(const std::filesystem::path& root, const std::string& library,
                              std::string& error);

// Whether the library counts the defects it removes. spk does; xspk answers the count call without
// writing a count, so the 0 the driver logs for it was never measured.
bool KeepsDefectCount(const std::string& library);

} // namespace zscan
