/*
 * Keeps a table of motor setpoint records in memory and moves it to and from one section of an INI
 * file. Lecture_INI rebuilds the table by passing each key and value to Lit, and Sauvegarde_INI
 * writes it back through Cle and Valeur, which produce the form Lit parses. Affecte_Fichier has to
 * come first, since without a file name neither touches the disk. The editing methods change the
 * table alone, so a change is lost unless a save follows.
 */
#include "pages/ConsignesMoteur.h"

#include "platform/profile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace
{

struct SNom
{
    const char* nom;
    int resolution;
};
// In the order a key is searched: "prescanhr" before "scanhr", which it holds.
constexpr std::array<SNom, 4> RECHERCHE = {
    {{"prescanhr", 4}, {"prescanmr", 8}, {"scanhr", 1}, {"scanmr", 2}}};

std::string Transforme(std::string texte, int (*f)(int))
{
    // The lambda takes an unsigned char because tolower and toupper are undefined for negative
    // values, which accented characters give where char is signed.
    std::transform(texte.begin(), texte.end(), texte.begin(),
                   [f](unsigned char c) { return static_cast<char>(f(c)); });
    return texte;
}

} // namespace

// An unlisted resolution gives an empty string.
std::string CConsignesMoteur::NomResolution(int resolution)
{
    for (const SNom& n : RECHERCHE)
        if (n.resolution == resolution)
            return n.nom;
    return {};
}

void CConsignesMoteur::Affecte_Fichier(std::string section, std::string fichier)
{
    m_Section = std::move(section);
    m_Fichier = std::move(fichier);
}

// Parses into a local record and copies it out at the end, so a rejected entry leaves the caller's
// consigne untouched.
bool CConsignesMoteur::Lit(const std::string& cle, const std::string& valeur, SConsigneMoteur& consigne)
{
    const std::string minuscules = Transforme(cle, ::tolower);
    const auto nom = std::find_if(RECHERCHE.begin(), RECHERCHE.end(),
                                  [&](const SNom& n) { return minuscules.find(n.nom) != std::string::npos; });
    if (nom == RECHERCHE.end())
        return false;
    SConsigneMoteur lue;
    lue.resolution = nom->resolution;
    // The setpoint is the last four characters of the key: "SCANHR_0300" gives 300. A shorter key
    // is taken whole, which keeps substr in range.
    lue.consigne = std::atoi(cle.substr(cle.size() >= 4 ? cle.size() - 4 : 0).c_str());
    const std::string majuscules = Transforme(valeur, ::toupper);
    const std::array<std::pair<const char*, std::int32_t SConsigneMoteur::*>, 5> champs = {
        {{"PWM=", &SConsigneMoteur::pwmInitial},
         {"KI=", &SConsigneMoteur::ki},
         {"KP=", &SConsigneMoteur::kp},
         {"KD=", &SConsigneMoteur::kd},
         {"DEBUTIT=", &SConsigneMoteur::debutIntegration}}};
    for (const auto& [balise, champ] : champs)
    {
        // Tags are searched by position, so their order in the value is free, but one missing tag
        // rejects the record.
        const std::size_t position = majuscules.find(balise);
        if (position == std::string::npos)
            return false;
        // atoi stops at the semicolon: in "PWM=120;KI=5", the text after "PWM=" gives 120.
        lue.*champ = std::atoi(majuscules.c_str() + position + std::char_traits<char>::length(balise));
    }
    consigne = lue;
    return true;
}

std::string CConsignesMoteur::Cle(const SConsigneMoteur& consigne)
{
    char texte[64];
    std::snprintf(texte, sizeof texte, "%s_%04d", NomResolution(consigne.resolution).c_str(),
                  consigne.consigne);
    return Transforme(texte, ::toupper);
}

std::string CConsignesMoteur::Valeur(const SConsigneMoteur& c)
{
    char texte[128];
    std::snprintf(texte, sizeof texte, "PWM=%d;KI=%d;KP=%d;KD=%d;DEBUTIT=%d", c.pwmInitial, c.ki, c.kp, c.kd,
                  c.debutIntegration);
    return texte;
}

void CConsignesMoteur::Lecture_INI()
{
    // Read again on each activation of the page: the file's records replace the table's.
    m_Table.clear();
    if (m_Fichier.empty())
        return;
    for (const std::string& cle : platform::profile_keys(m_Fichier, m_Section))
    {
        // The "---" fallback holds none of the tags, so Lit drops a key whose value can't be read.
        const std::string valeur = platform::profile_read(m_Fichier, m_Section, cle).value_or("---");
        SConsigneMoteur consigne;
        if (Lit(cle, valeur, consigne))
            m_Table.push_back(consigne);
    }
}

void CConsignesMoteur::Sauvegarde_INI() const
{
    if (m_Fichier.empty())
        return;
    // Clearing the section first keeps records deleted from the table from surviving in the file.
    platform::profile_delete_section(m_Fichier, m_Section);
    for (const SConsigneMoteur& consigne : m_Table)
        platform::profile_write(m_Fichier, m_Section, Cle(consigne), Valeur(consigne).c_str());
}

// Returns a default record when nothing matches; Donne_Index tells the two cases apart by its -1.
SConsigneMoteur CConsignesMoteur::Donne_Consigne(int resolution, int consigne) const
{
    const int index = Donne_Index(resolution, consigne);
    return index < 0 ? SConsigneMoteur{} : m_Table[static_cast<std::size_t>(index)];
}

// The first match wins. Ajoute does not check for duplicates, so a second record with the same
// pair stays hidden behind the first. Supprime shifts later indexes, so look them up again after
// it.
int CConsignesMoteur::Donne_Index(int resolution, int consigne) const
{
    for (std::size_t i = 0; i < m_Table.size(); ++i)
        if (m_Table[i].resolution == resolution && m_Table[i].consigne == consigne)
            return static_cast<int>(i);
    return -1;
}

void CConsignesMoteur::Remplace(int index, const SConsigneMoteur& consigne)
{
    if (index >= 0 && static_cast<std::size_t>(index) < m_Table.size())
        m_Table[static_cast<std::size_t>(index)] = consigne;
}

void CConsignesMoteur::Ajoute(const SConsigneMoteur& consigne)
{
    m_Table.push_back(consigne);
}

void CConsignesMoteur::Supprime(int resolution, int consigne)
{
    const int index = Donne_Index(resolution, consigne);
    if (index >= 0)
        m_Table.erase(m_Table.begin() + index);
}

std::vector<SConsigneMoteur> CConsignesMoteur::Donne_Consignes(int resolution) const
{
    std::vector<SConsigneMoteur> consignes;
    std::copy_if(m_Table.begin(), m_Table.end(), std::back_inserter(consignes),
                 [resolution](const SConsigneMoteur& c) { return c.resolution == resolution; });
    return consignes;
}
