#include "fuzz_input.h"
#include "records/title_call.h"

#include "testsupport/TempFolder.h"

#include "magtrack/MTRTitleDatabase.h"

#include <string>
#include <vector>

// APS title database files: loaded, then titles looked up and film text
// decoded and encoded in a language of the file. Text that encodes decodes
// back to itself.

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const testsupport::TempFolder folder("tqfuzz");
    FuzzInput input(data, size);
    const auto call = input.take<TitleCall>();
    const auto text = input.takeBytes(call.textCount);
    const auto file = input.rest();

    CMTRTitleDatabase database;
    if (database.Load(folder.write("titles.dat", std::string(file.begin(), file.end())).c_str()) != 0)
        return 0;
    std::u16string first, second;
    database.LookupTitle(call.language, call.code, first, second);

    std::u16string decoded;
    bool endMarker = false;
    if (database.Decode(call.language, text.data(), text.size(), decoded, endMarker) != 0)
        return 0;
    std::vector<std::uint8_t> encoded;
    if (database.Encode(call.language, decoded.data(), decoded.size(), false, encoded) != 0)
        return 0;
    std::u16string again;
    if (database.Decode(call.language, encoded.data(), encoded.size(), again, endMarker) != 0 ||
        again != decoded)
        fuzz_finding("encoded text does not decode back to itself");
    return 0;
}
