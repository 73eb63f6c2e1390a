/*
 * Tunes the scan motor: setpoint records kept per configuration, manual start and stop, an
 * automatic search for the best ki, kp and kd, and dumps of the scanner's tables. m_Table holds
 * the records, identified by resolution and setpoint, and is read from and written to the INI
 * file; m_Consignes mirrors the setpoints of the chosen configuration, and m_Champs what the
 * controls show. Handlers call EchangeDonnees(true) before using fields and EchangeDonnees(false)
 * after changing them. The search runs from the timer: OnAutoStart prepares it, and each OnTimer
 * picks the next combination and tries it through Essai. Dumps go to m_Dossier and, for tables, to
 * the graph.
 */
#include "pages/MoteurPage.h"

#include "pages/MoteurGraph.h"

#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"

#include "platform/clock.h"
#include "platform/message_box.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{

constexpr const char* SECTION = "CONSIGNES_PAGE_MOTEUR";
constexpr std::uint8_t REGISTRE_VITESSE = 1;
constexpr std::uint8_t REGISTRE_CONTROLE = 3;
constexpr std::uint32_t SIMULATION_HSYNC = 0x80000000;
// Sizes the buffers and is also the count asked of the scanner, so the two cannot differ.
constexpr std::uint32_t TAILLE_TABLE = 1024;
constexpr int ECHANTILLONS = 100;
constexpr int REPETITIONS_MAX = 10;
constexpr int CONSIGNE_COURANT = 1000;

void Message(const char* texte)
{
    platform::message_box(texte, "", MB_OK);
}

// Seven binary digits, bit 6 first: the track's byte without its bit 7.
std::string Binaire(std::uint8_t octet)
{
    std::string texte;
    // For example 0x85 gives "0000101".
    for (int bit = 6; bit >= 0; --bit)
        texte += (octet >> bit) & 1 ? '1' : '0';
    return texte;
}

std::string Hexa(std::uint8_t octet)
{
    // Two digits and the terminator fit. The leading zero, as in "0a", keeps the digits in pairs
    // when bytes are joined without a separator.
    char texte[4];
    std::snprintf(texte, sizeof texte, "%02x", octet);
    return texte;
}

} // namespace

const std::array<CMoteurPage::SConfiguration, 4>& CMoteurPage::Configurations()
{
    static const std::array<SConfiguration, 4> configurations = {
        {{"ScanHR", 1}, {"ScanMR", 2}, {"PrescanHR", 4}, {"PrescanMR", 8}}};
    return configurations;
}

CMoteurPage::CMoteurPage(CScannerTq4400* scanner, std::string fichierIni, std::string dossierDonnees)
    : m_pScanner(scanner), m_FichierIni(std::move(fichierIni)), m_Dossier(std::move(dossierDonnees))
{
}

void CMoteurPage::EchangeDonnees(bool sauve)
{
    if (m_Echange)
        m_Echange(sauve);
}

int CMoteurPage::Resolution() const
{
    // A negative configuration becomes a huge index in the cast, so the one comparison rejects
    // both ends. Index 2 gives the code 4; anything outside the table gives -1.
    const auto index = static_cast<std::size_t>(m_Champs.configuration);
    return index < Configurations().size() ? Configurations()[index].code : -1;
}

int CMoteurPage::ConsigneChoisie() const
{
    // Returns -1 when nothing is selected; the callers then look up -1 in the table.
    const int selection = m_Champs.selection;
    return selection >= 0 && selection < static_cast<int>(m_Consignes.size())
               ? m_Consignes[static_cast<std::size_t>(selection)]
               : -1;
}

void CMoteurPage::OnInitDialog()
{
    m_Table.Affecte_Fichier(SECTION, m_FichierIni);
    m_Table.Lecture_INI();
    m_Champs.configuration = 0;
    OnChangeConfiguration();
}

bool CMoteurPage::OnSetActive()
{
    // Edits not yet recorded in m_Table are lost here, and the selection returns to the first
    // setpoint.
    m_Table.Lecture_INI();
    OnChangeConfiguration();
    return true;
}

