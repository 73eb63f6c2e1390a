/*
 * Turns a message index into its 32-bit error code and into a formatted text. The code packs four
 * fields, which the accessors shift and mask out of Donne_CodeErreur, so its bounds check covers
 * them too. Donne_Message takes its printf format from the current string catalogue under the same
 * index, then puts the code in front.
 */
#include "toolbase/TableauCodeErreur.h"

#include "toolbase/CatalogueChaines.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

std::string formater(const std::string& format, std::va_list args)
{
    // Measuring uses up an argument list, so the first pass works on a copy and args is still
    // fresh for the writing pass.
    std::va_list copie;
    va_copy(copie, args);
    const int n = std::vsnprintf(nullptr, 0, format.c_str(), copie);
    va_end(copie);
    if (n <= 0)
        return {};
    std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format.c_str(), args);
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

} // namespace

CTableauCodeErreur::CTableauCodeErreur(const CTableauCodeErreur& source) : CPurify(source) {}

CTableauCodeErreur& CTableauCodeErreur::operator=(const CTableauCodeErreur& source)
{
    CPurify::operator=(source);
    return *this;
}

std::uint32_t CTableauCodeErreur::Donne_CodeErreur(unsigned index) const
{
    return index < NB_INDEX ? m_Index[index] : 0u;
}

unsigned CTableauCodeErreur::Donne_Gravite(unsigned index) const
{
    // The top 4 bits: 0x21030045 splits into gravity 2, module 0x10, type 3 and number 0x45.
    return Donne_CodeErreur(index) >> 28;
}

unsigned CTableauCodeErreur::Donne_Module(unsigned index) const
{
    return (Donne_CodeErreur(index) >> 20) & 0xFFu;
}

unsigned CTableauCodeErreur::Donne_Type(unsigned index) const
{
    return (Donne_CodeErreur(index) >> 16) & 0xFu;
}

unsigned CTableauCodeErreur::Donne_Numero(unsigned index) const
{
    return Donne_CodeErreur(index) & 0xFFFFu;
}

unsigned CTableauCodeErreur::Donne_Libelle(std::uint32_t code) const
{
    // The first match wins; an unknown code gives 0, as a match at index 0 does.
    for (unsigned index = 0; index < NB_INDEX; ++index)
        if (m_Index[index] == code)
            return index;
    return 0;
}

const char* CTableauCodeErreur::Donne_Message(unsigned index, ...)
{
    // One buffer per thread: the returned pointer holds until the same thread's next call.
    thread_local std::string resultat;
    std::lock_guard<std::mutex> garde(m_Verrou);
    std::string format;
    std::uint32_t code = 0;
    if (index < NB_INDEX)
    {
        format = CCatalogueChaines::Donne_Courant()->Donne_Chaine(index);
        code = m_Index[index];
    }
    std::va_list args;
    va_start(args, index);
    const std::string texte = formater(format, args);
    va_end(args);
    char entete[16];
    std::snprintf(entete, sizeof entete, "#%08x: ", static_cast<unsigned>(code));
    resultat = entete + texte;
    return resultat.c_str();
}
