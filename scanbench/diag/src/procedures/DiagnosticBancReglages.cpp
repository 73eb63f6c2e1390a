/*
 * Runs bench procedures that set up or check a scanner: writing model options to flash, loading
 * module firmware, comparing versions, measuring supply rails, judging electric safety values, and
 * leading the operator through the SCSI switch and the front LEDs. A procedure receives its
 * CDiagnostic, reaches the scanner, manager or operator through it, and leaves log lines, result
 * and state there. The steps run in sequence and block on message boxes and sleeps. The option and
 * version helpers set no verdict themselves: they hand back a failure text or nothing, and the
 * procedure turns that into accepted or rejected.
 */
#include "DiagnosticBanc.h"

#include "diag/DiagOperator.h"
#include "diag/Diagnostic.h"
#include "diag/DiagnosticManager.h"
#include "diag/LimitesProcedures.h"
#include "diag/ResultatsProcedures.h"

#include "pages/UpdateFirmware.h"
#include "runtime/SmartVersion.h"
#include "runtime/Tracer.h"
#include "scanner/CheminsDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "shell/DiagnosticInterface.h"
#include "shell/ListesNommees.h"
#include "shell/LoginManager.h"
#include "shell/ScanBenchApp.h"

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "toolbase/FonctionsChaines.h"

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace
{

// States reported by Flash_Options_EtatCmd. SetModel tests for FLASH_INDISPONIBLE before it
// writes; AttendOptions looks for the other two once the write has been sent.
constexpr std::uint32_t FLASH_INDISPONIBLE = 0;
constexpr std::uint32_t FLASH_FAIT = 1;
constexpr std::uint32_t FLASH_OCCUPE = 3;
// Busy answers tolerated before giving up. Each is followed by a one-second sleep, so the limit is
// about 31 seconds.
constexpr int ATTENTES_FLASH_MAX = 31;
constexpr std::uint8_t PARAMETRE_OPTIONS = 118;

// ---- Set Model

// Where the model and its options are read: the application's files and lists, or the data root's.
class SourcesModele
{
  public:
    // The paths are settled first because the fallback list is loaded from m_strConstantes,
    // whichever branch set it.
    SourcesModele()
    {
        if (const CScanBenchApp* application = CScanBenchApp::Donne_Instance())
        {
            m_strIni = application->Donne_FichierIni();
            m_strConstantes = application->Donne_FichierConstantes();
            m_pListes = application->Donne_ListesNommees();
        }
        else
        {
            const std::string racine = platform::data_root().string();
            m_strIni = platform::join_path(racine, "Parametres/scanbench.ini");
            m_strConstantes = platform::join_path(racine, "Constantes/scanbench.cst");
        }
        // Reached without an application, but also when the application has no lists to lend; in
        // both cases the object loads and owns its own.
        if (!m_pListes)
        {
            m_pPropres = std::make_unique<CListesNommees>();
            m_pPropres->Charge(m_strConstantes);
            m_pListes = m_pPropres.get();
        }
    }

    // The section is the login name. A missing MODEL entry reads as "?", which SetModel takes as a
    // request to ask the operator.
    std::string Modele(const std::string& section) const
    {
        return platform::profile_read(m_strIni, section, "MODEL").value_or("?");
    }
    // The option names in list order, which is also the order of the records in the flash block.
    // An empty result means the list has no items.
    std::vector<std::string> Options(const std::string& liste) const
    {
        std::vector<std::string> options;
        for (int i = 0; i < m_pListes->Donne_NbItems(liste); ++i)
        {
            // The buffer is cleared and the size set again for each item, so nothing of one name
            // carries over to the next.
            char nom[128] = {};
            int taille = sizeof nom;
            m_pListes->Donne_NomItem(liste, i, nom, taille);
            options.push_back(nom);
        }
        return options;
    }
    // A missing key reads as an empty text, which ConstruitOptions refuses for MAXMEMSIZE and
    // GEARTYPE.
    std::string Valeur(const std::string& section, const std::string& cle) const
    {
        return platform::profile_read(m_strConstantes, section, cle).value_or("");
    }

  private:
    std::string m_strIni;
    std::string m_strConstantes;
    // Points either at the application's lists, which must then outlive this object, or at
    // m_pPropres.
    const CListesNommees* m_pListes = nullptr;
    std::unique_ptr<CListesNommees> m_pPropres;
};

// The flash options block: records of 32-bit words in the scanner's (little-endian) byte order.
class BlocOptions
{
  public:
    // A record is the type, the number of data words, then the words. GEARTYPE with REV gives 1,
    // 1, 1, that is 12 bytes. The count is in words, not in bytes.
    void Ajoute(std::uint32_t type, const std::vector<std::uint32_t>& donnees)
    {
        Mot(type);
        Mot(static_cast<std::uint32_t>(donnees.size()));
        for (std::uint32_t mot : donnees)
            Mot(mot);
    }
    // The characters in whole words, zero-padded; with the terminating zero when asked.
    static std::vector<std::uint32_t> Texte(const std::string& texte, bool terminateur)
    {
        // The terminator only adds to the length, as the words start at zero. "ABCD" takes one
        // word without it, (4 + 3) / 4, and two with it, (5 + 3) / 4.
        const std::size_t longueur = texte.size() + (terminateur ? 1 : 0);
        std::vector<std::uint32_t> mots((longueur + 3) / 4, 0);
        // The first character goes in the lowest byte: "ABC" gives 0x00434241. The cast to
        // unsigned char keeps a character above 0x7F from being sign-extended over the other bytes
        // of its word.
        for (std::size_t i = 0; i < texte.size(); ++i)
            mots[i / 4] |= static_cast<std::uint32_t>(static_cast<unsigned char>(texte[i])) << (8 * (i % 4));
        return mots;
    }
    const std::vector<std::uint8_t>& Octets() const { return m_Octets; }

  private:
    // Shifting fixes the byte order whatever the host's own: 134217728 (0x08000000) is stored as
    // 00 00 00 08.
    void Mot(std::uint32_t mot)
    {
        for (int i = 0; i < 4; ++i)
            m_Octets.push_back(static_cast<std::uint8_t>(mot >> (8 * i)));
    }

    std::vector<std::uint8_t> m_Octets;
};

// Each option's record; the failure text, empty when every option is known.
std::string ConstruitOptions(CDiagnostic& test, const SourcesModele& sources, const std::string& modele,
                             BlocOptions& bloc)
{
    // The same name serves twice: as the list that holds the option names and as the constants
    // section that holds their values.
    const std::string liste = "MODEL_" + modele;
    const std::vector<std::string> options = sources.Options(liste);
    // A model without options would write an empty block over the scanner's options.
    if (options.empty())
        return FormateTexte(resultats::banc::MODELE_INCONNU, modele.c_str());
    // The first unknown option or value ends the loop and leaves the block partly filled, so the
    // caller must not write it after a failure text.
    for (const std::string& cle : options)
    {
        const std::string valeur = sources.Valeur(liste, cle);
        if (cle == "MAXMEMSIZE")
        {
            if (valeur != "128MB" && valeur != "512MB")
                return FormateTexte(resultats::banc::VALEUR_INCONNUE, valeur.c_str(), cle.c_str());
            // The size is stored in bytes: 128 x 1024 x 1024 = 134217728, and four times that for
            // 512MB.
            bloc.Ajoute(0, {valeur == "128MB" ? 134217728u : 536870912u});
        }
        else if (cle == "GEARTYPE")
        {
            if (valeur != "FWD" && valeur != "REV")
                return FormateTexte(resultats::banc::VALEUR_INCONNUE, valeur.c_str(), cle.c_str());
            bloc.Ajoute(1, {valeur == "FWD" ? 0u : 1u});
        }
        else if (cle == "SCSIPRODID")
            bloc.Ajoute(2, BlocOptions::Texte(valeur, false));
        else if (cle == "SN")
            bloc.Ajoute(5, BlocOptions::Texte(test.Donne_Manager()->Donne_NumeroSerieScanner(), true));
        else
            return FormateTexte(resultats::banc::OPTION_INCONNUE, cle.c_str());
    }
    return {};
}

// The flash write's end; the failure text, empty when the scanner said done.
std::string AttendOptions(CScannerTq4400& scanner)
{
    // Polls until the scanner says done, fails, or stays busy too long. Only busy answers count
    // towards the limit; a lost link or another state returns at once.
    for (int occupe = 0;;)
    {
        std::uint32_t etat = 0;
        if (!scanner.Flash_Options_EtatCmd(&etat))
            return resultats::banc::ECRITURE_COMM;
        if (etat == FLASH_FAIT)
            return {};
        if (etat != FLASH_OCCUPE)
            return FormateTexte(resultats::banc::ECRITURE_ETAT, static_cast<int>(etat));
        // The sleep comes before the count, so the 31st busy answer is still waited out, but the
        // state is not read again after it.
        Sleep(1000);
        if (++occupe >= ATTENTES_FLASH_MAX)
            return resultats::banc::ECRITURE_DELAI;
    }
}

} // namespace

