#pragma once

#include "pages/ConsignesMoteur.h"

#include "carriers/ParamAcqIntensite.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CMoteurGraph;
class CScannerTq4400;

// The film transport motor: a table of setpoints per scan configuration and
// speed, start and stop with one of them, an automatic search of the best
// gains stepped by the page's timer, moves of the film, the motor's tables
// written to text files of the data folder and drawn on the motor graph, the
// magnetic tracks read during a run, and the current acquisition record.
class CMoteurPage
{
  public:
    static constexpr unsigned IDD = 145;
    static constexpr int IDC_HSYNC = 1181;
    static constexpr int IDC_POSITION = 1218;
    static constexpr int IDC_ALLER = 1219;
    static constexpr int IDC_ZERO = 1220;
    static constexpr int IDC_SAUVE_FILM = 1386;
    static constexpr int IDC_MAGNETIQUE_LECTURE = 1182;
    static constexpr int IDC_CONSIGNE = 1133;
    static constexpr int IDC_CONSIGNES = 1293;
    static constexpr int IDC_CONFIGURATION = 1292;
    static constexpr int IDC_START = 1149;
    static constexpr int IDC_STOP = 1152;
    static constexpr int IDC_DIRECTION = 1153;
    static constexpr int IDC_PWM = 1159;
    static constexpr int IDC_DEBUT_IT = 1160;
    static constexpr int IDC_KI = 1130;
    static constexpr int IDC_KP = 1131;
    static constexpr int IDC_KD = 1132;
    static constexpr int IDC_EFFACE = 1294;
    static constexpr int IDC_VALIDE = 1295;
    static constexpr int IDC_NOUVELLE = 1296;
    static constexpr int IDC_BORNES = 1271; // 1271 to 1279: Min KI, KP, KD, Max KI, KP, KD, Step KI, KP, KD
    static constexpr int IDC_COURANT_KI = 1283;
    static constexpr int IDC_MEILLEUR_KI = 1280;
    static constexpr int IDC_MEILLEURE_ERREUR = 1288;
    static constexpr int IDC_AUTO_START = 1286;
    static constexpr int IDC_AUTO_STOP = 1287;
    static constexpr int IDC_TABLE_PWM = 1163;
    static constexpr int IDC_INTENSITE = 1421;
    static constexpr int IDC_INTENSITE_APS = 1422;
    static constexpr int IDC_DELAIS_HSYNC = 1162;
    static constexpr int IDC_MAGNETIQUE = 1403;
    static constexpr int IDC_INFO_ACQ = 1429;
    static constexpr int IDC_RESET_INTENSITE = 1430;
    static constexpr int IDC_GRAPHIQUE = 1148;
    static constexpr std::uintptr_t ID_TIMER = 1;
    static constexpr unsigned PERIODE_TIMER_MS = 2000;
    static constexpr int ERREUR_INITIALE = 100000;
    static constexpr std::size_t TAILLE_MAGNETIQUE = 32768;

    struct SConfiguration
    {
        const char* nom;
        int code;
    };
    static const std::array<SConfiguration, 4>& Configurations();

    // The gains of the automatic search, in the order KI, KP, KD.
    struct SGains
    {
        std::int32_t ki = 0, kp = 0, kd = 0;
        bool operator==(const SGains&) const = default;
    };
    // The motor setpoint block of the scanner.
    struct SBloc
    {
        std::int32_t pwmInitial = 0, direction = 0, consigne = 0, ki = 0, kp = 0, kd = 0,
                     debutIntegration = 0;
        bool operator==(const SBloc&) const = default;
    };
    static_assert(sizeof(SBloc) == 28);

    struct SChamps
    {
        int configuration = 0; // index in Configurations()
        int selection = -1;    // index in the setpoint list, -1 for none
        std::string consigne;  // the setpoint edit
        std::int32_t pwmInitial = 0, debutIntegration = 0, ki = 0, kp = 0, kd = 0;
        bool direction = false;
        bool hsync = false;
        bool lectureMagnetique = false;
        std::int32_t position = 0;
        int sauveFilm = 255;
        SGains min{1000, 10, 100}, max{50000, 500, 2000}, pas{1000, 10, 100};
        SGains courant, meilleur;
        std::uint32_t meilleureErreur = ERREUR_INITIALE;
    };

    using Echange = std::function<void(bool sauve)>;
    // Starts (true) or stops timer 1 of the page's window.
    using Minuterie = std::function<void(bool marche)>;
    // The current acquisition dialog over a record; answers whether it closed (OK or Cancel).
    using DialogueAcquisition = std::function<void(ParamAcqIntensite& record)>;

    // dossierDonnees: where the dump and magnetic files are written.
    CMoteurPage(CScannerTq4400* scanner, std::string fichierIni, std::string dossierDonnees);

    void OnInitDialog();
    bool OnSetActive();
    bool OnKillActive();
    void OnDestroy();

    void OnChangeConfiguration();
    void OnChangeConsigne();
    void OnNouvelleConsigne();
    void OnEffaceConsigne();
    void OnStart();
    void OnStop();
    void OnAller();
    void OnZero();
    void OnAutoStart();
    void OnAutoStop();
    void OnTimer(std::uintptr_t id);
    void OnDelaisHsync();
    void OnTablePwm();
    void OnIntensite();
    void OnIntensiteAps();
    void OnMagnetique();
    void OnInfoAcquisition();
    void OnResetIntensite();

    SChamps m_Champs;
    // The setpoints of the selected configuration, in table order.
    const std::vector<int>& Donne_Consignes() const { return m_Consignes; }
    CConsignesMoteur& Donne_Table() { return m_Table; }
    const SBloc& Donne_Essai() const { return m_Essai; }
    const SBloc& Donne_MeilleurBloc() const { return m_Meilleur; }
    bool EstAutomatique() const { return m_bAutomatique; }

    void Affecte_Echange(Echange echange) { m_Echange = std::move(echange); }
    void Affecte_Minuterie(Minuterie minuterie) { m_Minuterie = std::move(minuterie); }
    void Affecte_Graphe(CMoteurGraph* graphe) { m_pGraphe = graphe; }
    void Affecte_Dialogue(DialogueAcquisition dialogue) { m_Dialogue = std::move(dialogue); }

  private:
    void EchangeDonnees(bool sauve);
    int Resolution() const;
    int ConsigneChoisie() const;
    void RemplitConsignes(int consigne);
    bool EnvoieConsignes();
    bool Allume();
    void ArreteAutomatique(const char* message);
    void Essai();
    void Trace(const std::vector<std::uint32_t>& valeurs, const char* fichier, int consigne, float echelle);
    bool EnvoieAcquisition();

    CScannerTq4400* m_pScanner;
    std::string m_FichierIni;
    std::string m_Dossier;
    CConsignesMoteur m_Table;
    std::vector<int> m_Consignes;
    SBloc m_Essai;
    SBloc m_Meilleur;
    bool m_bAutomatique = false;
    Echange m_Echange;
    Minuterie m_Minuterie;
    CMoteurGraph* m_pGraphe = nullptr;
    DialogueAcquisition m_Dialogue;
};
