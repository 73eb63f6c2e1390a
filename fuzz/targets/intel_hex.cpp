/*
 * Decodes the input from memory and again from a file written with the same text, and requires
 * both to accept or both to refuse it. An accepted text then has its records walked by index, with
 * each length and data pointer checked before the bytes are read, and one index past the end must
 * be refused.
 */
#include "fuzz_input.h"

#include "testsupport/TempFolder.h"

#include "link/FichierHex.h"

#include <string>

// Firmware files in Intel HEX: decoded from memory and from a file alike, and
// an accepted file holds only records a monitor program line can carry.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const testsupport::TempFolder folder("tqfuzz");
    const std::string text(reinterpret_cast<const char*>(data), size);

    CFichierHex decoded;
    const bool accepted = decoded.Decode(text);
    CFichierHex loaded;
    if (loaded.Charge(folder.write("firmware.hex", text).c_str()) != accepted)
        fuzz_finding("a file and the same text in memory decode differently");
    if (!accepted)
        return 0;
    std::size_t sum = 0;
    for (std::size_t i = 0; i < decoded.Donne_NbEnregistrements(); ++i)
    {
        CFichierHex::Enregistrement record;
        if (!decoded.Donne_Enregistrement(i, record))
            fuzz_finding("a counted record cannot be read");
        if (record.dwLongueur > CFichierHex::LONGUEUR_MAX_ENREGISTREMENT ||
            (record.dwLongueur && !record.pData))
            fuzz_finding("an accepted record no program line can carry");
        // Reads each byte the record claims to hold, not just its pointer.
        for (std::uint32_t n = 0; n < record.dwLongueur; ++n)
            sum += record.pData[n];
    }
    CFichierHex::Enregistrement past;
    if (decoded.Donne_Enregistrement(decoded.Donne_NbEnregistrements(), past))
        fuzz_finding("a record past the last one reads");
    // Masking with 0 returns 0 for any sum, while the sum still counts as used.
    return static_cast<int>(sum & 0);
}
