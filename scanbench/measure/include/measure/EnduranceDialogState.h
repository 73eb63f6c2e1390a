#pragma once

#include <ctime>

// The rules of the endurance dialog, apart from its controls: the end of the
// test is set either as a day and a time of day or as a duration from now,
// and each view follows the other. "Now" is the platform clock's wall time;
// days and times of day are local. The end time is seconds since 1970.
class CEnduranceDialogState
{
  public:
    struct SJour
    {
        int annee = 1970;
        int mois = 1; // 1 to 12
        int jour = 1;
        friend bool operator==(const SJour&, const SJour&) = default;
    };
    struct SHeure
    {
        int heure = 0;
        int minute = 0;
        int seconde = 0;
        friend bool operator==(const SHeure&, const SHeure&) = default;
    };

    // The dialog's initialisation: today selected, the time of day now, no
    // duration and no end time yet.
    void Initialise();
    bool EstInitialise() const { return m_Initialise; }

    // What the controls hold, read before each rule.
    void Affecte_Jour(const SJour& jour) { m_Jour = jour; }
    void Affecte_HeureDuJour(const SHeure& heure) { m_HeureDuJour = heure; }
    void Affecte_Heures(int heures) { m_Heures = heures; }
    void Affecte_Minutes(int minutes) { m_Minutes = minutes; }

    // A day chosen in the calendar, or the time of day changed.
    void OnJourOuHeureChoisi();
    // Leaving "Hours": the minutes go back to 0, the end is that many hours away.
    void OnHeuresQuittees();
    // Leaving "Min": the end is the hours and minutes away.
    void OnMinutesQuittees();

    // The end from the calendar's day and the time of day's hour and minute,
    // never earlier than now.
    void TargetFromPickers();
    // The day, time of day and duration shown from the end time.
    void ShowTarget();

    const SJour& Donne_Jour() const { return m_Jour; }
    const SHeure& Donne_HeureDuJour() const { return m_HeureDuJour; }
    int Donne_Heures() const { return m_Heures; }
    int Donne_Minutes() const { return m_Minutes; }
    std::time_t Donne_FinTest() const { return m_FinTest; }

  private:
    void FinDansDuree();

    SJour m_Jour;
    SHeure m_HeureDuJour;
    int m_Heures = 0;
    int m_Minutes = 0;
    bool m_Initialise = false;
    std::time_t m_FinTest = 0;
};
