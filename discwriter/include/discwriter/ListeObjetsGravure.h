#pragma once

#include <list>

class CFichier;
class CRepertoire;

// One thing to write on the disc: a folder or a file (one of the two is set).
struct SObjetAGraver
{
    CRepertoire* pRepertoire;
    CFichier* pFichier;
};

// A list of records with a walking position.
template <class T> class CListeObjets
{
  public:
    CListeObjets() = default;
    virtual ~CListeObjets() = default;
    CListeObjets(const CListeObjets&) = delete;
    CListeObjets& operator=(const CListeObjets&) = delete;

    // Appends a copy of the record.
    void Ajoute(const T& record) { m_Objets.push_back(record); }
    // The first record (null when empty); the walk starts there.
    T* Premier()
    {
        m_Position = m_Objets.begin();
        return m_Position == m_Objets.end() ? nullptr : &*m_Position;
    }
    // The record after the last one given, null at the end.
    T* Suivant()
    {
        if (m_Position == m_Objets.end() || ++m_Position == m_Objets.end())
            return nullptr;
        return &*m_Position;
    }
    virtual void Vide()
    {
        m_Objets.clear();
        m_Position = m_Objets.end();
    }
    std::size_t Donne_NbObjets() const { return m_Objets.size(); }

  protected:
    std::list<T> m_Objets;
    typename std::list<T>::iterator m_Position = m_Objets.end();
};

// The folders and files a disc receives. The list owns the folder and file
// objects of its records: emptying it deletes them.
class CListeObjetsGravure : public CListeObjets<SObjetAGraver>
{
  public:
    CListeObjetsGravure() = default;
    ~CListeObjetsGravure() override;

    void Vide() override;
    // A record for a folder or a file the list then owns.
    void AjouteRepertoire(CRepertoire* folder);
    void AjouteFichier(CFichier* file);
};
