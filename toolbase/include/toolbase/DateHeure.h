#pragma once

#include <string>

// A calendar date and time of day (local time, whole seconds) as the settings
// files store them. Text forms are produced and read by this class alone, so
// they do not depend on the machine's locale.
class CDateHeure
{
  public:
    // An invalid date: reading it back from a settings file gives the current date.
    CDateHeure() = default;
    CDateHeure(int annee, int mois, int jour, int heure = 0, int minute = 0, int seconde = 0);

    static CDateHeure Maintenant();

    bool EstValide() const { return m_bValide; }
    int Donne_Annee() const { return m_Annee; }
    int Donne_Mois() const { return m_Mois; }
    int Donne_Jour() const { return m_Jour; }
    int Donne_Heure() const { return m_Heure; }
    int Donne_Minute() const { return m_Minute; }
    int Donne_Seconde() const { return m_Seconde; }

    // "dd/mm/yyyy HH:MM:SS", the French form.
    std::string FormatFrancais() const;
    // Reads "d/m/yyyy" with an optional " H:M" or " H:M:S"; an invalid date when
    // the text is anything else.
    static CDateHeure LectureFrancais(const std::string& texte);
    // The station's own form: the French one, or ISO "yyyy-mm-dd[ T]HH:MM[:SS]".
    static CDateHeure LectureLocale(const std::string& texte);

    bool operator==(const CDateHeure& autre) const = default;

  private:
    int m_Annee = 0;
    int m_Mois = 0;
    int m_Jour = 0;
    int m_Heure = 0;
    int m_Minute = 0;
    int m_Seconde = 0;
    bool m_bValide = false;
};
