#pragma once

#include "link/ConsignesPV.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDib;
class CScannerTq4400;

// The mounted-slide carrier on the bench: its controller's registers over the SPI bus, the carriage
// and its zero switch, the focus motor and its autofocus, a validation cycle that scans the slide at
// focus positions around the autofocus result, and the focus motor's inertia over a grid of targets.
// Nothing is kept between runs: the values start from the constructor's each time.
class CPasseVueDiapoPage
{
  public:
    static constexpr unsigned IDD = 198;
    static constexpr int IDC_SIGNATURE = 1482;
    static constexpr int IDC_ID_CARTE = 1492;
    static constexpr int IDC_VERSION = 1490;
    static constexpr int IDC_STATUT = 1491;
    static constexpr int IDC_SWITCH_ZERO = 1483;
    static constexpr int IDC_SWITCH_DIAPO = 1484;
    static constexpr int IDC_ETAT_AUTOFOCUS = 1485;
    static constexpr int IDC_GO = 1486;
    static constexpr int IDC_STOP = 1487;
    static constexpr int IDC_POS = 1493;
    // A button that shows the focus position read and reads it again when pressed.
    static constexpr int IDC_POSITION_LUE = 1665;
    static constexpr int IDC_CYCLE_COMPLET = 1494;
    static constexpr int IDC_ZERO_CHARIOT = 1495;
    static constexpr int IDC_AUTOFOCUS = 1497;
    static constexpr int IDC_LANCER = 1669;
    static constexpr int IDC_VOIR_RESULTATS = 1670;
    // The value controls.
    static constexpr int IDC_TEXTE_SIGNATURE = 1438;
    static constexpr int IDC_TEXTE_ID_CARTE = 1445;
    static constexpr int IDC_TEXTE_VERSION = 1443;
    static constexpr int IDC_TEXTE_STATUT = 1444;
    static constexpr int IDC_VALEUR_SWITCH_DIAPO = 1440;
    static constexpr int IDC_VALEUR_SWITCH_ZERO = 1439;
    static constexpr int IDC_VALEUR_ETAT_AUTOFOCUS = 1441;
    static constexpr int IDC_PWM = 1442;
    static constexpr int IDC_POSITION = 1446;
    static constexpr int IDC_POSITION_CHARIOT_AUTOFOCUS = 1496;
    static constexpr int IDC_RESULTAT_AUTOFOCUS = 1500;
    static constexpr int IDC_PAS_AUTOFOCUS = 1498;
    static constexpr int IDC_NB_PAS_AUTOFOCUS = 1499;
    static constexpr int IDC_PREMIER_PAS = 1666;
    static constexpr int IDC_DERNIER_PAS = 1667;
    static constexpr int IDC_NB_ACQUISITIONS = 1668;
    static constexpr int IDC_NB_ACQUISITIONS_CIBLE = 1671;

    enum class eZeroChariot
    {
        Trouve,
        ErreurCommande, // its message shown
        Timeout,        // the motor stopped, no message yet
    };

    // Focus positions run round a circle of this many encoder counts.
    static constexpr int NB_POSITIONS_FOCUS = 250;

    // The controls into the page (true) or back (false).
    using Echange = std::function<void(bool sauve)>;

    CPasseVueDiapoPage(CScannerTq4400* scanner, std::string dossier);
    ~CPasseVueDiapoPage();
    CPasseVueDiapoPage(const CPasseVueDiapoPage&) = delete;
    CPasseVueDiapoPage& operator=(const CPasseVueDiapoPage&) = delete;

    void OnSignature();
    void OnIdCarte();
    void OnVersion();
    void OnStatut();
    void OnSwitchZero();
    void OnSwitchDiapo();
    void OnEtatAutofocus();
    void OnGo();
    void OnStop();
    void OnPos();
    void OnLitPosition();
    void OnZeroChariot();
    void OnAutofocus();
    void OnCycleComplet();
    void OnLancer();

    // One register of the carrier's controller: its value, or 0 after a message.
    int LitRegistre(std::uint32_t registre);
    bool EcritRegistre(std::uint32_t registre, std::uint32_t valeur);
    eZeroChariot ChercheZeroChariot();
    // The carriage to a motor step, tried again while it settles more than 100 steps away.
    bool DeplaceChariot(int cible);
    // The focus to an encoder position, waiting for the controller to report it reached.
    bool DeplaceAutofocus(int position);
    // The sweep, its focus per line and the sharpest line: the result in m_ResultatAutofocus.
    bool FaitAutofocus();

    // The sharpness of one line of packed pixels: the steps between neighbours over its middle third.
    static int NetteteLigne(const std::uint32_t* ligne, int largeur);

    // Shown only.
    std::string m_strSignature;
    std::string m_strIdCarte;
    int m_Version = 0;
    std::string m_strStatut;
    int m_SwitchDiapo = 0;
    int m_SwitchZero = 0;
    int m_EtatAutofocus = 0;
    // Edited.
    int m_PWM = 200;
    int m_Pos = 100;
    int m_PositionLue = 0;
    int m_PositionChariotAutofocus = 8800;
    int m_ResultatAutofocus = 0;
    int m_PasAutofocus = 5;
    int m_NbPasAutofocus = 1;
    // Shown and edited; no command uses them.
    int m_PremierPas = 4000;
    int m_DernierPas = 10000;
    // The inertia grid: rows (targets) and columns (acquisitions per target).
    int m_NbAcquisitions = 25;
    int m_NbAcquisitionsCible = 25;

    // GainR, GainG, GainB, OffsR, OffsG, OffsB.
    std::array<std::uint32_t, 6> m_GainsADC{0, 0, 0, 64, 64, 64};
    // The ten words of the scanner's timing command, for the scans and for the sweep.
    std::array<std::uint32_t, 10> m_TimingsScan{10, 4052, 1420, 4044, 2500, 400, 10, 5000, 9500, 9525};
    std::array<std::uint32_t, 10> m_TimingsAutofocus{10, 3396, 2076, 3388, 2500, 400, 10, 5000, 9500, 9525};
    ConsignesPV m_Consignes{};
    int m_Resolution = 1;
    int m_TypePasseVue = 0;
    // The scan window, in motor steps, centred on the autofocus carriage position.
    int m_FenetreScan = 4000;

    // The last inertia grid (null before the first run).
    const CDib* Donne_Inertie() const { return m_pInertie.get(); }
    const std::string& Donne_Dossier() const { return m_strDossier; }

    void Affecte_Echange(Echange echange) { m_Echange = std::move(echange); }

  private:
    void EchangeDonnees(bool sauve);
    std::string Chemin(const std::string& nom) const;
    // A register shown by a button: read after the controls, shown after.
    int LitRegistreAffiche(std::uint32_t registre);
    void PrepareMediaAutofocus();
    // One acquisition of the validation cycle at focus f; false ends the cycle.
    bool AcquisitionValidation(int focus, std::uint32_t& tempsEcriture);
    bool LitDonneesScan(std::vector<std::uint32_t>& couleur, std::vector<std::uint8_t>& infrarouge,
                        std::size_t& octetsCouleur, std::size_t& octetsInfrarouge);
    void EcritImagesValidation(std::vector<std::uint32_t>& couleur,
                               const std::vector<std::uint8_t>& infrarouge, int lignes, int focus,
                               int registre) const;
    // One target of the inertia grid: the measured inertia, or -1 after a message.
    int MesureInertie(int cible);
    bool EcritInertie() const;

    CScannerTq4400* m_pScanner;
    std::string m_strDossier;
    std::unique_ptr<CDib> m_pInertie;
    Echange m_Echange;
};
