#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class CScannerTq4400;

// Single actions on the film carrier mounted on the scanner: its version, type and film, the
// eject, the programming of its controller from an Intel HEX file, raw four-byte words exchanged
// with that controller while it is held in reset, and the film-detection threshold.
class CPasseVuePage
{
  public:
    static constexpr unsigned IDD = 144;
    static constexpr int IDC_LIRE_VERSION = 1143;
    static constexpr int IDC_LIRE_TYPE = 1144;
    static constexpr int IDC_LIRE_FILM = 1146;
    static constexpr int IDC_EJECTE = 1147;
    static constexpr int IDC_OUVRIR = 1385;
    static constexpr int IDC_FICHIER = 1386;
    static constexpr int IDC_DOWNLOAD = 1383;
    static constexpr int IDC_PROGRAMMER = 1384;
    static constexpr int IDC_LIRE_CONFIG = 1388;
    static constexpr int IDC_DEMANDE_ECRITURE = 1389;
    static constexpr int IDC_RECUPERATION_LECTURE = 1390;
    static constexpr int IDC_RESET_LOW = 1399;
    static constexpr int IDC_PROGRAM_ENABLE = 1400;
    static constexpr int IDC_CALIBRER = 1437;
    static constexpr int IDC_RESET_PASSE_VUE = 1382;
    static constexpr int IDC_VERSION = 1160;
    static constexpr int IDC_TYPE = 1161;
    static constexpr int IDC_SEUIL = 1162;
    static constexpr int IDC_FILM_PRESENT = 1145;
    static constexpr int IDC_CONFIG_DONE = 1387;
    static constexpr int IDC_ENVOI = 1391;   // to 1394
    static constexpr int IDC_LECTURE = 1395; // to 1398

    // The controls into the page (true) or back (false).
    using Echange = std::function<void(bool sauve)>;
    // The wait cursor on (true) or off (false).
    using Attente = std::function<void(bool enAttente)>;

    // racine: the data root, that a relative HEX file path is taken under (empty: the current folder).
    explicit CPasseVuePage(CScannerTq4400* scanner, std::string racine = {});

    void OnLireVersion();
    void OnLireType();
    void OnLireFilmPresent();
    void OnEjecte();
    // The chosen file, or nothing when the dialog was cancelled (empty).
    void OnOuvrir(const std::string& choisi);
    void OnDownload();
    void OnProgrammer();
    void OnLireConfigDone();
    void OnDemandeEcriture();
    void OnRecuperationLecture();
    void OnResetLow();
    void OnProgramEnable();
    void OnCalibrer();

    // The HEX file the download sends: the path typed, a relative one taken under the data root.
    std::string CheminFichierHex() const;
    // Where the file dialog opens: at the file typed, or in the data root when none is.
    std::string CheminOuverture() const;

    std::string m_strFichierHex;
    std::array<std::uint8_t, 4> m_Envoi{};
    std::array<std::uint8_t, 4> m_Lecture{};
    std::uint32_t m_nResetLow = 0;
    // Shown only.
    std::string m_strVersion;
    std::string m_strType;
    std::string m_strSeuil;
    bool m_bFilmPresent = false;
    bool m_bConfigDone = false;

    void Affecte_Echange(Echange echange) { m_Echange = std::move(echange); }
    void Affecte_Attente(Attente attente) { m_Attente = std::move(attente); }

  private:
    void EchangeDonnees(bool sauve);
    bool LitType(std::int32_t& type);

    CScannerTq4400* m_pScanner;
    std::string m_strRacine;
    Echange m_Echange;
    Attente m_Attente;
};
