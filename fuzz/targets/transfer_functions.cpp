/*
 * Takes a key prefix and an INI body from one input and drives a curve object through load,
 * evaluation, save and reload. A refused load or save ends the run quietly; only a failed
 * comparison after a successful save is a finding.
 */
#include "fuzz_input.h"

#include "testsupport/TempFolder.h"

#include "toolbase/FonctionRGB_Base.h"

#include "platform/profile.h"

#include <cstdio>
#include <string>

// Transfer-function sections of INI files: read, evaluated and inverted on
// every channel, and written back, which reads again as the same points.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const testsupport::TempFolder folder("tqfuzz");
    FuzzInput input(data, size);
    const std::string prefix = input.takeText(8);
    const auto bytes = input.rest();
    const std::string file = folder.write("function.ini", std::string(bytes.begin(), bytes.end()));
    // The folder is static, so each input rewrites the same path; the all-null call flushes cached
    // profile data that could still describe the previous input.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());

    CFonctionRGB_Base function;
    if (!function.Lecture_INI(file.c_str(), "Fonction", prefix.c_str()))
        return 0;
    for (int channel = -1; channel <= 3; ++channel)
    {
        function.Max(channel);
        function.Min(channel);
        // Results are dropped: these calls only exercise the curve, far outside its usual range
        // too.
        for (double x : {-1e9, -1.0, 0.0, 0.5, 127.0, 255.0, 4095.0, 1e9})
        {
            function.f(channel, x);
            function.f_1(channel, x);
        }
    }
    const std::string copy = folder.file("function_copy.ini");
    // A copy left by an earlier input could otherwise mix its keys into this save.
    std::remove(copy.c_str());
    if (!function.Sauvegarde_INI(copy.c_str(), "Fonction", prefix.c_str()))
        return 0;
    CFonctionRGB_Base back;
    if (!back.Lecture_INI(copy.c_str(), "Fonction", prefix.c_str()) ||
        back.Donne_NbPoints() != function.Donne_NbPoints())
        fuzz_finding("a written function does not read back with its points");
    return 0;
}
