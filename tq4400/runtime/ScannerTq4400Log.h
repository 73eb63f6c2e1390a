#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/ScannerTq4400LogEntree.h"
#include "runtime/ScannerTq4400LogInterface.h"

// Turns the scanner's firmware log block into display lines and trace entries.
class CScannerTq4400Log
{
  public:
    // Copies the block; a block shorter than the full size reads as empty slots past its end.
    CScannerTq4400Log(const void* block, std::size_t size, CScannerTq4400LogInterface* output = nullptr);
    virtual ~CScannerTq4400Log() = default;

    void AffecteInterface(CScannerTq4400LogInterface* output) { m_pSortie = output; }

    void Decode(bool trace);
    void EcritEntree(const CScannerTq4400LogEntree& entry);

    // Ring index the walk starts from.
    int Donne_IndexDepart() const;
    CScannerTq4400LogEntree Entree(int ringIndex) const;

  private:
    void AjouteLigne(const char* line);

    std::vector<std::uint8_t> m_Bloc;
    CScannerTq4400LogInterface* m_pSortie;
};
