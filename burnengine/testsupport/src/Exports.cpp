/*
 * Finds the file a function was loaded from and lists the dynamic symbols a library defines, by
 * reading the output of nm.
 */
#include "burntest/Exports.h"

#include <cstdio>
#include <dlfcn.h>
#include <memory>

namespace burntest
{

std::string library_of(const void* function)
{
    Dl_info info{};
    // dladdr returns 0 when no loaded object holds the address; the result is then an empty
    // string.
    return dladdr(function, &info) != 0 && info.dli_fname ? info.dli_fname : "";
}

std::set<std::string> defined_dynamic_symbols(const std::string& library)
{
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only '" + library + "'";
    // The deleter closes the pipe on every way out; a failed popen leaves it null and the set
    // empty.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char line[4096];
    while (pipe && std::fgets(line, sizeof line, pipe.get()))
    {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // The name is the last field: "0000000000001139 T foo" gives "foo". Without a space, npos
        // + 1 wraps to 0 and the whole line is kept.
        names.insert(text.substr(text.find_last_of(' ') + 1));
    }
    return names;
}

} // namespace burntest
