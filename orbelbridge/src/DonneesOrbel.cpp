/*
 * Takes a snapshot of the processing parameters that owns its folder strings. The constructor
 * takes no lock, so its caller must hold Verrou.
 */
#include "DonneesOrbel.h"

#include "platform/utf.h"

namespace
{

// The engine takes folder strings of 260 wide characters.
std::u16string large(const std::string& text)
{
    std::u16string w = platform::utf8_to_utf16(text);
    if (w.size() > 259)
        w.resize(259);
    return w;
}

} // namespace

SParametresLarges::SParametresLarges(const SDonneesOrbel& donnees)
    : DossierTravail(large(donnees.DossierTravail)), NomImagette(large(donnees.NomImagette)),
      DossierImpression(large(donnees.DossierImpression)), NomRendu(large(donnees.NomRendu)),
      Parametres(donnees.Parametres)
{
    // The copied parameters still carry the source's pointers; these four must refer to this
    // object's own strings.
    Parametres.pDossierTravail = DossierTravail.data();
    Parametres.pNomImagette = NomImagette.data();
    Parametres.pLecteurImpression = DossierImpression.data();
    Parametres.pNomRendu = NomRendu.data();
}