// Works as a chain in which resultat is the gate: a step runs only while it is exactly "OK". The
// order is state query, model name, options block, write, then the wait for the write to end.
// Nothing reaches the flash until the whole block has been built without a failure.
void SetModel(CDiagnostic& test)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    std::string resultat = resultats::OK;
    std::uint32_t etat = 0;
    if (!scanner.Flash_Options_EtatCmd(&etat))
        resultat = resultats::banc::ECRITURE_COMM;
    else if (etat == FLASH_INDISPONIBLE)
    {
        // Not equal to "OK", so the later steps are skipped, yet it still begins with it, so the
        // test is accepted at the end.
        resultat = "OK-";
        test.Log("Skipped. \"Set Model\" not available for this scanner", __FILE__, __LINE__);
    }

    const SourcesModele sources;
    std::string modele;
    if (resultat == "OK")
    {
        modele = sources.Modele(CLoginManager::Donne_Instance()->Donne_NomLogin());
        // A leading question mark hands the choice to the operator, with the text after it passed
        // along: "?ABC" passes "ABC", and a plain "?" passes an empty text. Any other name is used
        // as it is.
        if (modele.rfind('?', 0) == 0)
        {
            const std::optional<std::string> choix =
                test.Donne_Manager()->Donne_Operateur().ChoisitModele(modele.substr(1));
            if (choix)
                modele = *choix;
            else
                resultat = resultats::banc::MODELE_ANNULE;
        }
    }
    BlocOptions bloc;
    if (resultat == "OK")
    {
        test.Log(FormateTexte("Set Model %s...", modele.c_str()), __FILE__, __LINE__);
        const std::string echec = ConstruitOptions(test, sources, modele, bloc);
        if (!echec.empty())
            resultat = echec;
    }
    // A successful call here does not end the write; AttendOptions below follows it to completion.
    if (resultat == "OK" && !scanner.Flash_Options_Ecrit(PARAMETRE_OPTIONS, bloc.Octets().data(),
                                                         static_cast<std::uint32_t>(bloc.Octets().size())))
        resultat = resultats::banc::ECRITURE;
    if (resultat == "OK")
    {
        const std::string echec = AttendOptions(scanner);
        if (!echec.empty())
            resultat = echec;
    }

    // Compares the beginning only, to let "OK-" through. A failure text must therefore not start
    // with resultats::OK, or it would be accepted.
    if (resultat.rfind(resultats::OK, 0) == 0)
    {
        test.Affecte_Resultat(resultats::OK);
        test.SetStateAccepted(true);
    }
    else
    {
        test.Affecte_Resultat(resultat);
        test.SetStateRejected(true);
    }
}

