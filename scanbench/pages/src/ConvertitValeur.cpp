/*
 * Converts typed text to an int: a leading B means binary, a leading X hexadecimal, and anything
 * else goes to atoi. Bad digits after a prefix show the caller's message and give 0, which the
 * result alone can't tell from a real zero.
 */
#include "pages/ConvertitValeur.h"

#include "toolbase/FonctionsChaines.h"

#include "platform/message_box.h"

#include <cctype>
#include <cstdlib>

int ConvertitValeur(const std::string& texte, const char* messageBinaire, const char* messageHexa)
{
    if (texte.empty())
        return 0;
    std::string majuscules = texte;
    for (char& c : majuscules)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    if (majuscules[0] == 'B')
    {
        std::uint32_t valeur = 0;
        for (std::size_t i = 1; i < majuscules.size(); ++i)
        {
            // A sign or a blank must not count as a digit.
            if (majuscules[i] != '0' && majuscules[i] != '1')
            {
                platform::message_box(messageBinaire, "", MB_OK);
                return 0;
            }
            // "B101" goes 1, 2, 5. Past 32 digits the unsigned value drops its highest bits.
            valeur = valeur * 2 + static_cast<std::uint32_t>(majuscules[i] - '0');
        }
        return static_cast<int>(valeur);
    }
    if (majuscules[0] == 'X')
    {
        unsigned long valeur = 0;
        if (!ToHexa(majuscules.c_str() + 1, valeur))
        {
            platform::message_box(messageHexa, "", MB_OK);
            return 0;
        }
        // Narrowing to 32 bits first makes XFFFFFFFF give -1 even where unsigned long has 64 bits.
        return static_cast<int>(static_cast<std::uint32_t>(valeur));
    }
    return std::atoi(majuscules.c_str());
}
