#pragma once

#include "link/ConsignesPV.h"
#include "link/TimingsCCD.h"

#include "platform/Point.h"
#include "platform/Rect.h"
#include "platform/win_types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CScannerTq4400;

// The APS film carrier on the bench: its controller's status byte and registers, the three motor
// set-point records and the CCD timings used with APS film, the film's insertion out of its
// cartridge and its removal (followed on the page's timers), the P4 seek, the APS motor and the
// film-level profile the carrier reads.
class CPasseVueApsPage
{
  public:
    static constexpr unsigned IDD = 175;
    // Status buttons, one handler.
    static constexpr int IDC_TYPE_PASSE_VUE = 1338;
    static constexpr int IDC_VERSION_PASSE_VUE = 1339;
    static constexpr int IDC_CARTOUCHE_DETECTEE = 1342;
    static constexpr int IDC_FILM_DETECTE = 1344;
    static constexpr int IDC_BRAS_BOBINE = 1346;
    static constexpr int IDC_PASSE_VUE_OUVERT = 1348;
    static constexpr int IDC_RECHERCHE_P4 = 1353;
    static constexpr int IDC_ETAT_P4 = 1355;
    static constexpr int IDC_ECRIT_CONSIGNES = 1356;
    static constexpr int IDC_START = 1359;
    static constexpr int IDC_STOP = 1360;
    static constexpr int IDC_ECRIT_REGISTRE = 1351;
    static constexpr int IDC_INSERE = 1327;
    static constexpr int IDC_RETIRE = 1328;
    static constexpr int IDC_TIMINGS_CCD = 1358;
    static constexpr int IDC_NIVEAUX_ARRET = 1423;
    static constexpr int IDC_NIVEAUX_INSTANTANE = 1425;
    // Combos and fields.
    static constexpr int IDC_COMBO_DEGAGEMENT = 1364;
    static constexpr int IDC_COMBO_CONSIGNES = 1363;
    static constexpr int IDC_COMBO_REGISTRE = 1350;
    static constexpr int IDC_BRAS = 1347;
    static constexpr int IDC_OUVERT = 1349;
    static constexpr int IDC_FILM = 1345;
    static constexpr int IDC_CARTOUCHE = 1343;
    static constexpr int IDC_P4 = 1354;
    static constexpr int IDC_TYPE = 1340;
    static constexpr int IDC_VERSION = 1341;
    static constexpr int IDC_DIRECTION_MOTEUR = 1361;
    static constexpr int IDC_VALEUR_REGISTRE = 1352;
    static constexpr int IDC_RESOLUTION_CCD = 1362;
    static constexpr int IDC_ZONE_NIVEAUX = 1424;
    static constexpr int IDC_SENS = 1381;
    static constexpr std::uintptr_t ID_TIMER_INSERTION = 1100;
    static constexpr std::uintptr_t ID_TIMER_RETRAIT = 1101;
    static constexpr unsigned PERIODE_TIMER_MS = 100;
    static constexpr int NB_NIVEAUX = 20;

    // A set-point record's field and the control that shows it.
    struct SChampConsigne
    {
        int controle;
        std::int32_t ConsignesPVAps::*champ;
        const char* cle;
        const char* libelle;
    };
    // A timing word and its control and key ("" for the word not shown).
    struct SChampTiming
    {
        int controle;
        std::uint32_t TimingsCCD::*champ;
        const char* cle;
        const char* libelle;
    };
    // The set-point fields with a text box, in the record's order of keys; the direction is a box.
    static const std::array<SChampConsigne, 12>& ChampsConsigne();
    static const std::array<SChampTiming, 9>& ChampsTiming();
    // Combo texts; the item data of each is its index.
    static const std::array<const char*, 7>& Registres();
    static const std::array<const char*, 2>& Degagements();

    // The controls into the page (true) or back (false).
    using Echange = std::function<void(bool sauve)>;

    // fichierIni: the monitor's settings file, empty for none.
    CPasseVueApsPage(CScannerTq4400* scanner, std::string fichierIni);

    // The window that receives the insertion and removal timers.
    void Affecte_Fenetre(HWND fenetre) { m_hFenetre = fenetre; }
    // The film-level area's rectangle in the page.
    void Affecte_ZoneNiveaux(const CRect& zone) { m_ZoneNiveaux = zone; }

    void OnStatus();
    void OnRechercheP4();
    void OnEtatP4();
    void OnEcritConsignes();
    void OnStart();
    void OnStop();
    void OnEcritRegistre();
    void OnTimingsCCD();
    void OnInsere();
    void OnRetire();
    void OnNiveauxArret() { LitNiveaux(0); }
    void OnNiveauxInstantane() { LitNiveaux(1); }
    void OnSelChangeConsignes(int selection);
    void OnTimer(std::uintptr_t id);
    // The three records into the parameter set, then the settings file.
    void OnDestroy();

    // Shown.
    std::string m_strBras;
    std::string m_strOuvert;
    std::string m_strFilm;
    std::string m_strCartouche;
    std::string m_strP4;
    std::string m_strType;
    std::string m_strVersion;
    // Edited.
    int m_nDegagement = 0;
    int m_nRegistre = 0;
    int m_nDirectionMoteur = 0;
    int m_nValeurRegistre = 0;
    int m_nResolutionCCD = 8;
    std::array<ConsignesPVAps, 3> m_Consignes{};
    TimingsCCD m_Timings;
    // The record shown in the set-point group (0 to 2).
    int m_nConsigne = 0;
    // Set while the combo changes: the exchange then leaves the record index alone.
    bool m_bSansComboConsignes = false;

    // The last film-level drawing: the white area and the points joined in order (none yet: empty).
    CRect m_FondNiveaux;
    std::vector<CPoint> m_PointsNiveaux;

    void Affecte_Echange(Echange echange) { m_Echange = std::move(echange); }

  private:
    void EchangeDonnees(bool sauve);
    void EchangeIni(bool lecture);
    bool EcritRegistre(std::uint32_t registre, std::uint32_t valeur, const char* origine, const char* trace);
    bool PrepareMoteur(const char* origine);
    void SuitInsertion();
    void SuitRetrait();
    void ArreteTimer(std::uintptr_t id);
    void LitNiveaux(int mode);

    CScannerTq4400* m_pScanner;
    std::string m_FichierIni;
    HWND m_hFenetre = nullptr;
    // The follows running: a tick already on its way when one stopped finds it over.
    bool m_bSuitInsertion = false;
    bool m_bSuitRetrait = false;
    CRect m_ZoneNiveaux;
    Echange m_Echange;
};
