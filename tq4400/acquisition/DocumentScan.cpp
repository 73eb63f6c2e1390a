/*
 * Copies a prescan photo's frame and channel minima from the scanner's list into a plain record;
 * an index without a photo leaves the record untouched.
 */
#include "acquisition/DocumentScan.h"

#include "scanner/PhotoPrescan.h"
#include "scanner/ScannerTq4400.h"

bool LitDocumentScan(const CScannerTq4400& scanner, int index, SDocumentScan& document)
{
    const CPhotoPrescan* photo = scanner.Donne_PhotoPrescan(index);
    if (!photo)
        return false;
    document.nDebut = photo->Cadre.nDebut;
    document.nFin = photo->Cadre.nFin;
    document.nLargeur = photo->Cadre.nLargeur;
    document.nHauteur = photo->Cadre.dwHauteur;
    document.minima = photo->nMinimaCanaux;
    return true;
}