// ---- Update Firmware

namespace
{

// Ties a diagnostic number to the module it programs. The 135 and 120 carriers share code 0, so
// only typePasseVue tells them apart.
struct SModuleFirmware
{
    int test;
    const char* nom;
    int code;
    int typePasseVue; // -1: not a film carrier
};

constexpr std::array<SModuleFirmware, 6> MODULES_FIRMWARE = {{
    {5, "Motor", 3, -1},
    {6, "Light Source", 4, -1},
    {27, "135 Film Carrier", 0, 0},
    {63, "APS Film Carrier", 1, 1},
    {93, "120 Film Carrier", 0, 2},
    {113, "Slide Film Carrier", 2, 3},
}};

// The carrier type of the status record, -2 when the record cannot be read.
int TypePasseVueStatus(CScannerTq4400& scanner)
{
    // The type is copied out as four bytes from offset 32, in the host's byte order; memcpy avoids
    // any alignment demand on the buffer. The value -2 matches neither a carrier type nor the
    // table's -1.
    std::array<std::uint8_t, CScannerTq4400BasNiveau::TAILLE_STATUS> status{};
    if (!scanner.GEN_Status(status.data()))
        return -2;
    std::int32_t type = 0;
    std::memcpy(&type, status.data() + 32, sizeof type);
    return type;
}

// Whether the carrier to program is in (the operator may say it is the first programming).
bool DemandePasseVue(CDiagnostic& test, const SModuleFirmware& module)
{
    // On a first programming the carrier type is not read back: the operator's word is enough and
    // the loop below is bypassed.
    if (platform::message_box("Film Carrier interface board 1st time programmation ?", "",
                              MB_YESNO | MB_ICONQUESTION) == IDYES)
    {
        platform::message_box(FormateTexte("Please make sure %s is inserted !", module.nom), "",
                              MB_OK | MB_ICONINFORMATION);
        return true;
    }
    CScannerTq4400& scanner = *test.Donne_Scanner();
    // The status is read before the prompt, so a carrier already in place raises no question. A
    // failed read (-2) never equals the wanted type and leads to the same prompt. Retry reads
    // again, anything else gives up.
    while (TypePasseVueStatus(scanner) != module.typePasseVue)
        if (platform::message_box(FormateTexte("Please Insert %s !", module.nom), "",
                                  MB_RETRYCANCEL | MB_ICONINFORMATION) != IDRETRY)
            return false;
    return true;
}

const char* NomControleur(int signature)
{
    switch (signature)
    {
    case CUpdateFirmware::CONTROLEUR_ATMEGA8:
        return "ATMega8";
    case CUpdateFirmware::CONTROLEUR_AT90S4433:
        return "AT4433";
    default:
        return "Unknown";
    }
}

} // namespace

