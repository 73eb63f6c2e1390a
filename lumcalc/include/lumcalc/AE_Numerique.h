#pragma once

#include "lumcalc/AEBase.h"
#include "lumcalc/Boundary.h"

#include "rasterlib/LUT_Coul.h"

#include <memory>

class CEgalisationContraste;

// The automatic exposure of a digital image: no film stage, a zero neutral centre;
// each image is brought to a logarithmic scale and equalised in contrast first, and
// the result is an 8-bit exposure table stored in the photo.
class CAE_Numerique : public CAEBase
{
  public:
    CAE_Numerique();
    // A copy owns its own parameters, equaliser and boundary.
    CAE_Numerique(const CAE_Numerique& other);
    ~CAE_Numerique() override;

    bool Lecture_INI(const char* constantsFile, const char* boundaryFile) override;
    // The equaliser's settings are written only once a reading has created it.
    void Sauvegarde_INI(const char* constantsFile) override;
    // The forced density is not used.
    std::unique_ptr<CDib> ProcessLutPhoto(CPhotoAE* photo, bool rotated, int forcedDensity) override;
    void InitPhoto(CPhotoAE* photo, CDib* image) override;

    void SetBoundaryPhoto(CBoundary* boundary) { m_pBoundaryPhoto = boundary; }
    const CBoundary* Donne_pBoundaryPhoto() const { return m_pBoundaryPhoto; }
    const CLUT_Coul& Donne_LutLog() const { return m_LutLog; }
    CEgalisationContraste* Donne_pEgalisation() const { return m_pEgalisation.get(); }

  protected:
    void CalculLutLog();

  private:
    CLUT_Coul m_LutLog;
    std::unique_ptr<CEgalisationContraste> m_pEgalisation;
    std::unique_ptr<CBoundary> m_pBoundaryPhotoPropre;
    CBoundary* m_pBoundaryPhoto = nullptr;
};
