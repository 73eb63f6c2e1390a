/*
 * Reads numbered texts from "number=text" lines and publishes one catalogue as the current one for
 * the whole process. Charge fills a local map and installs it only once the entire file has been
 * accepted, so a failed load keeps the previous texts. The current catalogue is a shared pointer
 * to const swapped under a mutex: a reader keeps the one it took alive even after a replacement.
 */
#include "toolbase/CatalogueChaines.h"

#include "platform/paths.h"

#include <charconv>
#include <fstream>
#include <mutex>

namespace
{

std::mutex& verrouCourant()
{
    static std::mutex verrou;
    return verrou;
}

std::shared_ptr<const CCatalogueChaines>& courant()
{
    // Starts as an empty catalogue, so readers get a valid pointer before anything is loaded.
    static std::shared_ptr<const CCatalogueChaines> catalogue = std::make_shared<const CCatalogueChaines>();
    return catalogue;
}

bool deseschapper(std::string_view brut, std::string& texte)
{
    texte.clear();
    for (std::size_t i = 0; i < brut.size(); ++i)
    {
        if (brut[i] != '\\')
        {
            texte += brut[i];
            continue;
        }
        // A backslash ending the text has nothing to escape, which rejects the line and with it
        // the file.
        if (++i == brut.size())
            return false;
        switch (brut[i])
        {
        case 'n':
            texte += '\n';
            break;
        case 'r':
            texte += '\r';
            break;
        case 't':
            texte += '\t';
            break;
        case '\\':
            texte += '\\';
            break;
        default:
            return false;
        }
    }
    return true;
}

} // namespace

bool CCatalogueChaines::Charge(const std::string& fichier)
{
    std::ifstream in(platform::normalise_separators(fichier), std::ios::binary);
    if (!in)
        return false;
    std::map<unsigned, std::string> lues;
    std::string ligne;
    while (std::getline(in, ligne))
    {
        // Binary mode keeps the carriage return of CRLF files.
        if (!ligne.empty() && ligne.back() == '\r')
            ligne.pop_back();
        if (ligne.empty() || ligne[0] == ';')
            continue;
        const auto egal = ligne.find('=');
        // Only the first '=' separates, so "12=a=b" gives text "a=b" for 12.
        if (egal == std::string::npos || egal == 0)
            return false;
        unsigned numero = 0;
        const auto r = std::from_chars(ligne.data(), ligne.data() + egal, numero);
        // The number must fill everything before '=': "12 =x", "-1=x" and an overflowing number
        // are refused.
        if (r.ec != std::errc() || r.ptr != ligne.data() + egal)
            return false;
        std::string texte;
        if (!deseschapper(std::string_view(ligne).substr(egal + 1), texte))
            return false;
        // When a number is repeated, the last line wins.
        lues[numero] = std::move(texte);
    }
    // getline also stops on a read error, which must not pass for the end of the file.
    if (in.bad())
        return false;
    m_Chaines = std::move(lues);
    return true;
}

void CCatalogueChaines::Affecte_Chaine(unsigned numero, std::string texte)
{
    m_Chaines[numero] = std::move(texte);
}

std::string CCatalogueChaines::Donne_Chaine(unsigned numero) const
{
    const auto it = m_Chaines.find(numero);
    return it == m_Chaines.end() ? std::string() : it->second;
}

std::shared_ptr<const CCatalogueChaines> CCatalogueChaines::Donne_Courant()
{
    std::lock_guard<std::mutex> garde(verrouCourant());
    return courant();
}

void CCatalogueChaines::Affecte_Courant(std::shared_ptr<const CCatalogueChaines> catalogue)
{
    // Null means an empty catalogue, so courant() never holds null.
    if (!catalogue)
        catalogue = std::make_shared<const CCatalogueChaines>();
    std::lock_guard<std::mutex> garde(verrouCourant());
    courant() = std::move(catalogue);
}