// Finds the module by the diagnostic's number, has the operator insert the carrier if it is one,
// then reads the processor signature. The signature comes first because it selects, with the
// module code, the hex file, and it is passed on to the programming as well.
void UpdateFirmware(CDiagnostic& test)
{
    const SModuleFirmware* module = nullptr;
    for (const SModuleFirmware& m : MODULES_FIRMWARE)
        if (m.test == test.Donne_Id())
            module = &m;
    if (!module)
    {
        test.EndNotImplemented();
        return;
    }
    CUpdateFirmware chargeur(test.Donne_Scanner(), CheminFichierConstantes(), DossierDonneesDriver());
    chargeur.m_bInteractif = false;
    // Motor and light source carry -1 and go straight on. A refusal ends the test here, before the
    // signature is read or anything is programmed.
    if (module->typePasseVue >= 0 && !DemandePasseVue(test, *module))
    {
        test.Affecte_Resultat(resultats::banc::FIRMWARE_ANNULE);
        test.SetStateRejected(true);
        return;
    }
    test.Log(std::string("Module Type : ") + module->nom, __FILE__, __LINE__);
    const int signature = chargeur.LectureSignature(CUpdateFirmware::Donne_AdresseModule(module->code));
    test.Log(std::string("Processor Type: ") + NomControleur(signature), __FILE__, __LINE__);
    const std::string fichier = chargeur.Donne_FichierHex(signature, module->code);
    test.Log(FormateTexte("File to load: %s", fichier.c_str()), __FILE__, __LINE__);

    // There may be no page; the programming then runs without a progress control.
    CDiagnosticInterface* page = test.Donne_Interface();
    if (page)
        page->ShowProgress(true);
    test.Log("Firmware update in progress...", __FILE__, __LINE__);
    chargeur.ProgrammeModule(signature, module->code, page ? page->Donne_ProgressCtrl() : nullptr);
    test.Log(chargeur.m_strMessage, __FILE__, __LINE__);
    // Hidden before the error is examined, so that both the failed and the successful exit leave
    // the progress display closed.
    if (page)
        page->ShowProgress(false);

    if (chargeur.m_nErreur)
    {
        test.Affecte_Resultat(resultats::banc::FIRMWARE_ECHEC);
        test.Affecte_Conseil("1) Insert Film Carrier or check PCBA\n2) Run 'Update Firmware'\n");
        test.SetStateRejected(true);
        return;
    }
    test.Affecte_Resultat(resultats::OK);
    test.SetStateAccepted(true);
}

