/*
 * Holds a shortcut in memory and stores it as a desktop-entry text file. Setters and getters work
 * on one SRaccourci behind m_pLien, which stays null if the OLE context could not be opened;
 * setters then do nothing, getters return empty or zero values, and saving and loading fail.
 * SauvegarderVers joins target and arguments with ligneExec, then escapes the result with
 * echappeValeur; ChargerDepuis undoes the two in reverse, lisValeur first and lisExec second.
 * Copies of a CLien share the same SRaccourci, so a change through one shows in the others.
 */
#include "toolbase/Lien.h"

#include "toolbase/ObjetOLE.h"

#include "platform/paths.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

struct CLien::SRaccourci
{
    std::string chemin;
    std::string arguments;
    std::string description;
    std::string travail;
    std::string icone;
    int indexIcone = 0;
    unsigned short accelerateur = 0;
    int show = 1; // SW_SHOWNORMAL
};

namespace
{

constexpr const char* GROUPE = "[Desktop Entry]";

// The escapes of a desktop-entry string value.
std::string echappeValeur(const std::string& texte)
{
    std::string sortie;
    // Only a leading space needs an escape, because ChargerDepuis skips blanks after the equals
    // sign: " a b" is stored as "\sa b".
    for (std::size_t i = 0; i < texte.size(); ++i)
    {
        const char c = texte[i];
        if (c == '\\')
            sortie += "\\\\";
        else if (c == '\n')
            sortie += "\\n";
        else if (c == '\r')
            sortie += "\\r";
        else if (c == '\t')
            sortie += "\\t";
        else if (c == ' ' && i == 0)
            sortie += "\\s";
        else
            sortie += c;
    }
    return sortie;
}

std::string lisValeur(const std::string& texte)
{
    std::string sortie;
    for (std::size_t i = 0; i < texte.size(); ++i)
    {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (texte[i] != '\\' || i + 1 == texte.size())
        {
            sortie += texte[i];
            continue;
        }
        const char c = texte[++i];
        // An unknown escape yields its second character, which also covers the doubled backslash.
        sortie += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return sortie;
}

// Exec holds the target quoted, then the arguments; '%' is doubled so no field code appears.
std::string ligneExec(const std::string& cible, const std::string& arguments)
{
    // The target C:\a 5% becomes "C:\\a 5%%" here; echappeValeur then doubles the backslashes
    // again, so the file holds four.
    std::string exec = "\"";
    for (char c : cible)
    {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            exec += '\\';
        exec += c == '%' ? std::string("%%") : std::string(1, c);
    }
    exec += '"';
    if (!arguments.empty())
    {
        exec += ' ';
        for (char c : arguments)
            exec += c == '%' ? std::string("%%") : std::string(1, c);
    }
    return exec;
}

// Each pair becomes one sign and a lone one is kept: 50%% gives 50% and %%%% gives %%.
std::string sansPourcentsDoubles(const std::string& texte)
{
    std::string sortie;
    for (std::size_t i = 0; i < texte.size(); ++i)
    {
        sortie += texte[i];
        if (texte[i] == '%' && i + 1 < texte.size() && texte[i + 1] == '%')
            ++i;
    }
    return sortie;
}

// Splits an Exec value into target and arguments. A quoted target ends at the first unescaped
// quote, an unquoted one at the first space.
void lisExec(const std::string& exec, std::string& cible, std::string& arguments)
{
    cible.clear();
    arguments.clear();
    std::size_t i = 0;
    if (!exec.empty() && exec[0] == '"')
    {
        for (i = 1; i < exec.size() && exec[i] != '"'; ++i)
        {
            if (exec[i] == '\\' && i + 1 < exec.size())
                ++i;
            cible += exec[i];
        }
        // Steps over the closing quote. If that quote is missing, i ends past the size, where
        // substr would throw, hence the size tests below.
        ++i;
    }
    else
    {
        while (i < exec.size() && exec[i] != ' ')
            cible += exec[i++];
    }
    if (i < exec.size() && exec[i] == ' ')
        ++i;
    cible = sansPourcentsDoubles(cible);
    arguments = i < exec.size() ? sansPourcentsDoubles(exec.substr(i)) : std::string();
}

std::string titre(const std::string& chemin)
{
    // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole string is kept.
    // /a/menu.desktop gives menu, while .profile keeps its name since its only dot comes first.
    std::string nom = chemin.substr(chemin.rfind('/') + 1);
    const auto point = nom.rfind('.');
    return point == std::string::npos || point == 0 ? nom : nom.substr(0, point);
}

int entier(const std::map<std::string, std::string>& cles, const char* cle, int defaut)
{
    const auto it = cles.find(cle);
    if (it == cles.end())
        return defaut;
    try
    {
        // Base 0 takes decimal, 0x hexadecimal and leading-zero octal: 0x20 reads as 32. Text that
        // is no number or does not fit an int throws and gives defaut.
        return std::stoi(it->second, nullptr, 0);
    }
    catch (...)
    {
        return defaut;
    }
}

std::string texte(const std::map<std::string, std::string>& cles, const char* cle)
{
    const auto it = cles.find(cle);
    return it == cles.end() ? std::string() : it->second;
}

} // namespace

CLien::CLien(const char* target)
{
    if (!CObjetOLE::OuvreContexteOLE())
        return;
    m_pLien = std::make_shared<SRaccourci>();
    if (target)
        Affecte_Chemin(target);
}

CLien::CLien(const CLien& other) : CPurify(other), m_pLien(other.m_pLien) {}

CLien::~CLien()
{
    m_pLien.reset();
    CObjetOLE::FermeContexteOLE();
}

void CLien::Affecte_Chemin(const char* path)
{
    // A null path leaves the target as it was, whereas the other text setters clear their field on
    // null.
    if (m_pLien && path)
        m_pLien->chemin = path;
}

void CLien::Affecte_Arguments(const char* arguments)
{
    if (m_pLien)
        m_pLien->arguments = arguments ? arguments : "";
}

void CLien::Affecte_Description(const char* text)
{
    if (m_pLien)
        m_pLien->description = text ? text : "";
}

void CLien::Affecte_CheminTravail(const char* folder)
{
    if (m_pLien)
        m_pLien->travail = folder ? folder : "";
}

void CLien::Affecte_Icone(const char* file, int index)
{
    if (m_pLien)
    {
        m_pLien->icone = file ? file : "";
        m_pLien->indexIcone = index;
    }
}

void CLien::Affecte_Accelerateur(unsigned short hotKey)
{
    if (m_pLien)
        m_pLien->accelerateur = hotKey;
}

void CLien::Affecte_CommandeShow(int showCommand)
{
    if (m_pLien)
        m_pLien->show = showCommand;
}

std::string CLien::Donne_Chemin() const
{
    return m_pLien ? m_pLien->chemin : std::string();
}

std::string CLien::Donne_Arguments() const
{
    return m_pLien ? m_pLien->arguments : std::string();
}

std::string CLien::Donne_Description() const
{
    return m_pLien ? m_pLien->description : std::string();
}

std::string CLien::Donne_CheminTravail() const
{
    return m_pLien ? m_pLien->travail : std::string();
}

std::string CLien::Donne_Icone(int* index) const
{
    if (index)
        *index = m_pLien ? m_pLien->indexIcone : 0;
    return m_pLien ? m_pLien->icone : std::string();
}

unsigned short CLien::Donne_Accelerateur() const
{
    return m_pLien ? m_pLien->accelerateur : 0;
}

int CLien::Donne_CommandeShow() const
{
    // Without a shortcut this is 0, not the 1 that a new shortcut starts with.
    return m_pLien ? m_pLien->show : 0;
}

bool CLien::SauvegarderVers(const char* file)
{
    if (!m_pLien || !file || !*file)
        return false;
    const std::string chemin = platform::normalise_separators(file);
    const SRaccourci& l = *m_pLien;
    std::ostringstream contenu;
    contenu << GROUPE << "\n"
            << "Type=Application\n"
            << "Version=1.5\n"
            << "Name=" << echappeValeur(titre(chemin)) << "\n"
            << "Exec=" << echappeValeur(ligneExec(l.chemin, l.arguments)) << "\n";
    if (!l.travail.empty())
        contenu << "Path=" << echappeValeur(l.travail) << "\n";
    if (!l.description.empty())
        contenu << "Comment=" << echappeValeur(l.description) << "\n";
    if (!l.icone.empty())
        contenu << "Icon=" << echappeValeur(l.icone) << "\n";
    contenu << "X-IconIndex=" << l.indexIcone << "\n"
            << "X-HotKey=" << l.accelerateur << "\n"
            << "X-ShowCommand=" << l.show << "\n";
    // The text goes to a side file that is then renamed over the target, so a failed write leaves
    // the previous shortcut file whole. The inner block closes the stream before the rename.
    const std::string temporaire = chemin + ".tmp~";
    {
        std::ofstream out(temporaire, std::ios::binary | std::ios::trunc);
        out << contenu.str();
        out.flush();
        if (!out)
        {
            std::remove(temporaire.c_str());
            return false;
        }
    }
    if (std::rename(temporaire.c_str(), chemin.c_str()) != 0)
    {
        std::remove(temporaire.c_str());
        return false;
    }
    return true;
}

bool CLien::ChargerDepuis(const char* file)
{
    if (!m_pLien || !file || !*file)
        return false;
    std::ifstream in(platform::normalise_separators(file), std::ios::binary);
    if (!in)
        return false;
    std::map<std::string, std::string> cles;
    std::string ligne;
    bool dansGroupe = false;
    bool groupeVu = false;
    while (std::getline(in, ligne))
    {
        // getline strips only the line feed, so files with CRLF endings leave a carriage return
        // here.
        if (!ligne.empty() && ligne.back() == '\r')
            ligne.pop_back();
        if (ligne.empty() || ligne[0] == '#')
            continue;
        if (ligne[0] == '[')
        {
            dansGroupe = ligne == GROUPE;
            groupeVu = groupeVu || dansGroupe;
            continue;
        }
        const auto egal = ligne.find('=');
        if (!dansGroupe || egal == std::string::npos)
            continue;
        std::string cle = ligne.substr(0, egal);
        while (!cle.empty() && cle.back() == ' ')
            cle.pop_back();
        // Blanks are skipped before lisValeur runs, so an escaped leading space survives.
        std::size_t debut = egal + 1;
        while (debut < ligne.size() && ligne[debut] == ' ')
            ++debut;
        // emplace keeps the first value when a key is repeated.
        cles.emplace(cle, lisValeur(ligne.substr(debut)));
    }
    if (!groupeVu || !cles.count("Exec"))
        return false;
    // Everything is read into lu before the shortcut is assigned; a rejected file has already
    // returned and leaves it unchanged.
    SRaccourci lu;
    lisExec(cles["Exec"], lu.chemin, lu.arguments);
    lu.travail = texte(cles, "Path");
    lu.description = texte(cles, "Comment");
    lu.icone = texte(cles, "Icon");
    lu.indexIcone = entier(cles, "X-IconIndex", 0);
    // Keeps the low 16 bits: 65537 in the file becomes 1.
    lu.accelerateur = static_cast<unsigned short>(entier(cles, "X-HotKey", 0) & 0xFFFF);
    lu.show = entier(cles, "X-ShowCommand", 1);
    *m_pLien = lu;
    return true;
}
