#pragma once

#include "rasterlib/Dib.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct SDescripteurImage;

// A raw scan buffer (one word a pixel, three 10-bit samples) turned into a picture: line
// width, channels on or off and delayed, automatic levels, negative; the buffer saved as a
// 16-bit RAW file or the picture as a BMP file. The data stay the caller's.
class CVoirImageDial
{
  public:
    static constexpr unsigned IDD = 154;
    static constexpr int NB_NIVEAUX = 1024;
    enum eCouleur
    {
        ROUGE,
        VERT,
        BLEU
    };

    struct SReglages
    {
        int largeur = 0;
        std::array<bool, 3> voir{true, false, false};
        std::array<int, 3> decalage{};
        bool nega = true;
        bool autoNiveaux = true;
    };
    using Table = std::array<int, NB_NIVEAUX>;

    // The prescan buffer of the scanner: width from the record and green and blue delayed by
    // 8 and 16 lines of the high resolution at the resolution mask (1, 2, 4 or 8).
    CVoirImageDial(const SDescripteurImage& buffer, int masque, std::string fichierIni);
    // A received buffer of `taille` bytes.
    CVoirImageDial(const std::uint32_t* mots, std::size_t taille, std::string fichierIni);
    // A bitmap of the caller's, only shown and saved.
    CVoirImageDial(CDib* bitmap, std::string fichierIni);
    // Keeps the width, delays and channels.
    ~CVoirImageDial();
    CVoirImageDial(const CVoirImageDial&) = delete;
    CVoirImageDial& operator=(const CVoirImageDial&) = delete;

    // Renders the buffer with the settings; false when nothing is rendered (a given bitmap, no
    // width, less than a line).
    bool Raffraichir();
    // RAW (extension "raw", any case, and no given bitmap) or BMP; false when nothing was written.
    bool Sauver(const std::string& chemin);
    // The folder proposed for saving, read from the settings.
    std::string Donne_RepertoireInitial() const;

    // The given bitmap, else the rendered picture (null before a render of a buffer).
    CDib* Donne_Image() const { return m_pBitmap ? m_pBitmap : m_pRendu.get(); }
    const std::array<Table, 3>& Donne_Tables() const { return m_Tables; }
    bool EstBitmap() const { return m_pBitmap != nullptr; }

    SReglages m_Reglages;

  private:
    CVoirImageDial(const std::uint32_t* mots, std::size_t taille, CDib* bitmap, std::string fichierIni);
    void Lecture_INI();
    void Sauvegarde_INI() const;
    void ConstruitTables();
    // Lines of the buffer at the current width, 0 when it holds none.
    int Hauteur() const;
    // The word a channel shows at pixel k after its delay, null before the delay.
    const std::uint32_t* Mot(int couleur, std::size_t k) const;
    bool EcritRaw(const std::string& chemin) const;

    const std::uint32_t* m_pMots;
    std::size_t m_Taille;
    CDib* m_pBitmap;
    std::string m_FichierIni;
    std::array<Table, 3> m_Tables{};
    std::unique_ptr<CDib> m_pRendu;
};