// ---- Check Firmware

namespace
{

// Offset of each version's first byte in the configuration record. A version takes four bytes,
// hence the steps of four; the last one ends at byte 45 of the 52.
enum eModuleConfig
{
    CONFIG_FLASH = 2,
    CONFIG_ACEX = 6,
    CONFIG_MAX = 10,
    CONFIG_MOTEUR = 14,
    CONFIG_FILTRE = 18,
    CONFIG_120 = 22,
    CONFIG_135 = 26,
    CONFIG_APS = 30,
    CONFIG_DIAPO = 34,
    CONFIG_CPU = 38,
    CONFIG_PROTOCOLE = 42,
};

// One byte, one byte, then a 16-bit number with its low byte first: 3, 1, 44, 1 gives 3, 1 and 300
// (44 + 256). The offset must leave room for four bytes.
CSmartVersion VersionConfig(const std::array<std::uint8_t, 52>& config, int octet)
{
    const std::size_t i = static_cast<std::size_t>(octet);
    return CSmartVersion(config[i], config[i + 1], config[i + 2] | config[i + 3] << 8);
}

struct SControleVersion
{
    int octet;
    const char* attendue;
    bool plusAncienne; // fails only when older than expected (else when different)
    const char* message;
    const char* conseil;
};

// Order matters, as ControleGen reports only the first row that fails. MAX accepts anything from
// 3-0-0 upwards, while the other rows want the exact version, so a newer one fails too.
constexpr std::array<SControleVersion, 4> CONTROLES_GEN = {{
    {CONFIG_CPU, "3-1-3", false, resultats::banc::VERSION_CPU,
     "1) onglet 'Boot' / 'Boot' tab\n2) Verifier les fichier hex / Check HEX File\n3) Click 'Reset + Progam "
     "All'"},
    {CONFIG_MAX, "3-0-0", true, resultats::banc::VERSION_MAX, "Update MAX componant\n"},
    {CONFIG_MOTEUR, "26", false, resultats::banc::VERSION_MOTEUR, "Run 'Update Motor Firmware'\n"},
    {CONFIG_FILTRE, "40", false, resultats::banc::VERSION_FILTRE, "Run 'Update Light Firmware'\n"},
}};

// One row per carrier, selected by the diagnostic's theme. The libelle is a format string and must
// keep its single %s for the version read.
struct SControlePasseVue
{
    int theme;
    int octet;
    const char* libelle;
    const char* attendue;
    const char* message;
    const char* conseil;
};

constexpr std::array<SControlePasseVue, 4> CONTROLES_PASSE_VUE = {{
    {1, CONFIG_135, "FC_135   v%s", "27", resultats::banc::VERSION_135, "Run '135 Update Firmware'\n"},
    {2, CONFIG_APS, "FC_APS   v%s", "37", resultats::banc::VERSION_APS, "Run 'APS Update Firmware'\n"},
    {3, CONFIG_120, "FC_120   v%s", "27", resultats::banc::VERSION_120, "Run '120 Update Firmware'\n"},
    {4, CONFIG_DIAPO, "FC_DIA   v%s", "17", resultats::banc::VERSION_DIAPO, "Run 'Slide Update Firmware'\n"},
}};

struct SEchecVersion
{
    std::string message;
    std::string conseil;
};

std::optional<SEchecVersion> ControleGen(CDiagnostic& test, const std::array<std::uint8_t, 52>& config)
{
    // All seven versions are logged before any is judged, so the log is complete even when the
    // first check fails. Flash, ACEX and Protocol are only logged.
    for (const auto& [libelle, octet] : {std::pair{"Flash    v%s", CONFIG_FLASH},
                                         {"TQ44RAM  v%s", CONFIG_CPU},
                                         {"ACEX     v%s", CONFIG_ACEX},
                                         {"Protocol v%s", CONFIG_PROTOCOLE},
                                         {"MAX      v%s", CONFIG_MAX},
                                         {"Motor    v%s", CONFIG_MOTEUR},
                                         {"Filter   v%s", CONFIG_FILTRE}})
        test.Log(FormateTexte(libelle, VersionConfig(config, octet).Donne_Texte()), __FILE__, __LINE__);
    for (const SControleVersion& controle : CONTROLES_GEN)
    {
        const CSmartVersion attendue(controle.attendue);
        const CSmartVersion lue = VersionConfig(config, controle.octet);
        const int comparaison = lue.Compare(attendue);
        // A negative comparison means the version read is the older one. With plusAncienne set,
        // equal or newer passes; without it, any difference fails.
        if (controle.plusAncienne ? comparaison < 0 : comparaison != 0)
            return SEchecVersion{FormateTexte(controle.message, attendue.Donne_Texte(), lue.Donne_Texte()),
                                 controle.conseil};
    }
    return std::nullopt;
}

// Only the row of the test's theme is logged and judged. A theme without a row logs nothing and
// yields no failure.
std::optional<SEchecVersion> ControlePasseVue(CDiagnostic& test, const std::array<std::uint8_t, 52>& config)
{
    for (const SControlePasseVue& controle : CONTROLES_PASSE_VUE)
    {
        if (controle.theme != test.Donne_Theme())
            continue;
        const CSmartVersion lue = VersionConfig(config, controle.octet);
        test.Log(FormateTexte(controle.libelle, lue.Donne_Texte()), __FILE__, __LINE__);
        // A carrier never programmed answers 0-0-0.
        const CSmartVersion attendue(controle.attendue);
        // Both 0-0-0 and the expected version pass. For the 135 carrier, expected at 27, a version
        // 26 fails.
        if (lue.Compare(CSmartVersion(0, 0, 0)) != 0 && lue.Compare(attendue) != 0)
            return SEchecVersion{FormateTexte(controle.message, attendue.Donne_Texte(), lue.Donne_Texte()),
                                 controle.conseil};
    }
    return std::nullopt;
}

} // namespace

