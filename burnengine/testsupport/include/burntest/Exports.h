#pragma once

#include <set>
#include <string>

namespace burntest
{

// The shared library that holds the function.
std::string library_of(const void* function);

// The names of the functions and objects a shared library defines in its dynamic symbol table (nm -D).
std::set<std::string> defined_dynamic_symbols(const std::string& library);

} // namespace burntest
