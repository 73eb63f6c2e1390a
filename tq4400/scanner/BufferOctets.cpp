#include "scanner/BufferOctets.h"

CBufferOctets::CBufferOctets(std::uint32_t longueur)
{
    if (longueur != 0)
        Alloue(longueur);
}

CBufferOctets::~CBufferOctets()
{
    Libere(true);
}

void CBufferOctets::Alloue(std::uint32_t longueur)
{
    Libere(true);
    m_Longueur = longueur;
    if (longueur == 0)
        return;
    // Not cleared: every user writes the block whole before reading it.
    m_pBloc.reset(new std::uint8_t[longueur]);
    m_pDonnees = m_pBloc.get();
}

void CBufferOctets::Affecte(std::uint32_t longueur, std::uint8_t* donnees)
{
    Libere(true);
    m_Longueur = longueur;
    m_pDonnees = donnees;
}

void CBufferOctets::Libere(bool owned)
{
    if (owned)
        m_pBloc.reset();
    else
        (void)m_pBloc.release(); // the caller took the block with Donne_Donnees and frees it itself
    m_pDonnees = nullptr;
    m_Longueur = 0;
}
