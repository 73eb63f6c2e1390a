#include "fuzz_input.h"

#include "platform/profile.h"
#include "testsupport/TempFolder.h"

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// INI files read, listed and written back through the Win32-shaped calls.
namespace
{

using Listing = std::function<DWORD(LPSTR, DWORD)>;

// Lists into an exactly sized buffer (so a write past it is caught) and checks
// the list rules: inside the buffer, double-null ended when size >= 2.
std::vector<char> list_into(const Listing& call, DWORD size)
{
    std::vector<char> buffer(size);
    const DWORD got = call(buffer.data(), size);
    if (size == 0 || size == 1)
    {
        if (got != 0 || (size == 1 && buffer[0] != '\0'))
            fuzz_finding("listing into a buffer of under two bytes");
        return {};
    }
    if (got > size - 1)
        fuzz_finding("listing length beyond its buffer");
    // The final null follows either the last name's own null or, in a cut list, one more null.
    const bool doubleNull =
        got == 0 ? buffer[1] == '\0' : buffer[got - 1] == '\0' || (got + 1 < size && buffer[got + 1] == '\0');
    if (buffer[got] != '\0' || !doubleNull)
        fuzz_finding("listing not double-null ended");
    buffer.resize(got);
    return buffer;
}

std::vector<std::string> names_of(const std::vector<char>& list)
{
    std::vector<std::string> names;
    std::string name;
    for (char c : list)
    {
        if (c != '\0')
        {
            name += c;
            continue;
        }
        names.push_back(name);
        name.clear();
    }
    return names;
}

// Every size near the whole listing's, and a few small ones.
void check_sizes(const Listing& call)
{
    const auto whole = list_into(call, 1 << 16);
    const DWORD full = static_cast<DWORD>(whole.size());
    for (DWORD size : {0u, 1u, 2u, 3u, full > 0 ? full - 1 : 0u, full, full + 1, full + 2})
        list_into(call, size);
}

// Only letters and digits, so the value reads back exactly as written.
std::string plain(std::string text)
{
    for (char& c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = 'x';
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const testsupport::TempFolder folder("tqfuzz");
    FuzzInput input(data, size);
    const std::string key = input.takeText(16);
    const std::string value = plain(input.takeText(16));
    const auto content = input.rest();
    const std::string path = folder.write("fuzz.ini", std::string(content.begin(), content.end()));
    const char* file = path.c_str();
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, file);

    check_sizes([&](LPSTR b, DWORD n) { return GetPrivateProfileSectionNamesA(b, n, file); });
    const auto sections = names_of(list_into(
        [&](LPSTR b, DWORD n) { return GetPrivateProfileStringA(nullptr, "", "", b, n, file); }, 1 << 16));
    char text[64];
    for (const auto& section : sections)
    {
        if (section.empty())
            fuzz_finding("an empty section name was listed");
        const Listing keys = [&](LPSTR b, DWORD n)
        { return GetPrivateProfileStringA(section.c_str(), nullptr, "", b, n, file); };
        check_sizes(keys);
        check_sizes([&](LPSTR b, DWORD n) { return GetPrivateProfileSectionA(section.c_str(), b, n, file); });
        for (const auto& name : names_of(list_into(keys, 1 << 16)))
        {
            if (name.empty())
                fuzz_finding("an empty key name was listed");
            GetPrivateProfileStringA(section.c_str(), name.c_str(), "", text, sizeof text, file);
            GetPrivateProfileIntA(section.c_str(), name.c_str(), 0, file);
        }
    }

    // A write reads back as written, and a deleted key reads as the default.
    const std::string section = sections.empty() ? std::string("Fuzz") : sections.front();
    if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file))
        return 0;
    std::vector<char> back(value.size() + 1);
    if (GetPrivateProfileStringA(section.c_str(), key.c_str(), "?", back.data(),
                                 static_cast<DWORD>(back.size()), file) != value.size() ||
        value.compare(back.data()) != 0)
        fuzz_finding("a written value did not read back");
    if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, file))
        fuzz_finding("a written key could not be deleted");
    GetPrivateProfileStringA(section.c_str(), key.c_str(), "gone", text, sizeof text, file);
    if (std::string(text) != "gone")
        fuzz_finding("a deleted key still reads");
    return 0;
}
