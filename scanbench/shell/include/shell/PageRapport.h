#pragma once

#include <functional>
#include <string>
#include <vector>

// The layout of a printed report: tab-aligned columns whose stops come from
// the widest field of each column, lines down the page from a margin of 100
// device units, a new page when a line would pass the bottom.
class CPageRapport
{
  public:
    static constexpr int MARGE = 100;
    static constexpr int NB_COLONNES = 50;

    // The font height in device units: size 90 is 0.15 inch.
    static int HauteurPolice(int size, int dotsPerInchX) { return size * dotsPerInchX / 600; }

    // Before measuring: no column.
    void EffaceColonnes();
    // The widths (in characters) that measuring widens.
    int* Donne_Colonnes() { return m_Colonnes; }
    // Widens the columns from a ';'-separated line.
    void MesureLigne(const std::string& line);
    // Widths into running sums; the stops are the sums of the set columns but the last.
    void CumuleColonnes();
    int Donne_NbTabulations() const { return m_NbTabulations; }
    const int* Donne_Tabulations() const { return m_Colonnes; }

    // The job's page and font: the stops go to device units, the pen to the margins.
    // measure gives a text's width in device units.
    void Commence(int printableWidth, int printableHeight, int averageCharWidth, int lineHeight,
                  std::function<int(const std::string&)> measure);

    struct Morceau
    {
        int x;
        std::string texte;
    };
    struct LignePlacee
    {
        bool nouvellePage = false;
        int y = 0;
        std::vector<Morceau> morceaux;
    };
    // Places a line whose fields are separated by tabs, then moves the pen down a line.
    LignePlacee PlaceLigne(const std::string& tabbedLine);
    void Avance(int deviceUnits) { m_Y += deviceUnits; }

    int Donne_HauteurLigne() const { return m_HauteurLigne; }
    int Donne_Y() const { return m_Y; }

  private:
    int m_Colonnes[NB_COLONNES] = {};
    int m_NbTabulations = 0;
    int m_Largeur = 0;
    int m_Hauteur = 0;
    int m_LargeurCaractere = 0;
    int m_HauteurLigne = 0;
    int m_X = MARGE;
    int m_Y = MARGE;
    std::function<int(const std::string&)> m_Mesure;
};
