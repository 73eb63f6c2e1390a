#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CScannerTq4400;

// The bulk transfer of scan data: a number of 64 KiB buffers received from the colour or the
// infrared channel and timed, the first and last lines of the data as a hexadecimal dump, the
// four pixels of a dump line decoded, and the sizes of the scanner's buffers.
class CTransfScsiPage
{
  public:
    static constexpr unsigned IDD = 131;
    static constexpr int IDC_DUMP = 1001;
    static constexpr int IDC_TEMPS = 1014;
    static constexpr int IDC_NB_BUFFERS = 1128;
    static constexpr int IDC_TAILLE_RGB = 1129;
    static constexpr int IDC_TAILLE_IR = 1130;
    static constexpr int IDC_RECEVOIR = 1005;
    static constexpr int IDC_EFFACER = 1148;
    static constexpr int IDC_PIXELS = 1179;
    static constexpr int IDC_VOIR_IMAGE = 1193;
    static constexpr int IDC_BOUTON_RGB = 1303;
    static constexpr int IDC_BOUTON_IR = 1304;
    static constexpr int IDC_IR = 1314;
    static constexpr std::uint32_t TAILLE_BUFFER = 65536;
    static constexpr unsigned NB_BUFFERS_MAX = 1024;
    static constexpr std::size_t NB_LIGNES_TABLE = 122;
    static constexpr std::uint32_t TAILLE_TEST = 0x800000;
    // The seed of the test data shown without a scanner, the same on every run.
    static constexpr unsigned GRAINE_TEST = 1;

    struct SLigneDump
    {
        std::string texte;
        int donnee; // entry of the line table, -1 for a separator
    };

    // Takes the controls into the members (false: refused, nothing done) or shows them.
    using Echange = std::function<bool(bool sauve)>;
    // Runs the raw image viewer modally on the page's copy.
    using Visionneuse = std::function<void(const std::uint32_t* mots, std::size_t taille)>;

    CTransfScsiPage(CScannerTq4400* scanner, std::string fichierIni);

    // Without an open link: the random test data shown as a dump.
    void OnInitDialog();
    bool OnSetActive();
    bool OnKillActive();

    void OnRecevoir();
    void OnEffacer();
    void OnSelectionDump(int ligne);
    void OnVoirImage();
    void OnTailleBufRGB() { TailleBuffer(0); }
    void OnTailleBufIR() { TailleBuffer(1); }

    // The dump of data: the first 60 lines, two separators and the last lines.
    void AfficheDump(const std::uint8_t* donnees, std::size_t longueur);
    // The line of a pixel word: blue, green and red in decimal and hexadecimal.
    static std::string LignePixel(std::uint32_t mot);

    unsigned m_NbBuffers = 1;
    bool m_IR = false;
    int m_TempsEcoule = 0;
    std::string m_TailleRGB;
    std::string m_TailleIR;
    const std::vector<SLigneDump>& Donne_Dump() const { return m_Dump; }
    const std::vector<std::string>& Donne_Pixels() const { return m_Pixels; }
    // Changes whenever the dump is replaced or emptied.
    unsigned Donne_VersionDump() const { return m_VersionDump; }
    // The last data received (or the test data), as bytes.
    const std::uint8_t* Donne_Copie() const { return reinterpret_cast<const std::uint8_t*>(m_Copie.data()); }
    std::size_t Donne_LongueurCopie() const { return m_LongueurCopie; }

    void Affecte_Echange(Echange echange) { m_Echange = std::move(echange); }
    void Affecte_Visionneuse(Visionneuse visionneuse) { m_Visionneuse = std::move(visionneuse); }

  private:
    bool PrendControles();
    void MontreControles();
    void Lecture_INI();
    void Sauvegarde_INI() const;
    void TailleBuffer(std::uint8_t canal);

    CScannerTq4400* m_pScanner;
    std::string m_FichierIni;
    std::vector<std::uint32_t> m_Copie; // words, so the viewer reads them as they are
    std::size_t m_LongueurCopie = 0;
    std::array<std::array<std::uint8_t, 16>, NB_LIGNES_TABLE> m_Table{};
    std::vector<SLigneDump> m_Dump;
    unsigned m_VersionDump = 0;
    std::vector<std::string> m_Pixels;
    Echange m_Echange;
    Visionneuse m_Visionneuse;
};