bool CMoteurPage::OnKillActive()
{
    // Saves the table only: values typed but not recorded by OnNouvelleConsigne do not reach the
    // INI file.
    EchangeDonnees(true);
    m_Table.Sauvegarde_INI();
    return true;
}

void CMoteurPage::OnDestroy()
{
    EchangeDonnees(true);
    m_Table.Sauvegarde_INI();
}

// The setpoints of the configuration, the one given selected (the first when absent).
void CMoteurPage::RemplitConsignes(int consigne)
{
    m_Consignes.clear();
    for (const SConsigneMoteur& c : m_Table.Donne_Consignes(Resolution()))
        m_Consignes.push_back(c.consigne);
    // The first entry is the fallback, so callers pass -1 to ask for no particular setpoint.
    // OnChangeConsigne then shows the selected record.
    m_Champs.selection = m_Consignes.empty() ? -1 : 0;
    for (std::size_t i = 0; i < m_Consignes.size(); ++i)
        if (m_Consignes[i] == consigne)
            m_Champs.selection = static_cast<int>(i);
    OnChangeConsigne();
}

void CMoteurPage::OnChangeConfiguration()
{
    RemplitConsignes(-1);
}

void CMoteurPage::OnChangeConsigne()
{
    const int consigne = ConsigneChoisie();
    m_Champs.consigne = m_Champs.selection < 0 ? "????" : std::to_string(consigne);
    // Runs even with nothing selected: the fields then show whatever the table returns for the
    // setpoint -1.
    const SConsigneMoteur c = m_Table.Donne_Consigne(Resolution(), consigne);
    m_Champs.pwmInitial = c.pwmInitial;
    m_Champs.debutIntegration = c.debutIntegration;
    m_Champs.ki = c.ki;
    m_Champs.kp = c.kp;
    m_Champs.kd = c.kd;
    EchangeDonnees(false);
}

void CMoteurPage::OnNouvelleConsigne()
{
    EchangeDonnees(true);
    const int consigne = std::atoi(m_Champs.consigne.c_str());
    // Looked up before the record is built: the index decides between replacing and adding, so
    // recording the same setpoint twice leaves one entry.
    const int index = m_Table.Donne_Index(Resolution(), consigne);
    // Starts from the table's record, so that members not edited on this page are kept.
    SConsigneMoteur c = m_Table.Donne_Consigne(Resolution(), consigne);
    c.resolution = Resolution();
    c.consigne = consigne;
    c.pwmInitial = m_Champs.pwmInitial;
    c.ki = m_Champs.ki;
    c.kp = m_Champs.kp;
    c.kd = m_Champs.kd;
    c.debutIntegration = m_Champs.debutIntegration;
    if (index >= 0)
        m_Table.Remplace(index, c);
    else
        m_Table.Ajoute(c);
    // The selected entry shows its setpoint again: an empty edit would record a setpoint 0 next time.
    RemplitConsignes(consigne);
}

void CMoteurPage::OnEffaceConsigne()
{
    EchangeDonnees(true);
    const int consigne = ConsigneChoisie();
    const auto index = static_cast<std::size_t>(m_Champs.configuration);
    char question[128];
    std::snprintf(question, sizeof question, "Do you want to erase this setpoint : [%s] [%d] ?",
                  index < Configurations().size() ? Configurations()[index].nom : "", consigne);
    if (platform::message_box(question, "", MB_YESNO | MB_ICONQUESTION) == IDYES)
        m_Table.Supprime(Resolution(), consigne);
    // Refilled whatever the answer, which also puts the selected record's values back over unsaved
    // edits.
    RemplitConsignes(-1);
}

