#pragma once

#include <array>
#include <functional>
#include <string>

class CScannerTq4400;

// The CCD sensor's timing registers: read, written as registers or as
// integration times and gate position, the fields kept in the settings file.
class CTimingCCDPage
{
  public:
    static constexpr unsigned IDD = 140;
    static constexpr int IDC_LIRE = 1080;
    static constexpr int IDC_ECRIRE_REGISTRES = 1093;
    static constexpr int IDC_ECRIRE_VALEURS = 1095;

    // The fields in decimal; the last five are the words last read, not kept.
    struct SChamps
    {
        int LEND = 0, LENF = 0, HBD = 0, HBF = 0;
        int LOGB = 0, LOGG = 0, TG1D = 0, LOGR = 0, TG1F = 0;
        int INTB = 0, TG1DVAL = 0, DELTATG1F = 0, INTR = 0, INTG = 0;
        int LuLogB = 0, LuLogG = 0, LuLogR = 0, LuTg1D = 0, LuTg1F = 0;
    };
    struct SChampEdit
    {
        int id;
        int SChamps::*champ;
        bool lectureSeule;
        const char* libelle;
    };
    // Every edit of the page: its control id, field and label.
    static const std::array<SChampEdit, 19>& Edits();

    using Echange = std::function<void(bool sauve)>;

    // Loads the fields from the settings file.
    explicit CTimingCCDPage(CScannerTq4400* scanner, std::string fichierIni);
    // Saves the fields.
    ~CTimingCCDPage();
    CTimingCCDPage(const CTimingCCDPage&) = delete;
    CTimingCCDPage& operator=(const CTimingCCDPage&) = delete;

    void OnLire();
    void OnEcrireRegistres();
    void OnEcrireValeurs();
    // Reloads the kept fields and shows them.
    bool OnSetActive();
    // Takes the controls and saves them.
    bool OnKillActive();
    void OnDestroy();

    void Lecture_INI();
    void Sauvegarde_INI() const;

    SChamps m_Champs;
    void Affecte_Echange(Echange echange) { m_Echange = std::move(echange); }

  private:
    void EchangeDonnees(bool sauve);
    // The question when one of the line fields is 0: false when the operator says No.
    bool ConfirmeChampsNuls() const;

    CScannerTq4400* m_pScanner;
    std::string m_FichierIni;
    Echange m_Echange;
};
