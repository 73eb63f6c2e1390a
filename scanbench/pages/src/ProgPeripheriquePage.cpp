/*
 * Programs and verifies the controllers of five scanner modules from hex files and shows which
 * versions and controllers are fitted. OnProgramme and OnVerifie hand their steps to Travaille,
 * which prepares the film carrier, resolves the path, runs the steps and then calls
 * MiseAJourVersions. That method asks the modules for versions and signatures and sets
 * m_AT90S4433, from which OnSetActive takes the hex file proposed for each module. Texts are
 * stored by control id, and EchangeDonnees(false) brings them to the view.
 */
#include "pages/ProgPeripheriquePage.h"

#include "pages/FichierFirmware.h"
#include "scanner/ScannerTq4400.h"

#include "platform/message_box.h"
#include "platform/message_pump.h"

namespace
{

// The page's waits let the window paint, as the loader's do.
constexpr DWORD ATTENTE_FORCE_MS = 500;
// Pause after each successful version or signature read, before the next command goes to a module.
constexpr DWORD ATTENTE_LECTURE_MS = 200;
constexpr std::uint8_t MODE_VEILLE = 3;
constexpr std::uint8_t ADRESSE_PASSE_VUE = 0;
constexpr std::uint8_t ADRESSE_MOTEUR = 1;
constexpr std::uint8_t ADRESSE_SOURCE = 2;
// Returned for a signature that matches neither controller, and compared by content further down,
// so it must differ from the real names.
constexpr const char* INCONNU = "??";
constexpr const char* ABSENT = "--";

constexpr const char* QUESTION_ACTIVATION =
    "La mise à jour de cette page provoque un RESET des modules\nvoulez vous cette mise à jour?\n"
    "     ----------------\nThe update of this page causes a RESET of the modules\n Do you really want this "
    "update?";

using P = CProgPeripheriquePage;

} // namespace

// Rows are indexed by eModule and must stay in its order. The three gates share one address, so
// the address alone cannot tell them apart; the type byte read in MiseAJourVersions does. They are
// also the rows whose document type is forced during work.
const std::array<P::SModule, P::NB_MODULES> P::MODULES = {{
    {"Light Source Module", 1404, 1401, 1403, 1413, 1677, 1439, 1440, ADRESSE_SOURCE, false,
     ".\\HEX\\AT4433_source_v40.hex", ".\\HEX\\ATMEG8_source_v40.hex"},
    {"135 / 120 Gate", 1411, 1405, 1407, 1414, 1678, 1163, 1441, ADRESSE_PASSE_VUE, true,
     ".\\HEX\\AT4433_pv135_120_v27.hex", ".\\HEX\\ATMEG8_pv135_120_v27.hex"},
    {"Mounted Slide Gate", 1420, 1418, 1419, 1421, 1679, 1166, 1444, ADRESSE_PASSE_VUE, true,
     ".\\HEX\\AT4433_pvdiapo_v17.hex", ".\\HEX\\ATMEG8_pvdiapo_v17.hex"},
    {"APS Gate", 1416, 1406, 1409, 1417, 1680, 1164, 1442, ADRESSE_PASSE_VUE, true,
     ".\\HEX\\AT4433_pvaps_v37.hex", ".\\HEX\\ATMEG8_pvaps_v37.hex"},
    {"DC Motor Module", 1412, 1408, 1410, 1415, 1681, 1165, 1443, ADRESSE_MOTEUR, false,
     ".\\HEX\\AT4433_moteur_v26.hex", ".\\HEX\\ATMEG8_moteur_v26.hex"},
}};

CProgPeripheriquePage::CProgPeripheriquePage(CScannerTq4400* scanner, std::string constantesDriver,
                                             std::string dossierDriver, std::string racine)
    : m_pScanner(scanner), m_Chargeur(scanner, std::move(constantesDriver), std::move(dossierDriver)),
      m_strRacine(std::move(racine))
{
    // The AT4433 files stand in until OnSetActive chooses by the controllers found.
    for (std::size_t m = 0; m < MODULES.size(); ++m)
        m_Chemins[m] = MODULES[m].fichierAT4433;
}

// Looks the id up with find, so asking for a text that was never set gives an empty string and
// adds no entry.
std::string CProgPeripheriquePage::Donne_Texte(int id) const
{
    const auto texte = m_Textes.find(id);
    return texte == m_Textes.end() ? std::string() : texte->second;
}

std::string CProgPeripheriquePage::Donne_FichierDefaut(eModule module) const
{
    return m_AT90S4433[module] ? MODULES[module].fichierAT4433 : MODULES[module].fichierATMega8;
}

void CProgPeripheriquePage::EchangeDonnees(bool sauve)
{
    if (m_Echange)
        m_Echange(sauve);
}

