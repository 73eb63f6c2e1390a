#pragma once

#include "toolbase/Purify.h"

#include <memory>

class CDib;
class CLUT;

// Contrast stretch of a 24-bit bitmap between black and white points measured
// on its histogram: all three channels through one table (type 1), or the
// BT.601 luminance only at 12-bit precision (type 2).
class CEgalisationContraste : public CPurify
{
  public:
    enum eType : int
    {
        eTypeAucun = 0,
        eTypeLut = 1,
        eTypeLuminance = 2,
    };

    CEgalisationContraste(eType type, int pcNoir, int pcBlanc);
    // A copy gets its own duplicate of the table: neither object frees the other's.
    CEgalisationContraste(const CEgalisationContraste& other);
    CEgalisationContraste& operator=(const CEgalisationContraste&) = delete;
    ~CEgalisationContraste() override;

    void AffecteTypeEgalisation(eType type) { m_eType = type; }
    eType Donne_TypeEgalisation() const { return m_eType; }
    int& Donne_PCNoir() { return m_nPCNoir; }
    int& Donne_PCBlanc() { return m_nPCBlanc; }
    // The table of the last type-1 run; stays the object's until the next Process.
    CLUT* Donne_pLUT() const { return m_pLUT.get(); }

    // 0 when a stretch was applied; -1 for another type or a bitmap that is not 24 bits.
    int Process(CDib* dib);

  private:
    void EtirementCanaux(CDib& dib);
    void EtirementLuminance(CDib& dib) const;

    eType m_eType;
    int m_nPCNoir;
    int m_nPCBlanc;
    std::unique_ptr<CLUT> m_pLUT;
};