// Reads the configuration once and judges it by theme: 0 for the scanner's own modules, any other
// for a carrier. The trace gets the bare message, the result the same text behind the fail prefix.
void CheckFirmware(CDiagnostic& test)
{
    std::array<std::uint8_t, 52> config{};
    if (!test.Donne_Scanner()->GEN_Config(config.data()))
    {
        EchecCommandeBanc(test, "GEN_Config() failed");
        return;
    }
    const std::optional<SEchecVersion> echec =
        test.Donne_Theme() == 0 ? ControleGen(test, config) : ControlePasseVue(test, config);
    if (echec)
    {
        TraceWarning(GetTracer(), "ScanDiag", __FILE__, __LINE__, "%s", echec->message.c_str());
        test.Affecte_Resultat(resultats::DEVANT_FAIL_ESPACE + echec->message);
        test.Affecte_Conseil(echec->conseil);
        test.SetStateRejected(true);
        return;
    }
    test.Affecte_Resultat(resultats::OK);
    test.SetStateAccepted(true);
}

// ---- Power Supply, Electric Safety

namespace
{

using limites_procedures::RAILS_ALIMENTATION;
constexpr std::uint8_t MODULE_ALIMENTATION = 1;

} // namespace

// Measures each rail in two exchanges, a request and then a read of the answer, with a pause
// between them. A rail out of limits rejects the test but the loop goes on, so the remaining rails
// are still measured and logged; a failed exchange stops at once.
void PowerSupply(CDiagnostic& test)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    for (std::size_t i = 0; i < RAILS_ALIMENTATION.size(); ++i)
    {
        const limites_procedures::SRailAlimentation& rail = RAILS_ALIMENTATION[i];
        const int haut = rail.haut();
        const int bas = rail.bas();
        if (!scanner.SPI_Control_LectureReg(MODULE_ALIMENTATION, rail.registre))
        {
            EchecCommandeBanc(test, "SPI_Control_LectureReg() failed");
            return;
        }
        Sleep(10);
        SRegistreSpi reponse;
        // An answer the module has not marked ready holds no reading.
        if (!scanner.SPI_Status_LectureReg(MODULE_ALIMENTATION, rail.registre, &reponse) || !reponse.bValide)
        {
            EchecCommandeBanc(test, "SPI_Status_LectureReg() failed");
            return;
        }
        const int brut = reponse.bValeur;
        // Scales the 8-bit reading: 0 gives 0 V and 255 the rail's full scale. The limits are
        // compared with the raw reading, not with the volts.
        const double volts = brut * rail.pleineEchelle / 255;
        *test.Donne_Mesures().Donne_pValeur(static_cast<int>(i)) = volts;
        const bool bon = brut >= bas && brut <= haut;
        if (!bon)
        {
            const std::string texte = FormateTexte(
                brut >= 200 ? resultats::banc::SORTIE_HAUTE : resultats::banc::SORTIE_BASSE, rail.libelle);
            TraceWarning(GetTracer(), "ScanDiag", __FILE__, __LINE__, "%s", texte.c_str());
            test.Affecte_Resultat(resultats::DEVANT_FAIL_ESPACE + texte);
            test.Affecte_Conseil("1) Check Power supply\n");
            test.SetStateRejected(true);
        }
        test.Log(FormateTexte("Check %s: %s (read %03d -> %02.2lfv)", rail.libelle, bon ? "OK " : "BAD", brut,
                              volts),
                 __FILE__, __LINE__);
    }
    // Still running means that no rail was rejected; without this test a bad rail's verdict would
    // be overwritten by OK.
    if (test.IsRunning())
    {
        test.Affecte_Resultat(resultats::OK);
        test.SetStateAccepted(true);
    }
}

