#pragma once

#include <functional>
#include <string>

// Whether the magnification measured on a chart is within the test's
// tolerance, and the turns of the film carrier's two screws (top and bottom)
// that bring it back, with the technician's instruction text.
class CFilmCarrierScrewAdjustment
{
  public:
    static constexpr int NB_TYPES_PASSE_VUE = 4;
    static constexpr int VIS_HAUT = 0;
    static constexpr int VIS_BAS = 1;
    static constexpr double TOLERANCE_MAX_DEFAUT = 100.33;
    static constexpr double TOLERANCE_MIN_DEFAUT = 99.77;

    // Where the instruction text is written, when the caller shows it.
    using Fenetre = std::function<void(const std::string&)>;

    CFilmCarrierScrewAdjustment() = default;
    virtual ~CFilmCarrierScrewAdjustment() = default;

    // Limits in percent from the section of the file; a distance that is not
    // positive measures nothing and is never in tolerance.
    bool EstDansTolerance(const std::string& iniFile, const std::string& section, double expected,
                          double measured) const;
    // The two limits as ratios (percent / 100).
    void Lecture_INI(const std::string& iniFile, const std::string& section, double& minimum,
                     double& maximum) const;
    // False, with nothing changed, when the difference is beyond what the
    // carrier kind handles.
    bool Calcule(int carrierKind, double value, double measured, double expected, bool fine);
    std::string ConstruitTexte(const Fenetre& fenetre = {});
    std::string Direction(int screw) const;

    double Donne_Valeur() const { return m_Valeur; }
    int Donne_TypePasseVue() const { return m_TypePasseVue; }
    double Donne_TourHaut() const { return m_TourHaut; }
    double Donne_TourBas() const { return m_TourBas; }
    const std::string& Donne_Texte() const { return m_Texte; }

  private:
    double m_Valeur = 0.0;
    std::string m_Texte;
    int m_TypePasseVue = 0;
    double m_TourBas = 0.0;
    double m_TourHaut = 0.0;
};
