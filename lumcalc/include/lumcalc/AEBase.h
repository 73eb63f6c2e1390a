#pragma once

#include "lumcalc/AEOutput.h"
#include "lumcalc/AEParam.h"
#include "lumcalc/PhotoAE.h"

#include "toolbase/Purify.h"

#include <memory>

class CDib;

// How the exposure table reads the scanner's 10-bit codes.
enum eTypeScanner : int
{
    eTypeScannerLog = 0,      // logarithmic codes; bascule curve chosen by the ND filter
    eTypeScannerAutre = 1,    // no table
    eTypeScannerLineaire = 2, // linear codes; bascule curve of scans with the ND filter
    eTypeScannerLogBis = 3,   // as 0
    eTypeScannerAucun = 4,    // no table (the default)
};

// What the film and the digital calculators share: the parameters they own, the
// result of the last photo and the order of their operations. A calculator is used
// by one thread at a time; two calculators share nothing.
class CAEBase : public CPurify
{
  public:
    ~CAEBase() override;

    // True when both files exist.
    virtual bool Lecture_INI(const char* constantsFile, const char* boundaryFile);
    virtual void Sauvegarde_INI(const char* constantsFile) = 0;
    virtual void PrepareAnalyseFilm(CPhotoAEArray* photos, const char* basculeFile, bool load, bool apply);
    // The photo's exposed image, which the caller owns; null without a bascule image.
    virtual std::unique_ptr<CDib> ProcessLutPhoto(CPhotoAE* photo, bool rotated, int forcedDensity) = 0;
    virtual void ProcessLutDeltaDensite(CPhotoAE* photo);
    virtual void InitPhoto(CPhotoAE* photo, CDib* image) = 0;

    CAEOutput* Donne_pAEOutput() { return &m_AEOutput; }
    const CAEOutput* Donne_pAEOutput() const { return &m_AEOutput; }
    CAEParam* Donne_pAEParam() { return m_pAEParam.get(); }
    const CAEParam* Donne_pAEParam() const { return m_pAEParam.get(); }

  protected:
    CAEBase();
    // A copy owns its own parameters and result.
    CAEBase(const CAEBase& other);
    CAEBase& operator=(const CAEBase&) = delete;

    CAEOutput m_AEOutput;
    std::unique_ptr<CAEParam> m_pAEParam;
};
