/*
 * Turns the tracer's padded lines into short texts that tests can search, and finds the shipped
 * data folder. TextesTrace prepares the list and ContientTrace looks for a fragment in it, so
 * expected texts are written with single spaces between tag, origin and message.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/TracerTestSupport.h"

// Trace entries as "tag origin text" (the "file(line): " prefix and the origin padding removed).
inline std::vector<std::string> TextesTrace(CurrentTestTracer& tracer)
{
    std::vector<std::string> textes;
    for (const auto& ligne : tracer.LinesAfterReport())
    {
        const auto fin = ligne.find("): ");
        std::string texte = fin == std::string::npos ? ligne : ligne.substr(fin + 3);
        // The tag takes the first four characters, so the origin is sought after them. A missing
        // origin or message gives npos, which is passed on to the last test, and such a line is
        // kept as it is.
        const auto debutOrigine = texte.find_first_not_of(' ', 4);
        const auto finOrigine =
            debutOrigine == std::string::npos ? debutOrigine : texte.find(' ', debutOrigine);
        const auto debutTexte =
            finOrigine == std::string::npos ? finOrigine : texte.find_first_not_of(' ', finOrigine);
        if (debutTexte != std::string::npos)
            texte = texte.substr(0, 5) + texte.substr(debutOrigine, finOrigine - debutOrigine) + " " +
                    texte.substr(debutTexte);
        textes.push_back(texte);
    }
    return textes;
}

// A fragment found anywhere in one entry is enough; a fragment spread over two entries is not
// found.
inline bool ContientTrace(const std::vector<std::string>& textes, const std::string& attendu)
{
    for (const auto& t : textes)
        if (t.find(attendu) != std::string::npos)
            return true;
    return false;
}

// The shipped default driver files of the repository.
inline std::filesystem::path DossierDonneesLivrees()
{
    // Without the variable, the path is taken from the current directory.
    const char* source = std::getenv("TQ_TEST_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "data" / "Tq4400";
}
