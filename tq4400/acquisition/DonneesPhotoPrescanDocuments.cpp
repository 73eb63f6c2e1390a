#include "acquisition/DonneesPhotoPrescan.h"

// The strip's documents: cutting, minimum density, numbering, magnetic data and analysis. Until
// the frame cutter is wired in here, a prescan cuts no photo and makes no document.

bool CDonneesPhotoPrescan::Decoupage()
{
    m_vCadres.clear();
    return true;
}

std::int32_t CDonneesPhotoPrescan::GestionDMin()
{
    return 0;
}

bool CDonneesPhotoPrescan::GestionCodeBarre2()
{
    return true;
}

bool CDonneesPhotoPrescan::ScanMagnet()
{
    return true;
}

bool CDonneesPhotoPrescan::AnalyseDocuments()
{
    return true;
}
