/*
 * Fills a medium from its table row; an unknown id is stored but leaves the other fields
 * unchanged.
 */
#include "diag/DiagMedia.h"

#include "diag/TablesDiagnostic.h"

void CDiagMedia::SetMedium(int media)
{
    m_nId = media;
    const SLigneMedia* ligne = LigneMedia(media);
    if (!ligne)
        return;
    m_strNom = ligne->szNom;
    m_strReference = ligne->szReference;
    m_nGenreFilm = ligne->nGenreFilm;
    m_nNbVues = ligne->nNbVues;
}
