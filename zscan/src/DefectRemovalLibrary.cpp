/*
 * Puts the chosen defect-removal library into the driver's constants file and tells whether that
 * library's counts mean anything.
 */
#include "DefectRemovalLibrary.h"

#include "toolbase/Ini.h"

#include <system_error>

namespace zscan
{

bool NameDefectRemovalLibrary(const std::filesystem::path& root, const std::string& library,
                              std::string& error)
{
    const std::filesystem::path constants = root / "Tq4400" / "Constantes" / "tq4400data.cst";
    std::error_code ec;
    // With ec given, a failing file query counts as a missing file instead of throwing.
    if (!std::filesystem::is_regular_file(constants, ec))
    {
        error = "the driver's constants file " + constants.string() + " is missing";
        return false;
    }
    // For xspk, DLL_NAME becomes "xspk.dll"; the section stays SPK.
    const std::string name = library + ".dll";
    if (!CIni(constants.c_str()).Affecte(name.c_str(), "DLL_NAME", "SPK"))
    {
        error = "cannot name the defect-removal library in " + constants.string();
        return false;
    }
    return true;
}

bool KeepsDefectCount(const std::string& library)
{
    return library == "spk";
}

} // namespace zscan
