/*
 * Joins paths with forward slashes and finds the folders of the data, the program and the library.
 * The folder lookups use error codes and fall back to another folder or "." when the system gives
 * no answer.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace platform
{

std::string normalise_separators(std::string_view path)
{
    std::string out(path);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

std::string join_path(std::string_view folder, std::string_view name)
{
    std::string left = normalise_separators(folder);
    std::string right = normalise_separators(name);
    // A lone "/" is kept as the root: "a//" and "/b" give "a/b", while "/" and "b" give "/b".
    while (!left.empty() && left.back() == '/' && left.size() > 1)
        left.pop_back();
    size_t skip = 0;
    while (skip < right.size() && right[skip] == '/')
        ++skip;
    right.erase(0, skip);
    if (left.empty())
        return right;
    if (right.empty())
        return left;
    if (left.back() == '/')
        return left + right;
    return left + "/" + right;
}

std::filesystem::path data_root()
{
    // A variable set to an empty text counts as unset.
    const char* root = std::getenv("TQ4400_ROOT");
    if (root && *root)
        return std::filesystem::path(root);
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    return ec ? std::filesystem::path(".") : cwd;
}

std::filesystem::path program_folder()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path(".") : exe.parent_path();
}

std::filesystem::path library_folder()
{
    Dl_info info{};
    // The function's own address leads dladdr to the binary that contains it, which may be a
    // shared library.
    if (::dladdr(reinterpret_cast<void*>(&library_folder), &info) == 0 || !info.dli_fname)
        return program_folder();
    std::error_code ec;
    auto file = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? program_folder() : file.parent_path();
}

} // namespace platform