// Judges values already held by the manager, without the scanner. Continuity is looked at first,
// so if both are bad only continuity is reported. The limit is inclusive: 100 mOhms passes, 101
// fails.
void ElectricSafety(CDiagnostic& test)
{
    constexpr int CONTINUITE_MAX = 100;
    const CDiagnosticManager& identite = *test.Donne_Manager();
    const char* rigidite = identite.m_RigiditeElectrique ? "OK" : "NOK";
    test.Log(FormateTexte("Electric rigidity = %s", rigidite), __FILE__, __LINE__);
    test.Log(FormateTexte("Ground continuity = %d mOhms", identite.m_ContinuiteMasse), __FILE__, __LINE__);
    if (identite.m_ContinuiteMasse > CONTINUITE_MAX)
    {
        test.Affecte_Resultat(
            FormateTexte(resultats::banc::CONTINUITE, identite.m_ContinuiteMasse, CONTINUITE_MAX));
        test.SetStateRejected(true);
    }
    else if (identite.m_RigiditeElectrique)
    {
        test.Affecte_Resultat(resultats::Ok);
        test.SetStateAccepted(true);
    }
    else
    {
        test.Affecte_Resultat(FormateTexte(resultats::banc::RIGIDITE, rigidite));
        test.SetStateRejected(true);
    }
}