bool CMoteurPage::EnvoieConsignes()
{
    EchangeDonnees(true);
    const int consigne = ConsigneChoisie();
    // A setpoint without a record sends nothing, yet counts as success, so OnStart goes on with
    // the resolution and the motor.
    if (m_Table.Donne_Index(Resolution(), consigne) < 0)
        return true;
    const SConsigneMoteur c = m_Table.Donne_Consigne(Resolution(), consigne);
    // The block wants ki before kp, and the direction as 0 or 1 between the initial PWM and the
    // setpoint.
    const SBloc bloc{c.pwmInitial, m_Champs.direction ? 1 : 0, consigne, c.ki, c.kp,
                     c.kd,         c.debutIntegration};
    if (m_pScanner && m_pScanner->MT_Control_ConsignesPV(&bloc))
        return true;
    Message("Error during MT_Control_ConsignePV()");
    return false;
}

// The motor on: with magnetic read or without, and the save film value.
bool CMoteurPage::Allume()
{
    return m_pScanner && m_pScanner->MT_Control_Allume(m_Champs.lectureMagnetique ? 2 : 1,
                                                       static_cast<std::uint8_t>(m_Champs.sauveFilm));
}

void CMoteurPage::OnStart()
{
    EchangeDonnees(true);
    // Records the edited values first, because EnvoieConsignes sends what the table holds and not
    // what the controls show.
    OnNouvelleConsigne();
    // The simulated mode ends after the setpoints: it sets no resolution and does not switch the
    // motor on.
    if (m_Champs.hsync)
    {
        if (!m_pScanner || !m_pScanner->ACEX_Control_EcritureReg(REGISTRE_CONTROLE, SIMULATION_HSYNC))
        {
            Message("Error while writing REG_M_CTL register");
            return;
        }
        EnvoieConsignes();
        return;
    }
    // The motor is switched on last, when setpoints and resolution are in place; each failure
    // stops the sequence before that.
    if (!EnvoieConsignes())
        return;
    if (!m_pScanner || !m_pScanner->GEN_Control_ResolutionScan(static_cast<std::uint8_t>(Resolution())))
    {
        Message("Error while setting resolution");
        return;
    }
    if (!Allume())
        Message("Error while starting the motor");
}

void CMoteurPage::OnStop()
{
    if (!m_pScanner || !m_pScanner->MT_Control_Eteint())
        Message("Error while stopping the motor");
}

void CMoteurPage::OnAller()
{
    EchangeDonnees(true);
    if (!m_pScanner || !m_pScanner->MT_Control_Position(m_Champs.position))
        Message("Error during MT_Control_Position()");
}

void CMoteurPage::OnZero()
{
    if (!m_pScanner || !m_pScanner->MT_Control_PositionZero())
        Message("Error during MT_Control_PositionZero()");
}

void CMoteurPage::OnAutoStart()
{
    EchangeDonnees(true);
    const int consigne = ConsigneChoisie();
    // The search needs a recorded setpoint, since the initial PWM and debutIntegration come from
    // its record and stay fixed throughout.
    if (m_Table.Donne_Index(Resolution(), consigne) < 0)
        return;
    const SConsigneMoteur c = m_Table.Donne_Consigne(Resolution(), consigne);
    // No trial is made here. The first tick steps kp before trying, so the combination of the
    // three minimums is not tried first but last, when all three wrap around.
    m_Essai = {c.pwmInitial,    m_Champs.direction ? 1 : 0, c.consigne, m_Champs.min.ki, m_Champs.min.kp,
               m_Champs.min.kd, c.debutIntegration};
    m_Champs.meilleureErreur = ERREUR_INITIALE;
    m_bAutomatique = true;
    if (m_Minuterie)
        m_Minuterie(true);
}

void CMoteurPage::ArreteAutomatique(const char* message)
{
    // The flag falls and the timer stops before the message, so a tick arriving while the box is
    // open does nothing.
    m_bAutomatique = false;
    if (m_Minuterie)
        m_Minuterie(false);
    if (message)
        Message(message);
}

void CMoteurPage::OnAutoStop()
{
    if (!m_pScanner || !m_pScanner->MT_Control_Eteint())
        Message("Error while stopping the motor");
    // The search ends even when the motor could not be stopped.
    ArreteAutomatique(nullptr);
}

