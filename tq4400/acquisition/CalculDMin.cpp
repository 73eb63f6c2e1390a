#include "acquisition/CalculDMin.h"

CCalculDMin::CCalculDMin(CScannerTq4400* scanner) : m_pScanner(scanner)
{
    Raz();
}

void CCalculDMin::Raz()
{
    for (auto& histogramme : m_Histogrammes)
        histogramme.fill(0);
    m_nPremiereLigne = 0;
    m_nLigneFin = 0;
    m_nNbPixels = 0;
    m_Seuils = {0, 0, 0};
}
