#pragma once

#include "diag/PagesAide.h"

#include <cstring>
#include <string>
#include <utility>

// A text as a help page writes it in HTML: escaped, and in French with the non-breaking spaces of its quotes,
// colons and semicolons. Written here apart from the pages' own escaping, so that the tests hold the pages to
// an expectation of their own.
inline std::string HtmlAide(const std::string& texte, eLangueAide langue)
{
    std::string sortie;
    for (const char c : texte)
        switch (c)
        {
        case '&':
            sortie += "&amp;";
            break;
        case '<':
            sortie += "&lt;";
            break;
        case '>':
            sortie += "&gt;";
            break;
        case '"':
            sortie += "&quot;";
            break;
        default:
            sortie += c;
        }
    if (langue == eLangueAide::Francais)
        for (const auto& [avant, apres] :
             {std::pair{"« ", "«&nbsp;"}, {" »", "&nbsp;»"}, {" :", "&nbsp;:"}, {" ;", "&nbsp;;"}})
            for (std::size_t i = sortie.find(avant); i != std::string::npos; i = sortie.find(avant, i))
                sortie.replace(i, std::strlen(avant), apres);
    return sortie;
}