void CMoteurPage::OnTimer(std::uintptr_t id)
{
    if (id != ID_TIMER || !m_bAutomatique)
        return;
    // The bounds and steps are read again at each tick, so changes made during the search take
    // effect.
    EchangeDonnees(true);
    // KP fastest, then KD, then KI; past the last the search ends after this trial.
    const SGains& min = m_Champs.min;
    const SGains& max = m_Champs.max;
    const SGains& pas = m_Champs.pas;
    // Tested before the step, so a value may pass its maximum once. From 0 to 10 by 4, kp takes 4,
    // 8 and 12, then returns to 0 while kd makes one step.
    if (m_Essai.kp < max.kp)
        m_Essai.kp += pas.kp;
    else
    {
        m_Essai.kp = min.kp;
        if (m_Essai.kd < max.kd)
            m_Essai.kd += pas.kd;
        else
        {
            m_Essai.kd = min.kd;
            if (m_Essai.ki < max.ki)
                m_Essai.ki += pas.ki;
            else
                ArreteAutomatique("Automatic Settings Done");
        }
    }
    Essai();
}

void CMoteurPage::Essai()
{
    // The motor is stopped first, so that each combination is judged from a fresh start. A command
    // that fails here ends the whole search, whereas a failed speed reading gives up only this
    // trial.
    if (!m_pScanner || !m_pScanner->MT_Control_Eteint())
        return ArreteAutomatique("Error while stopping the motor");
    Sleep(10);
    if (!m_pScanner->MT_Control_ConsignesPV(&m_Essai))
        return ArreteAutomatique("Error while writing setpoints");
    if (!m_pScanner->GEN_Control_ResolutionScan(static_cast<std::uint8_t>(Resolution())))
        return ArreteAutomatique("Error while setting the resolution");
    if (!Allume())
        return ArreteAutomatique("Error while starting the motor");
    m_Champs.courant = {m_Essai.ki, m_Essai.kp, m_Essai.kd};
    EchangeDonnees(false);
    // Lets the motor run up before it is measured. With the samples a full trial blocks for at
    // least 1.2 seconds: 10 + 200 + 100 times 10 ms.
    Sleep(200);
    std::uint32_t erreur = 0;
    // Starting at 0 makes a motor at rest count as a repeat from the first sample: it is given up
    // at the 11th, a speed stuck elsewhere at the 12th.
    std::uint32_t precedente = 0;
    int repetitions = 0;
    for (int i = 0; i < ECHANTILLONS; ++i)
    {
        std::uint32_t registre = 0;
        // A motor that does not answer, or stands still, gives nothing to compare.
        if (!m_pScanner->ACEX_Status_LectureReg(REGISTRE_VITESSE, &registre))
            return;
        // The speed is in the upper 16 bits: 0x03E80000 gives 1000.
        const std::uint32_t vitesse = registre >> 16;
        repetitions = vitesse == precedente ? repetitions + 1 : 0;
        if (repetitions > REPETITIONS_MAX)
            return;
        precedente = vitesse;
        const auto ecart =
            static_cast<std::uint32_t>(std::abs(m_Essai.consigne - static_cast<std::int32_t>(vitesse)));
        // The trial is judged by its worst sample, not by an average: a single large deviation
        // decides.
        erreur = std::max(erreur, ecart);
        Sleep(10);
    }
    // On a tie the earlier combination stays the best.
    if (erreur >= m_Champs.meilleureErreur)
        return;
    m_Champs.meilleureErreur = erreur;
    m_Meilleur = m_Essai;
    m_Champs.meilleur = {m_Essai.ki, m_Essai.kp, m_Essai.kd};
    EchangeDonnees(false);
}

