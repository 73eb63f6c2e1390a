#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CProgressInterface;
class CScannerTq4400;

// Programs the microcontroller of a peripheral module (film carriers, DC motor, light source)
// from an Intel HEX file through the scanner's embedded CPU, keeping the module's EEPROM across
// the programming. Interactive, every report is a message box; silent, the last report and its
// error flag are kept for the caller.
class CUpdateFirmware
{
  public:
    enum eControleur
    {
        CONTROLEUR_ATMEGA8 = 0,
        CONTROLEUR_AT90S4433 = 1,
        CONTROLEUR_INCONNU = 2,
    };
    // States of the module programming protocol; below ETAT_FINI the work goes on (for
    // programming and verification, the bytes done).
    static constexpr std::uint32_t ETAT_NON_LU = 0xFFFFFFFFu; // the status read failed
    static constexpr std::uint32_t ETAT_FINI = 0x8000;
    static constexpr std::uint32_t ETAT_OCCUPE = 0x8001; // programming, EEPROM write
    static constexpr std::uint32_t ETAT_CARTE_REFUSEE = 0x8002;
    static constexpr std::uint32_t ETAT_SYNCHRO = 0x8003;
    static constexpr std::uint32_t ETAT_LECTURE_FAITE = 0x8004;   // also: verification succeeded
    static constexpr std::uint32_t ETAT_LECTURE_OCCUPEE = 0x8005; // EEPROM read, verification
    static constexpr std::uint32_t ETAT_VERSION_LECTURE = 0x8006; // also: board refused during verification
    static constexpr std::uint32_t ETAT_SYNCHRO_LECTURE = 0x8007;
    static constexpr std::uint32_t ETAT_MAUVAIS_PROGRAMME = 0x8008;

    using Lecture = std::function<bool(std::uint32_t*)>;
    using Suivi = std::function<void(std::uint32_t)>;
    // Reads a status until it leaves its working values (busy or below ETAT_FINI) or the time-out
    // passes; ETAT_NON_LU when a read failed.
    static std::uint32_t Sonde(const Lecture& lecture, std::uint32_t occupe, std::uint32_t delaiMs,
                               const Suivi& suivi = {});

    // Module kinds: 0 135/120 carrier, 1 APS carrier, 2 slide carrier, 3 DC motor, 4 light
    // source, 5 none.
    static constexpr int NB_TYPES_MODULE = 6;

    // The firmware files of the modules are read from [GENERAL] of the driver constants file,
    // relative to the driver's data folder.
    CUpdateFirmware(CScannerTq4400* scanner, std::string constantesDriver, std::string dossierDriver);
    virtual ~CUpdateFirmware();

    // The module number the monitor commands take: the carriers 0, the motor 1, the light source 2.
    static std::uint8_t Donne_AdresseModule(int type);
    // Empty for an unknown controller, kind 5 or no file named for it.
    std::string Donne_FichierHex(int controleur, int type) const;

    int LectureSignature(std::uint8_t adresse);
    bool VerifieTypeControleur(std::uint8_t adresse, const std::string& chemin);
    bool ChargeFichierHex(const std::string& chemin);
    // A null progress shows nothing. True when the module was programmed and its EEPROM written back.
    bool ProgrammeAvecProgression(std::uint8_t adresse, CProgressInterface* progression);
    bool VerifieAvecProgression(std::uint8_t adresse, CProgressInterface* progression);
    // The whole update of one module with the file its constants name.
    void ProgrammeModule(int controleur, int type, CProgressInterface* progression);

    // Shows the report or keeps it; the box's answer, 0 when kept.
    int Rapporte(const std::string& texte, bool erreur);

    std::string m_strMessage;
    int m_nErreur = 0;
    bool m_bInteractif = true;

  private:
    bool PrepareModule(CProgressInterface* progression, std::uint32_t& nbOctets);
    bool LitEeprom(std::uint8_t adresse);
    bool EcritEeprom(std::uint8_t adresse);
    void RapporteFormat(bool erreur, const char* format, ...) __attribute__((format(printf, 3, 4)));

    CScannerTq4400* m_pScanner;
    std::string m_strConstantes;
    std::string m_strDossierDriver;
};
