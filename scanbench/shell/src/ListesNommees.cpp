/*
 * Keeps named lists of items, each a name with an integer, filled from a settings file (a list per
 * section, an item per key) or through the Ajoute methods. Searches by name are linear and exact,
 * and the first match wins. The lookups on CListesNommees find the list with Trouve, then the
 * item, and treat an unknown list like a missing item.
 */
#include "shell/ListesNommees.h"

#include "toolbase/IniLecture.h"

#include <cstring>

void CListeNommee::AjouteItem(std::string name, int value)
{
    // Items are held by pointer, so one returned by Donne_Item stays valid when the vector grows.
    m_Items.push_back(std::make_unique<CItemListeNommee>(std::move(name), value));
}

const CItemListeNommee* CListeNommee::Donne_Item(int index) const
{
    // A negative index becomes a very large unsigned one (-1 gives 4294967295), so the single
    // comparison below rejects both ends.
    const auto position = static_cast<unsigned>(index);
    return position < m_Items.size() ? m_Items[position].get() : nullptr;
}

int CListeNommee::Donne_IndexItem(const std::string& name) const
{
    for (std::size_t i = 0; i < m_Items.size(); ++i)
        if (m_Items[i]->Donne_Nom() == name)
            return static_cast<int>(i);
    return -1;
}

bool CListesNommees::Charge(const std::string& file)
{
    CIniLecture ini(file.c_str());
    // On failure no list has been added. Lists already present are kept in either case, so a
    // second load appends to them.
    if (!ini.RechercheSections())
        return false;
    for (int s = 0; s < ini.Donne_NbSection(); ++s)
    {
        const std::string section = ini.Donne_Section(s);
        m_Listes.push_back(std::make_unique<CListeNommee>(section));
        CListeNommee& liste = *m_Listes.back();
        // A second reader keeps the section enumeration of the first intact.
        CIniLecture champs(file.c_str(), section.c_str());
        champs.RechercheChamps();
        for (int k = 0; k < champs.Donne_NbChamps(); ++k)
        {
            const std::string key = champs.Donne_Champs(k);
            unsigned long value = 0;
            champs.DonneHexaDec(&value, key.c_str(), -1);
            // Narrowed to int, so a value of FFFFFFFF is stored as -1.
            liste.AjouteItem(key, static_cast<int>(value));
        }
    }
    return true;
}

void CListesNommees::AjouteListe(const std::string& name)
{
    m_Listes.push_back(std::make_unique<CListeNommee>(name));
}

void CListesNommees::AjouteItem(const std::string& list, const std::string& item, int value)
{
    // An item for an unknown list is dropped silently; AjouteListe must come first.
    if (CListeNommee* liste = Trouve(list))
        liste->AjouteItem(item, value);
}

const CListeNommee* CListesNommees::Donne_Liste(int index) const
{
    const auto position = static_cast<unsigned>(index);
    return position < m_Listes.size() ? m_Listes[position].get() : nullptr;
}

const CListeNommee* CListesNommees::Donne_Liste(const std::string& name) const
{
    return Trouve(name);
}

CListeNommee* CListesNommees::Trouve(const std::string& name) const
{
    for (const auto& liste : m_Listes)
        if (liste->Donne_Nom() == name)
            return liste.get();
    return nullptr;
}

bool CListesNommees::Donne_ValeurItem(const std::string& list, int index, int& out) const
{
    // Set before the search, so the caller reads 0 when the list or the item is missing.
    out = 0;
    const CListeNommee* liste = Trouve(list);
    const CItemListeNommee* item = liste ? liste->Donne_Item(index) : nullptr;
    if (!item)
        return false;
    out = item->Donne_Valeur();
    return true;
}

bool CListesNommees::Donne_IndexItem(const std::string& list, const std::string& item, int& out) const
{
    const CListeNommee* liste = Trouve(list);
    // An unknown list and an unknown item both give -1 and false.
    out = liste ? liste->Donne_IndexItem(item) : -1;
    return out != -1;
}

bool CListesNommees::Donne_NomItem(const std::string& list, int index, char* buffer, int& size) const
{
    // Emptied first, so that a failure leaves a valid empty string when there is room for one.
    if (buffer && size > 0)
        buffer[0] = '\0';
    const CListeNommee* liste = Trouve(list);
    const CItemListeNommee* item = liste ? liste->Donne_Item(index) : nullptr;
    if (!item || !buffer)
        return false;
    const std::string& name = item->Donne_Nom();
    // The terminating zero needs a place too: "ABC" fits from size 4. When it does not fit, size
    // receives the length without that zero, here 3.
    if (size < 0 || name.size() >= static_cast<std::size_t>(size))
    {
        size = static_cast<int>(name.size());
        return false;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return true;
}

int CListesNommees::Donne_NbItems(const std::string& list) const
{
    const CListeNommee* liste = Trouve(list);
    // 0 stands for an empty list as well as an unknown one.
    return liste ? liste->Donne_NbItems() : 0;
}
