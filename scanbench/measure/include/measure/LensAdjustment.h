#pragma once

#include <functional>
#include <string>

// Turns the magnification measured on a chart into the technician's three
// means of correcting it: the wedge under the lens mount (0.1 mm steps), the
// two film carrier screws and the lens's own thread (sixteenths of a turn).
class CLensAdjustment
{
  public:
    static constexpr double GRANDISSEMENT_NOMINAL = 1.3387;
    static constexpr double INVERSE_GRANDISSEMENT_NOMINAL = 0.7469933517591694;
    static constexpr double PAS_CALE_MM = 0.1;
    static constexpr int PORTE_FILM_HAUT = 0;
    static constexpr int PORTE_FILM_BAS = 1;

    // Where the instruction text is written, when the caller shows it.
    using Fenetre = std::function<void(const std::string&)>;

    CLensAdjustment();
    virtual ~CLensAdjustment() = default;

    // Clears the results; the wedge steps and the initial wedge size stay.
    void Reset();
    // A distance that is not positive measures nothing: no action at all.
    void Calcule(double measured, double expected, double focalLength, double threshold, double initialWedge);
    std::string ConstruitTexte(const Fenetre& fenetre = {});
    std::string Direction(int carrier) const;
    std::string DirectionLentille() const;
    std::string DirectionCale() const;

    int Donne_TourHaut() const { return m_TourHaut; }
    int Donne_TourBas() const { return m_TourBas; }
    int Donne_NbCales() const { return m_NbCales; }
    double Donne_Cale() const { return m_Cale; }
    const std::string& Donne_Texte() const { return m_Texte; }
    int Donne_TourLentille() const { return m_TourLentille; }
    double Donne_Mesure() const { return m_Mesure; }
    double Donne_Attendu() const { return m_Attendu; }
    double Donne_Ratio() const { return m_Ratio; }
    double Donne_Focale() const { return m_Focale; }
    double Donne_CaleInitiale() const { return m_CaleInitiale; }

  private:
    int m_NbCales = 0;
    double m_Mesure = 0.0;
    double m_Attendu = 0.0;
    double m_Ratio = 1.0;
    double m_Focale = 0.0;
    int m_TourHaut = 0;
    int m_TourBas = 0;
    double m_Cale = 0.0;
    double m_CaleInitiale = 0.0;
    int m_TourLentille = 0;
    std::string m_Texte;
};