// The values as "%d\t%d\n" lines in the data folder, then on the graph.
void CMoteurPage::Trace(const std::vector<std::uint32_t>& valeurs, const char* fichier, int consigne,
                        float echelle)
{
    const std::filesystem::path chemin = std::filesystem::path(m_Dossier) / fichier;
    std::ofstream sortie(chemin, std::ios::binary);
    // Stops at the first failed write. The graph below is drawn all the same, from memory.
    for (std::size_t i = 0; sortie && i < valeurs.size(); ++i)
    {
        char ligne[32];
        // Both numbers are printed as int, so values from 0x80000000 up appear negative. The
        // longest line takes 25 bytes with its terminator.
        std::snprintf(ligne, sizeof ligne, "%d\t%d\n", static_cast<int>(i), static_cast<int>(valeurs[i]));
        sortie << ligne;
    }
    // Closed before the test because buffered data may be written only now, and such an error
    // would otherwise go unseen.
    sortie.close();
    // Said, not ignored: an older file of that name would be read as this dump.
    if (!sortie)
        Message(("Cannot write the file " + chemin.string()).c_str());
    if (m_pGraphe)
        m_pGraphe->Trace(valeurs.data(), valeurs.size(), consigne, echelle);
}

void CMoteurPage::OnDelaisHsync()
{
    EchangeDonnees(true);
    std::vector<std::uint32_t> valeurs(TAILLE_TABLE);
    if (!m_pScanner || !m_pScanner->MT_Status_DelaisHsync(TAILLE_TABLE, valeurs.data()))
        return Message("Error during MT_Status_DelaisHsync");
    const int consigne = ConsigneChoisie();
    // Without a record the selected value is no reference, and the graph gets no setpoint line.
    const bool existe = m_Table.Donne_Index(Resolution(), consigne) >= 0;
    Trace(valeurs, "HSync.txt", existe ? consigne : CMoteurGraph::SANS_CONSIGNE, 1.0f);
}

void CMoteurPage::OnTablePwm()
{
    EchangeDonnees(true);
    std::vector<std::uint32_t> valeurs(TAILLE_TABLE);
    if (!m_pScanner || !m_pScanner->MT_Status_TableauPWM(TAILLE_TABLE, valeurs.data()))
        return Message("Error during MT_Status_TableauPWM");
    const int consigne = ConsigneChoisie();
    const bool existe = m_Table.Donne_Index(Resolution(), consigne) >= 0;
    const SConsigneMoteur c = m_Table.Donne_Consigne(Resolution(), consigne);
    // The PWM drawn at the setpoint's scale; a record without initial PWM keeps the scale 1.
    const float echelle =
        c.pwmInitial != 0 ? static_cast<float>(consigne) / static_cast<float>(c.pwmInitial) : 1.0f;
    Trace(valeurs, "PWM.txt", existe ? c.pwmInitial : CMoteurGraph::SANS_CONSIGNE, echelle);
}

void CMoteurPage::OnIntensite()
{
    EchangeDonnees(true);
    std::uint32_t taille = 0;
    if (!m_pScanner || !m_pScanner->INT_Status_TailleFifo(&taille))
        return Message("Error during INT_Status_TailleFifo");
    // The size is used as bytes and the buffer holds 32-bit words: 4096 gives 1024 values, and a
    // remainder below four bytes is dropped.
    std::vector<std::uint32_t> valeurs(taille / 4);
    if (!m_pScanner->INT_Status_Fifo(static_cast<std::uint32_t>(valeurs.size()), valeurs.data()))
        return Message("Error during INT_Status_Fifo");
    // Currents have no record in the table, so a fixed reference line is drawn instead of the
    // selected setpoint.
    Trace(valeurs, "Courant.txt", CONSIGNE_COURANT, 1.0f);
}

void CMoteurPage::OnIntensiteAps()
{
    EchangeDonnees(true);
    std::vector<std::uint32_t> valeurs(TAILLE_TABLE);
    if (!m_pScanner || !m_pScanner->MT_Status_TableauCourantsAPS(TAILLE_TABLE, valeurs.data()))
        return Message("Error during MT_Status_TableauCourantsAPS");
    Trace(valeurs, "CourantAPS.txt", CONSIGNE_COURANT, 1.0f);
}

