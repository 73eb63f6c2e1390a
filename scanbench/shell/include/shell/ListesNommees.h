#pragma once

#include <memory>
#include <string>
#include <vector>

// One item of a named list: a key of the constants file and its value.
class CItemListeNommee
{
  public:
    CItemListeNommee(std::string name, int value) : m_Nom(std::move(name)), m_Valeur(value) {}
    virtual ~CItemListeNommee() = default;

    const std::string& Donne_Nom() const { return m_Nom; }
    int Donne_Valeur() const { return m_Valeur; }

  private:
    std::string m_Nom;
    int m_Valeur;
};

// A section of the constants file: its items in file order.
class CListeNommee
{
  public:
    explicit CListeNommee(std::string name) : m_Nom(std::move(name)) {}
    virtual ~CListeNommee() = default;

    const std::string& Donne_Nom() const { return m_Nom; }
    void AjouteItem(std::string name, int value);
    int Donne_NbItems() const { return static_cast<int>(m_Items.size()); }
    // Null when index (taken as unsigned) is not below the count.
    const CItemListeNommee* Donne_Item(int index) const;
    // Index of the first item of that name, -1 when there is none.
    int Donne_IndexItem(const std::string& name) const;

  private:
    std::vector<std::unique_ptr<CItemListeNommee>> m_Items;
    std::string m_Nom;
};

// The choice lists of the pages, loaded from "Constantes\scanbench.cst".
// Lookups are by exact name and take the first match: a later list or item
// of the same name is kept but never found by name.
class CListesNommees
{
  public:
    CListesNommees() = default;
    virtual ~CListesNommees() = default;
    CListesNommees(const CListesNommees&) = delete;
    CListesNommees& operator=(const CListesNommees&) = delete;

    // Every section of the file becomes a list, every key an item whose value
    // is read as decimal or, after "0x", hexadecimal (-1 when unreadable).
    // False when the file holds no section.
    bool Charge(const std::string& file);

    void AjouteListe(const std::string& name);
    // Nothing when there is no list of that name.
    void AjouteItem(const std::string& list, const std::string& item, int value);

    int Donne_NbListes() const { return static_cast<int>(m_Listes.size()); }
    // Null when index (taken as unsigned) is not below the count.
    const CListeNommee* Donne_Liste(int index) const;
    const CListeNommee* Donne_Liste(const std::string& name) const;

    // out := 0, then the item's value; false when the list or item is missing.
    bool Donne_ValeurItem(const std::string& list, int index, int& out) const;
    // out := the item's index, -1 when the list or item is missing.
    bool Donne_IndexItem(const std::string& list, const std::string& item, int& out) const;
    // Copies the name and its terminator when it is shorter than size; when it
    // is not, size := its length and the buffer stays empty. buffer[0] is
    // always set first (when size allows a byte).
    bool Donne_NomItem(const std::string& list, int index, char* buffer, int& size) const;
    // 0 when the list is missing.
    int Donne_NbItems(const std::string& list) const;

  private:
    CListeNommee* Trouve(const std::string& name) const;

    std::vector<std::unique_ptr<CListeNommee>> m_Listes;
};
