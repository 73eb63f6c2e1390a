/*
 * Receives raw scan data over SCSI, shows it as a hex dump and hands the bytes to an image viewer.
 * OnRecevoir checks and stores the buffer count, reads the data and passes it to AfficheDump,
 * which keeps a full copy in m_Copie and the shown rows in m_Dump and m_Table. OnSelectionDump
 * decodes a row of m_Table into pixels, and OnVoirImage passes m_Copie on. With no open scanner,
 * OnInitDialog shows generated words instead.
 */
#include "pages/TransfScsiPage.h"

#include "pages/MotPixel.h"

#include "scanner/ScannerTq4400.h"
#include "toolbase/Ini.h"

#include "platform/clock.h"
#include "platform/message_box.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr const char* SECTION = "TRANSFERT_SCSI";
constexpr const char* ERREUR_COMMANDE = "Erreur lors de l'execution de la commande";
constexpr std::size_t LIMITE_DUMP = 960;
// Width of a full row's hex part: 12 characters of offset plus 16 times 3. Shorter rows are padded
// to it to keep the character column aligned.
constexpr std::size_t LARGEUR_HEXA = 60;

void Message(const char* texte)
{
    platform::message_box(texte, "", MB_OK);
}

// The Latin-1 characters that print with a width of their own. A control byte (tab, line feed...) would
// break or shift the row, the soft hyphen shows nothing: each of them is a "." as zero is.
bool Imprimable(std::uint8_t octet)
{
    return (octet >= 0x20 && octet < 0x7F) || (octet >= 0xA0 && octet != 0xAD);
}

// A byte of the character column: a printable one as its Latin-1 character, any other as ".".
void AjouteCaractere(std::string& texte, std::uint8_t octet)
{
    if (!Imprimable(octet))
        texte += '.';
    else if (octet < 0x80)
        texte += static_cast<char>(octet);
    else
    {
        // Two UTF-8 bytes for a character above 0x7F: 0xE9 becomes 0xC3 0xA9.
        texte += static_cast<char>(0xC0 | (octet >> 6));
        texte += static_cast<char>(0x80 | (octet & 0x3F));
    }
}

std::string TexteLigne(std::size_t p, const std::uint8_t* octets, std::size_t n)
{
    char tampon[16];
    std::snprintf(tampon, sizeof tampon, "%08xh : ", static_cast<unsigned>(p));
    std::string texte = tampon;
    for (std::size_t i = 0; i < n; ++i)
    {
        std::snprintf(tampon, sizeof tampon, " %02X", octets[i]);
        texte += tampon;
    }
    texte.resize(std::max(texte.size(), LARGEUR_HEXA), ' ');
    texte += " ; ";
    for (std::size_t i = 0; i < n; ++i)
        AjouteCaractere(texte, octets[i]);
    return texte;
}

} // namespace

CTransfScsiPage::CTransfScsiPage(CScannerTq4400* scanner, std::string fichierIni)
    : m_pScanner(scanner), m_FichierIni(std::move(fichierIni))
{
}

void CTransfScsiPage::Lecture_INI()
{
    if (m_FichierIni.empty())
        return;
    int nb = 1;
    // The key is spelled the same in Sauvegarde_INI; changing one of them would lose the stored
    // count. A negative stored value becomes a huge unsigned one, which PrendControles refuses.
    CIni().Donne(&nb, "NB_BUFERS", 1, SECTION, m_FichierIni.c_str());
    m_NbBuffers = static_cast<unsigned>(nb);
}

void CTransfScsiPage::Sauvegarde_INI() const
{
    if (!m_FichierIni.empty())
        CIni().Affecte(static_cast<int>(m_NbBuffers), "NB_BUFERS", SECTION, m_FichierIni.c_str());
}

bool CTransfScsiPage::PrendControles()
{
    // A callback answering false stops the command with no message from here. Callers must return
    // on false, since the count sizes the receive buffer.
    if (m_Echange && !m_Echange(true))
        return false;
    if (m_NbBuffers >= 1 && m_NbBuffers <= NB_BUFFERS_MAX)
        return true;
    Message("Please enter an integer between 1 and 1024.");
    return false;
}

void CTransfScsiPage::MontreControles()
{
    if (m_Echange)
        m_Echange(false);
}

void CTransfScsiPage::OnInitDialog()
{
    if (!m_pScanner || !m_pScanner->EstOuvert())
    {
        std::vector<std::uint32_t> test(TAILLE_TEST / 4);
        // The fixed seed gives the same test words at each opening.
        std::srand(GRAINE_TEST);
        for (std::uint32_t& mot : test)
        {
            SMotPixel p;
            p.bleu = static_cast<std::uint32_t>(std::rand() % 1024);
            p.rouge = static_cast<std::uint32_t>(std::rand() % 512);
            p.vert = static_cast<std::uint32_t>(std::rand() % 256);
            mot = p.Mot();
        }
        AfficheDump(reinterpret_cast<const std::uint8_t*>(test.data()), TAILLE_TEST);
    }
    MontreControles();
}

bool CTransfScsiPage::OnSetActive()
{
    Lecture_INI();
    MontreControles();
    return true;
}

bool CTransfScsiPage::OnKillActive()
{
    if (!PrendControles())
        return false;
    Sauvegarde_INI();
    return true;
}

