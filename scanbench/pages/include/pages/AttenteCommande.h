#pragma once

#include <functional>
#include <utility>

// What a page shows while a command holds the scanner, given by its view: on with true, off with false.
using RappelAttente = std::function<void(bool enAttente)>;

// The wait shown through a page's callback for a scope, from its start or from when the scope asks for
// it, and taken off however the scope ends: once, and only when this scope put it on.
class CAttenteCommande
{
  public:
    explicit CAttenteCommande(RappelAttente rappel, bool desMaintenant = true) : m_Rappel(std::move(rappel))
    {
        if (desMaintenant)
            Montre();
    }
    ~CAttenteCommande()
    {
        if (m_bMontree && m_Rappel)
            m_Rappel(false);
    }
    CAttenteCommande(const CAttenteCommande&) = delete;
    CAttenteCommande& operator=(const CAttenteCommande&) = delete;

    void Montre()
    {
        if (m_bMontree || !m_Rappel)
            return;
        m_bMontree = true;
        m_Rappel(true);
    }

  private:
    RappelAttente m_Rappel;
    bool m_bMontree = false;
};
