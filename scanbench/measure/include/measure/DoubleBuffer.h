#pragma once

#include <memory>

// A heap array of doubles with a count and forgiving element access: a read out
// of range gives 0.0, a write out of range lands in a scratch slot. Fresh values
// are 0.0.
class CDoubleBuffer
{
  public:
    CDoubleBuffer() = default;
    explicit CDoubleBuffer(int count) { Init(count); }
    CDoubleBuffer(const CDoubleBuffer& other) { Copy(other); }
    CDoubleBuffer(CDoubleBuffer&& other) noexcept;
    CDoubleBuffer& operator=(const CDoubleBuffer& other) { return Copy(other); }
    CDoubleBuffer& operator=(CDoubleBuffer&& other) noexcept;
    ~CDoubleBuffer() { Free(); }

    CDoubleBuffer& Init(int count);
    // A negative count is taken as 0; returns the new count (0 when the
    // allocation failed, the buffer then being empty).
    int Allocate(int count);
    int Reallocate(int count);
    // The same without clearing the values: for a caller that writes every one of them.
    int ReallocateForOverwrite(int count);
    void Free();
    int Fill(double value);
    // The scratch slot behind out-of-range writes is one per thread and never read back.
    double* Donne_pValeur(int index) const;
    double Donne_Valeur(int index) const
    {
        return index >= 0 && index < m_Nombre ? m_Valeurs[static_cast<std::size_t>(index)] : 0.0;
    }
    int Donne_Nombre() const { return m_Nombre; }
    CDoubleBuffer& Copy(const CDoubleBuffer& other);

    // The values in index order, for the toolkit's own loops.
    double* Valeurs() const { return m_Valeurs.get(); }

  private:
    int Dimensionne(int count, bool cleared);

    std::unique_ptr<double[]> m_Valeurs;
    int m_Nombre = 0;
};