// ---- SCSI Switch, Front Leds

void ScsiSwitch(CDiagnostic& test)
{
    int position = 0;
    if (test.CheckScsiSwitchPosition(2, position) < 0)
    {
        EchecCommandeBanc(test, "GEN_Config() failed");
        return;
    }
    test.Log(FormateTexte("SCSI swith on position %d", position), __FILE__, __LINE__);
    // Position 2 must be seen, then position 5. A switch already on 2 gets no first prompt, and
    // each Retry reads the position again, so a wrong setting brings the same prompt back.
    for (int attendue : {2, 5})
        while (position != attendue)
        {
            if (platform::message_box(FormateTexte("Please rotate SCSI switch to position %d", attendue), "",
                                      MB_RETRYCANCEL) != IDRETRY)
            {
                test.SetStateRejected(true);
                return;
            }
            if (test.CheckScsiSwitchPosition(attendue, position) < 0)
            {
                EchecCommandeBanc(test, "GEN_Config() failed");
                return;
            }
            test.Log(FormateTexte("SCSI swith on position %d", position), __FILE__, __LINE__);
        }
    test.Affecte_Resultat(resultats::OK);
    test.SetStateAccepted(true);
}

void FrontLeds(CDiagnostic& test)
{
    // One LED mode with its hold time in milliseconds. The line is logged before the hold, to
    // announce what is showing, or after it when ligneApresAttente is set; a null line logs
    // nothing.
    struct SEtape
    {
        std::uint8_t mode;
        int attente;
        const char* ligne;
        bool ligneApresAttente;
    };
    // The holds add up to 8.1 seconds. A hold of 0 passes straight to the next mode.
    static constexpr std::array<SEtape, 10> SEQUENCE = {{
        {20, 100, nullptr, false},
        {16, 1000, "BOTH LED OFF", true},
        {15, 1000, "LED IHM GREEN 1s", false},
        {14, 1000, "LED IHM AMBER 1s", false},
        {13, 1000, "LED IHM RED   1s", false},
        {16, 0, "LED IHM OFF     ", false},
        {19, 1000, "LED POWER GREEN 1s", false},
        {18, 1000, "LED POWER AMBER 1s", false},
        {17, 1000, "LED POWER RED   1s", false},
        {20, 1000, "LED POWER OFF     ", false},
    }};
    constexpr std::uint8_t MODE_STANDBY = 3;

    platform::message_box("Front Led will change.\nPlease watch sequence", "", MB_OK);
    CScannerTq4400& scanner = *test.Donne_Scanner();
    for (const SEtape& etape : SEQUENCE)
    {
        if (!scanner.GEN_Control_Mode(etape.mode))
        {
            EchecCommandeBanc(test, "GEN_Control_Mode() failed");
            return;
        }
        if (etape.ligne && !etape.ligneApresAttente)
            test.Log(etape.ligne, __FILE__, __LINE__);
        if (etape.attente)
            Sleep(static_cast<DWORD>(etape.attente));
        if (etape.ligne && etape.ligneApresAttente)
            test.Log(etape.ligne, __FILE__, __LINE__);
    }
    test.Affecte_Resultat(resultats::banc::LEDS_FACE_AVANT);
    test.Affecte_Conseil("Accept if LEDs are OK");
    // The program cannot see the LEDs, so the verdict is left to the operator.
    test.SetStateQualify();
    // Sent last, since an earlier mode change would cut the sequence short. A failure here is
    // reported even though the sequence has run.
    if (!scanner.GEN_Control_Mode(MODE_STANDBY))
        EchecCommandeBanc(test, "GEN_Control_Mode() failed");
}