// The hardware is queried only after a yes, but the default files are set again in both cases,
// replacing a path chosen earlier. The loop comes after the query because the flags it updates
// decide the file: a motor module with an ATmega8 gets ATMEG8_moteur_v26.hex.
void CProgPeripheriquePage::OnSetActive()
{
    if (platform::message_box(QUESTION_ACTIVATION, "", MB_YESNO | MB_ICONQUESTION) == IDYES)
    {
        // Drawn again where the question stood before the modules' reset holds the thread for seconds.
        platform::paint_windows();
        MiseAJourVersions();
    }
    for (std::size_t m = 0; m < MODULES.size(); ++m)
        m_Chemins[m] = Donne_FichierDefaut(static_cast<eModule>(m));
    EchangeDonnees(false);
}

void CProgPeripheriquePage::OnOuvrir(eModule module)
{
    if (!m_Choix)
        return;
    // No value means nothing was chosen, and the current path stays.
    if (const std::optional<std::string> choisi = m_Choix(m_Chemins[module]))
    {
        m_Chemins[module] = *choisi;
        EchangeDonnees(false);
    }
    EchangeDonnees(true);
}

// A film carrier's document type is forced while it works and released on every way out.
void CProgPeripheriquePage::Travaille(eModule module, const Operation& operation)
{
    const SModule& m = MODULES[module];
    if (m.forceType && m_pScanner)
    {
        m_pScanner->ForceTypeDocument(true, 0);
        // Leaves time for the forced type to take effect before the module is addressed.
        platform::sleep_painting(ATTENTE_FORCE_MS);
    }
    // Must come before the path is built, so that a file name typed in the control is the one
    // used.
    EchangeDonnees(true);
    const std::string chemin = CheminSousRacine(m_Chemins[module], m_strRacine);
    {
        // Created with false: the operations call Montre themselves once the file has been loaded.
        CAttenteCommande occupe(m_Occupe, false);
        // Catching here lets control reach the release of the document type below.
        try
        {
            // A false result means the file was not accepted and the module was not worked on, so
            // its versions need no new reading.
            if (operation(m, chemin, occupe))
                MiseAJourVersions();
        }
        catch (const std::exception&)
        {
            // An exception only ends the command.
        }
    }
    if (m.forceType && m_pScanner)
        m_pScanner->ForceTypeDocument(false, 0);
}

void CProgPeripheriquePage::OnProgramme(eModule module)
{
    Travaille(module,
              [this](const SModule& m, const std::string& chemin, CAttenteCommande& occupe)
              {
                  // The controller check comes first, and the short circuit stops a file meant for
                  // another controller before it is loaded or programmed.
                  if (!m_Chargeur.VerifieTypeControleur(m.adresse, chemin) ||
                      !m_Chargeur.ChargeFichierHex(chemin))
                      return false;
                  occupe.Montre();
                  m_Chargeur.ProgrammeAvecProgression(m.adresse, m_pProgrammation);
                  return true;
              });
}

void CProgPeripheriquePage::OnVerifie(eModule module)
{
    Travaille(module,
              [this](const SModule& m, const std::string& chemin, CAttenteCommande& occupe)
              {
                  // Verification goes without the controller check that programming makes.
                  if (!m_Chargeur.ChargeFichierHex(chemin))
                      return false;
                  occupe.Montre();
                  m_Chargeur.VerifieAvecProgression(m.adresse, m_pVerification);
                  return true;
              });
}

// Reads one module's type and version, shows the version unless idLogiciel is 0, then pauses. On
// failure it shows the message and sets the versions to zero. A true result proves that the
// scanner pointer is not null, and MiseAJourVersions uses it unchecked after that.
bool CProgPeripheriquePage::LitVersion(std::uint8_t module, int idLogiciel, const char* erreur,
                                       std::uint8_t* type)
{
    std::uint8_t version = 0;
    if (!m_pScanner || !m_pScanner->SPI_Status_VersionModule(module, type, &version))
    {
        platform::message_box(erreur, "", MB_OK);
        MontreZero();
        return false;
    }
    if (idLogiciel != 0)
        Affiche(idLogiciel, version);
    platform::sleep_painting(ATTENTE_LECTURE_MS);
    return true;
}

void CProgPeripheriquePage::MontreZero()
{
    // These ids are the version fields of the five rows of MODULES, and must change with them.
    for (const int id : {1166, 1439, 1165, 1164, 1163})
        Affiche(id, 0);
}

void CProgPeripheriquePage::MontreControleur(eModule module, const std::string& controleur)
{
    Affiche(MODULES[module].idProcesseur, controleur);
}

