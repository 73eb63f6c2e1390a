#pragma once

#include <array>
#include <span>
#include <string_view>

// A page of the main sheet: its code in a login's page list, the name that
// "Login.cst" gives it, its dialog template and its tab caption.
struct SDescriptionPage
{
    int nCode;
    std::string_view strNom;
    int nTemplate;
    int nIdLegende;
    std::string_view strLegende;
};

inline constexpr int NB_CODES_PAGES = 30;

// Indexed by code.
std::span<const SDescriptionPage> TablePages();
// The page set of the super-user mode, in sheet order.
std::span<const int> PagesSuperUtilisateur();
// Null for a code outside the table.
const SDescriptionPage* DescriptionPage(int code);