void CTransfScsiPage::OnRecevoir()
{
    if (!PrendControles())
        return;
    // Stored before the transfer, so the count is kept even when the read fails.
    Sauvegarde_INI();
    const std::uint32_t longueur = m_NbBuffers * TAILLE_BUFFER;
    std::vector<std::uint8_t> tampon(longueur);
    const DWORD debut = GetTickCount();
    const bool lu =
        m_pScanner && (m_IR ? m_pScanner->GEN_IR_Status_LectureDataScan(tampon.data(), longueur, 0)
                            : m_pScanner->GEN_Status_LectureDataScan(tampon.data(), longueur, 0));
    if (!lu)
    {
        Message(ERREUR_COMMANDE);
        return;
    }
    // The unsigned difference stays right if the tick counter wraps during the transfer.
    m_TempsEcoule = static_cast<int>(GetTickCount() - debut);
    AfficheDump(tampon.data(), longueur);
    MontreControles();
}

void CTransfScsiPage::AfficheDump(const std::uint8_t* donnees, std::size_t longueur)
{
    m_Dump.clear();
    ++m_VersionDump;
    // Rounds up to whole zeroed words: 10 bytes take 3 words, the last two bytes staying 0.
    // m_LongueurCopie keeps the true byte count.
    m_Copie.assign((longueur + 3) / 4, 0);
    std::memcpy(m_Copie.data(), donnees, longueur);
    m_LongueurCopie = longueur;
    std::size_t k = 0;
    for (std::size_t p = 0; p < longueur && k < NB_LIGNES_TABLE; p += 16)
    {
        // The two star rows mark the cut and carry -1 for no data. k moves by two with them, so a
        // row's place in m_Dump and its slot in m_Table stay equal.
        if (p == LIMITE_DUMP)
        {
            const std::string etoiles(79, '*');
            m_Dump.push_back({etoiles, -1});
            m_Dump.push_back({etoiles, -1});
            k += 2;
        }
        // For 4096 bytes the head is offsets 0 to 944 and the tail 3152 to 4080, as far as the
        // table has slots. Rows between them use none.
        if (!(p < LIMITE_DUMP || p + LIMITE_DUMP > longueur) || k >= NB_LIGNES_TABLE)
            continue;
        const std::size_t n = std::min<std::size_t>(16, longueur - p);
        // A short last row then leaves zeros, not bytes of an earlier dump, for OnSelectionDump to
        // decode.
        m_Table[k].fill(0);
        std::memcpy(m_Table[k].data(), donnees + p, n);
        m_Dump.push_back({TexteLigne(p, donnees + p, n), static_cast<int>(k)});
        ++k;
    }
}

std::string CTransfScsiPage::LignePixel(std::uint32_t mot)
{
    const SMotPixel p = SMotPixel::Decompose(mot);
    char texte[96];
    std::snprintf(texte, sizeof texte, "B:%u(0x%X) G:%u(0x%X) R:%u(0x%X)", p.bleu, p.bleu, p.vert, p.vert,
                  p.rouge, p.rouge);
    return texte;
}

void CTransfScsiPage::OnSelectionDump(int ligne)
{
    m_Pixels.clear();
    // No selection, a row past the end and a star row leave the pixel list empty.
    if (ligne < 0 || static_cast<std::size_t>(ligne) >= m_Dump.size() ||
        m_Dump[std::size_t(ligne)].donnee < 0)
        return;
    const auto& octets = m_Table[static_cast<std::size_t>(m_Dump[std::size_t(ligne)].donnee)];
    for (std::size_t i = 0; i < 16; i += 4)
    {
        std::uint32_t mot = 0;
        std::memcpy(&mot, octets.data() + i, 4);
        m_Pixels.push_back(LignePixel(mot));
    }
}

void CTransfScsiPage::OnEffacer()
{
    m_Dump.clear();
    ++m_VersionDump;
    m_Pixels.clear();
    // Shows the emptied dump before the purge, so it stays blank if the purge fails. m_Copie is
    // kept, so the viewer still has the last data received.
    MontreControles();
    if (!m_pScanner || !m_pScanner->CPU_Control_PurgeSCSI())
    {
        Message("Erreur lors de la commande de purge SCSI");
        return;
    }
    OnRecevoir();
}

// The answer is shifted down by 20 bits, that is divided by 1048576: 0x04000000 gives "64".
// Channel 0 fills m_TailleRGB, any other m_TailleIR.
void CTransfScsiPage::TailleBuffer(std::uint8_t canal)
{
    std::uint32_t valeur = 0;
    if (!m_pScanner || !m_pScanner->GEN_Status_ScanPhoto(canal, &valeur))
    {
        Message(ERREUR_COMMANDE);
        return;
    }
    (canal == 0 ? m_TailleRGB : m_TailleIR) = std::to_string(valeur >> 20);
    MontreControles();
}

void CTransfScsiPage::OnVoirImage()
{
    if (m_LongueurCopie == 0)
        return;
    if (m_Echange)
        m_Echange(true);
    Sauvegarde_INI();
    // The length is in bytes. The next AfficheDump refills m_Copie, so the viewer must not use
    // this pointer after that.
    if (m_Visionneuse)
        m_Visionneuse(m_Copie.data(), m_LongueurCopie);
}