// Reads the three versions, then the three signatures, and only then updates the flags and
// controller names. A failure on the way shows a message and returns early, so the flags keep
// their last complete reading.
void CProgPeripheriquePage::MiseAJourVersions()
{
    std::uint8_t type = 0;
    if (!LitVersion(ADRESSE_SOURCE, MODULES[SOURCE].idLogiciel,
                    "Erreur lors de la lecture de version du module filtre", &type) ||
        !LitVersion(ADRESSE_MOTEUR, MODULES[MOTEUR].idLogiciel,
                    "Erreur lors de la lecture de version du module moteur", &type))
    {
        EchangeDonnees(false);
        return;
    }
    // The carrier is not read through LitVersion because the field for its version depends on its
    // type, which arrives in the same answer.
    std::uint8_t typePasseVue = 0;
    std::uint8_t versionPasseVue = 0;
    if (!m_pScanner->SPI_Status_VersionModule(ADRESSE_PASSE_VUE, &typePasseVue, &versionPasseVue))
    {
        platform::message_box("Erreur lors de la lecture de version du module passe vues", "", MB_OK);
        MontreZero();
        EchangeDonnees(false);
        return;
    }
    platform::sleep_painting(ATTENTE_LECTURE_MS);

    struct SSignature
    {
        std::uint8_t adresse;
        const char* erreur;
        std::uint8_t octets[3];
    };
    // The order matters: the code below picks the carrier, light source and motor signatures as
    // entries 0, 1 and 2.
    SSignature signatures[] = {
        {ADRESSE_PASSE_VUE,
         "Erreur USB/SCSI lors de la lecture de la signature : impossible de déterminer le type de "
         "microcontroleur du module passe vue",
         {}},
        {ADRESSE_SOURCE,
         "Erreur USB/SCSI lors de la lecture de la signature : impossible de déterminer le type de "
         "microcontroleur du module filtre",
         {}},
        {ADRESSE_MOTEUR,
         "Erreur USB/SCSI lors de la lecture de la signature : impossible de déterminer le type de "
         "microcontroleur du module moteur",
         {}},
    };
    for (SSignature& signature : signatures)
    {
        if (!m_pScanner->Peripherique_Monitor_LectureSignature(signature.adresse, signature.octets))
        {
            platform::message_box(signature.erreur, "", MB_OK);
            EchangeDonnees(false);
            return;
        }
        platform::sleep_painting(ATTENTE_LECTURE_MS);
    }
    m_pScanner->GEN_Control_Mode(MODE_VEILLE);
    // Starts from the AT90S4433 for every module, so a gate that is not fitted returns to that
    // file by default.
    m_AT90S4433.fill(true);

    // The second and third bytes tell the controller; an ATmega8 clears its module's flag.
    const auto controleur = [this](const SSignature& signature, eModule module)
    {
        // Bytes 0x93 0x07 clear the flag, and Donne_FichierDefaut then proposes the ATmega8 file.
        // An unknown signature leaves the flag set and so keeps the AT4433 file.
        if (signature.octets[1] == 0x92 && signature.octets[2] == 0x03)
            return std::string("AT90s4433");
        if (signature.octets[1] == 0x93 && signature.octets[2] == 0x07)
        {
            m_AT90S4433[module] = false;
            return std::string("ATMEGA8");
        }
        return std::string(INCONNU);
    };
    MontreControleur(SOURCE, controleur(signatures[1], SOURCE));
    MontreControleur(MOTEUR, controleur(signatures[2], MOTEUR));

    // Resets the three gates first, then fills in the fitted one. The order is needed because the
    // loop also marks the fitted gate as absent.
    const auto passeVue = [&](eModule module)
    {
        for (const eModule autre : {PASSE_VUE_135, PASSE_VUE_DIAPO, PASSE_VUE_APS})
        {
            Affiche(MODULES[autre].idLogiciel, autre == module ? versionPasseVue : 0);
            MontreControleur(autre, ABSENT);
        }
        MontreControleur(module, controleur(signatures[0], module));
    };
    // The type is an ASCII digit, not a number, hence the quotes. Types '1' and '3' share the 135
    // / 120 row.
    switch (typePasseVue)
    {
    case '0':
        passeVue(PASSE_VUE_DIAPO);
        break;
    case '2':
        passeVue(PASSE_VUE_APS);
        break;
    case '1':
    case '3':
        passeVue(PASSE_VUE_135);
        break;
    default:
    {
        // Which carrier this is cannot be told: its flag is left as it is.
        std::array<bool, NB_MODULES> drapeaux = m_AT90S4433;
        const std::string nom = controleur(signatures[0], PASSE_VUE_135);
        m_AT90S4433 = drapeaux;
        for (const eModule module : {PASSE_VUE_135, PASSE_VUE_DIAPO, PASSE_VUE_APS})
        {
            Affiche(MODULES[module].idLogiciel, 0);
            // The controller can be known even though the gate is not, so its name goes to all
            // three rows.
            MontreControleur(module, nom == INCONNU ? ABSENT : nom);
        }
        // The fields are refreshed before the message opens, so they already agree with it while
        // it is read.
        EchangeDonnees(false);
        if (nom == INCONNU)
            platform::message_box("Film carrier not detected \n", "", MB_OK | MB_ICONINFORMATION);
        else
            platform::message_box(
                "Film carrier not correctly identified \nPlease check it and program it with "
                "the good release.\nFor your information its microprocessor is a \"" +
                    nom + "\"\n",
                "", MB_OK | MB_ICONINFORMATION);
        return;
    }
    }
    EchangeDonnees(false);
}
