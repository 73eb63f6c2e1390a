/*
 * Owns an array of doubles and its count. Every allocation goes through Dimensionne, which reports
 * failure as a count of 0 instead of throwing, so callers compare the returned count with the one
 * they asked for.
 */
#include "measure/DoubleBuffer.h"

#include <algorithm>
#include <new>
#include <utility>

// The count goes to 0 along with the pointer, so the emptied source does not claim values it no
// longer holds.
CDoubleBuffer::CDoubleBuffer(CDoubleBuffer&& other) noexcept
    : m_Valeurs(std::move(other.m_Valeurs)), m_Nombre(std::exchange(other.m_Nombre, 0))
{
}

CDoubleBuffer& CDoubleBuffer::operator=(CDoubleBuffer&& other) noexcept
{
    if (this != &other)
    {
        m_Valeurs = std::move(other.m_Valeurs);
        m_Nombre = std::exchange(other.m_Nombre, 0);
    }
    return *this;
}

CDoubleBuffer& CDoubleBuffer::Init(int count)
{
    Allocate(count);
    return *this;
}

int CDoubleBuffer::Allocate(int count)
{
    return Dimensionne(count, true);
}

int CDoubleBuffer::Dimensionne(int count, bool cleared)
{
    count = std::max(count, 0);
    // One element even when empty, so the array is never null while in use.
    const auto taille = static_cast<std::size_t>(std::max(count, 1));
    m_Valeurs.reset(cleared ? new (std::nothrow) double[taille]() : new (std::nothrow) double[taille]);
    m_Nombre = m_Valeurs ? count : 0;
    return m_Nombre;
}

// Frees first, so the old and new arrays do not exist together; Allocate alone keeps the old one
// until the new one is made.
int CDoubleBuffer::Reallocate(int count)
{
    Free();
    return Allocate(count);
}

int CDoubleBuffer::ReallocateForOverwrite(int count)
{
    Free();
    return Dimensionne(count, false);
}

void CDoubleBuffer::Free()
{
    m_Valeurs.reset();
    m_Nombre = 0;
}

int CDoubleBuffer::Fill(double value)
{
    std::fill_n(m_Valeurs.get(), m_Nombre, value);
    return m_Nombre;
}

// An index out of range yields a spare double shared by such accesses on the same thread, so the
// pointer is never null.
double* CDoubleBuffer::Donne_pValeur(int index) const
{
    thread_local double scratch = 0.0;
    if (index >= 0 && index < m_Nombre)
        return &m_Valeurs[static_cast<std::size_t>(index)];
    return &scratch;
}

CDoubleBuffer& CDoubleBuffer::Copy(const CDoubleBuffer& other)
{
    if (&other == this)
        return *this;
    ReallocateForOverwrite(other.m_Nombre);
    std::copy_n(other.m_Valeurs.get(), m_Nombre, m_Valeurs.get());
    return *this;
}
