/*
 * Places tabbed report lines on printed pages. The column widths are cleared, measured line by
 * line, then summed into tab stops by CumuleColonnes; Commence scales the stops to the printer and
 * PlaceLigne positions one line per call. m_Colonnes changes meaning at each stage, so the order
 * matters.
 */
#include "shell/PageRapport.h"

#include "shell/ScannerIdentity.h"

#include <algorithm>

void CPageRapport::EffaceColonnes()
{
    std::fill(std::begin(m_Colonnes), std::end(m_Colonnes), 0);
    m_NbTabulations = 0;
}

void CPageRapport::MesureLigne(const std::string& line)
{
    CScannerIdentity::MesureColonnes(line, m_Colonnes, NB_COLONNES);
}

void CPageRapport::CumuleColonnes()
{
    // Columns count up to the first zero width. Widths 5, 8, 4, 0 become 5, 13, 17 with two stops,
    // since nothing follows the last column.
    int set = 0;
    while (set < NB_COLONNES && m_Colonnes[set] > 0)
        ++set;
    for (int i = 0; i + 1 < set; ++i)
        m_Colonnes[i + 1] += m_Colonnes[i];
    m_NbTabulations = std::max(0, set - 1);
}

void CPageRapport::Commence(int printableWidth, int printableHeight, int averageCharWidth, int lineHeight,
                            std::function<int(const std::string&)> measure)
{
    m_Largeur = printableWidth;
    m_Hauteur = printableHeight;
    m_LargeurCaractere = averageCharWidth;
    m_HauteurLigne = lineHeight;
    m_Mesure = std::move(measure);
    // The scaling is done in place: a second Commence without a new measure would multiply the
    // stops again.
    for (int i = 0; i < m_NbTabulations; ++i)
        m_Colonnes[i] = m_Colonnes[i] * m_LargeurCaractere + MARGE;
    m_X = MARGE;
    m_Y = MARGE;
}

CPageRapport::LignePlacee CPageRapport::PlaceLigne(const std::string& tabbedLine)
{
    LignePlacee placee;
    // A line ending exactly at the bottom still fits.
    if (m_Y + m_HauteurLigne > m_Hauteur)
    {
        placee.nouvellePage = true;
        m_X = MARGE;
        m_Y = MARGE;
    }
    placee.y = m_Y;
    // Stops count from the tab origin, the pen's x, as tabbed text output does.
    const int origine = m_X;
    int x = origine;
    int stop = 0;
    std::size_t debut = 0;
    for (;;)
    {
        const std::size_t tab = tabbedLine.find('\t', debut);
        const std::string texte =
            tabbedLine.substr(debut, tab == std::string::npos ? std::string::npos : tab - debut);
        placee.morceaux.push_back({x, texte});
        if (tab == std::string::npos)
            break;
        const int fin =
            x + (m_Mesure ? m_Mesure(texte) : static_cast<int>(texte.size()) * m_LargeurCaractere);
        // Stops already covered by the field are skipped: from origin 20 with stops 50 and 130, a
        // field ending at 90 passes 70 and the next starts at 150.
        while (stop < m_NbTabulations && origine + m_Colonnes[stop] <= fin)
            ++stop;
        // Past the last stop a field follows the previous one after a blank.
        x = stop < m_NbTabulations ? origine + m_Colonnes[stop++] : fin + m_LargeurCaractere;
        debut = tab + 1;
    }
    m_Y += m_HauteurLigne;
    return placee;
}