void CMoteurPage::OnMagnetique()
{
    // Cleared first: after a failed read the files hold zeros.
    std::vector<std::uint8_t> tampon(TAILLE_MAGNETIQUE, 0);
    if (!m_pScanner || !m_pScanner->MT_Status_InfoMagnetique(tampon.data()))
        Message("Error while reading magnetic information");
    std::string binaire;
    std::string piste;
    std::string pisteHexa;
    std::string camera;
    std::string cameraHexa;
    // Each 8-byte record holds the camera byte, the track byte, two bytes left out of the files,
    // and a 32-bit value. The condition ignores an incomplete record at the end.
    for (std::size_t i = 0; i + 8 <= tampon.size(); i += 8)
    {
        const std::uint8_t* r = tampon.data() + i;
        // The binary file gets 6 bytes per record: bytes 0 and 1, then 4 to 7.
        binaire.append(reinterpret_cast<const char*>(r), 2);
        binaire.append(reinterpret_cast<const char*>(r + 4), 4);
        std::int32_t valeur = 0;
        std::memcpy(&valeur, r + 4, sizeof valeur);
        piste += Binaire(r[1]);
        pisteHexa += Hexa(r[1]) + "\t" + std::to_string(valeur) + "\n";
        camera += Binaire(r[0]);
        cameraHexa += Hexa(r[0]);
    }
    const std::pair<const char*, const std::string*> fichiers[] = {
        {"magnetique.bin", &binaire},
        {"LectureMagnetiqueTrack_bin.txt", &piste},
        {"LectureMagnetiqueTrack_hex.txt", &pisteHexa},
        {"LectureMagnetiqueCamera_bin.txt", &camera},
        {"LectureMagnetiqueCamera_hex.txt", &cameraHexa}};
    // All the files are attempted: one that cannot be written is reported and the next still
    // follows.
    for (const auto& [nom, contenu] : fichiers)
    {
        const std::filesystem::path chemin = std::filesystem::path(m_Dossier) / nom;
        std::ofstream sortie(chemin, std::ios::binary);
        sortie.write(contenu->data(), static_cast<std::streamsize>(contenu->size()));
        sortie.close();
        // Said, not ignored: an older file of that name would be read as this dump.
        if (!sortie)
            Message(("Cannot write the file " + chemin.string()).c_str());
    }
}

bool CMoteurPage::EnvoieAcquisition()
{
    CGestionDonnees* donnees = m_pScanner ? m_pScanner->Donne_GestionDonnees() : nullptr;
    // No scanner or no data returns false without a message; a refused command is reported here,
    // so callers need not do it.
    if (!donnees)
        return false;
    // The parameters depend on the type of film transport reported by the scanner at this moment.
    const ParamAcqIntensite record = donnees->Donne_ParamAcqIntensite(m_pScanner->Donne_TypePasseVue());
    if (!m_pScanner->INT_Control_InfoAcq(&record))
    {
        Message("Error during INT_Control_InfoAcq");
        return false;
    }
    // Reinitialised only once the new parameters were accepted.
    if (!m_pScanner->INT_Control_Reinit(true))
    {
        Message("Error during INT_Control_Reinit");
        return false;
    }
    return true;
}

void CMoteurPage::OnInfoAcquisition()
{
    CGestionDonnees* donnees = m_pScanner ? m_pScanner->Donne_GestionDonnees() : nullptr;
    if (!donnees)
        return;
    const int passeVue = m_pScanner->Donne_TypePasseVue();
    ParamAcqIntensite record = donnees->Donne_ParamAcqIntensite(passeVue);
    // Kept and sent whichever way the dialog closes.
    if (m_Dialogue)
        m_Dialogue(record);
    // Stored before sending, because EnvoieAcquisition fetches the record from CGestionDonnees
    // again.
    donnees->Affecte_ParamAcqIntensite(passeVue, record);
    EnvoieAcquisition();
}

void CMoteurPage::OnResetIntensite()
{
    // A reset also sends the stored parameters again, not just the reinitialisation.
    EnvoieAcquisition();
}
