/*
 * Gives the exposure calculators their common ground: it owns the parameter object, and its
 * Lecture_INI only checks that both files exist, so reading values is left to the overrides.
 */
#include "lumcalc/AEBase.h"

#include "CleIni.h"

#include "rasterlib/Dib.h"

CAEBase::CAEBase() : m_pAEParam(std::make_unique<CAEParam>())
{
    m_pAEParam->SetbAnalyseFilm(true);
}

// Cloned, not shared: tuning the copy's parameters leaves the source's alone.
CAEBase::CAEBase(const CAEBase& other)
    : CPurify(other), m_AEOutput(other.m_AEOutput), m_pAEParam(std::make_unique<CAEParam>(*other.m_pAEParam))
{
}

CAEBase::~CAEBase() = default;

bool CAEBase::Lecture_INI(const char* constantsFile, const char* boundaryFile)
{
    return lumcalc::FichierExiste(constantsFile) && lumcalc::FichierExiste(boundaryFile);
}

void CAEBase::PrepareAnalyseFilm([[maybe_unused]] CPhotoAEArray* photos,
                                 [[maybe_unused]] const char* basculeFile, [[maybe_unused]] bool load,
                                 [[maybe_unused]] bool apply)
{
}

void CAEBase::ProcessLutDeltaDensite([[maybe_unused]] CPhotoAE* photo) {}
