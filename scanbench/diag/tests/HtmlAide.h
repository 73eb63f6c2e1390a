#pragma once

#include "diag/PagesAide.h"

#include "testsupport/TempFolder.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>

// What the help tests read of a page.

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

// What a page says under its verdict heading, up to the next heading.
inline std::string SectionVerdict(const std::string& page, eLangueAide langue)
{
    const std::string titre = langue == eLangueAide::Francais ? "<h2>Jugement</h2>\n" : "<h2>Verdict</h2>\n";
    const std::size_t debut = page.find(titre);
    if (debut == std::string::npos)
        return {};
    const std::size_t fin = page.find("<h2>", debut + titre.size());
    return page.substr(debut + titre.size(),
                       fin == std::string::npos ? std::string::npos : fin - debut - titre.size());
}

// What a page says of a question whose Cancel ends its test Rejected without a result text, written here
// apart from the pages, as HTML: the start condition's box, whose text is given (null: what every such clause
// begins with), or the medium dialog ("Insert Media").
inline std::string ClauseConditionAnnulee(const char* question, eLangueAide langue)
{
    const std::string q = question ? question : "";
    const std::string clause = langue == eLangueAide::Francais
                                   ? "sans texte de résultat quand l'opérateur répond « Cancel » à « " + q
                                   : "without a result text when the operator answers Cancel to \"" + q;
    return HtmlAide(question ? clause + (langue == eLangueAide::Francais ? " »" : "\"") : clause, langue);
}

inline std::string ClauseMediaAnnule(eLangueAide langue)
{
    return HtmlAide(
        langue == eLangueAide::Francais
            ? "sans texte de résultat quand l'opérateur annule le dialogue du support (« Insert Media »)"
            : "without a result text when the operator cancels the medium dialog (\"Insert Media\")",
        langue);
}

// The help pages written without a constants file (the verdicts do not read it), by file name, once per
// language for the whole test program.
inline const std::map<std::string, std::string>& PagesAideSansConstantes(eLangueAide langue)
{
    static testsupport::TempFolder vide;
    static const auto ecrit = [](eLangueAide l)
    {
        std::map<std::string, std::string> pages;
        for (const SPageAide& page : PagesAideDiagnostic(vide.file("absent.cst"), l))
            pages[page.fichier] = page.html;
        return pages;
    };
    static const std::map<std::string, std::string> pages[] = {ecrit(eLangueAide::Anglais),
                                                               ecrit(eLangueAide::Francais)};
    return pages[langue == eLangueAide::Francais ? 1 : 0];
}
