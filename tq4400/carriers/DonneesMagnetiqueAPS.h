#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One APS frame's magnetic bytes as the head read them, the copies of its record found in them
// and the 64 bytes kept for the reader.
class CDonneesMagnetiqueAPS
{
  public:
    static constexpr int NB_OCTETS_BRUTS = 256;
    static constexpr int NB_OCTETS_RESULTAT = 64;
    static constexpr int NB_TRAMES_MAX = 3;

    CDonneesMagnetiqueAPS() = default;

    void Raz();

    // Finds the copies of the record in the raw bytes, checks them and fills the result; true
    // when at least one copy was found (the result may still be zero).
    bool AnalyseTrames();
    // Copies the 64 result bytes to `destination`.
    void CopieDonnees(std::uint8_t* destination) const;

    std::array<std::uint8_t, NB_OCTETS_BRUTS>& Donne_Brut() { return m_Brut; }
    const std::array<std::uint8_t, NB_OCTETS_BRUTS>& Donne_Brut() const { return m_Brut; }
    const std::array<std::uint8_t, NB_OCTETS_RESULTAT>& Donne_Resultat() const { return m_Resultat; }
    int Donne_NbTrames() const { return m_nNbTrames; }
    // Of the first three copies: text, parity of every byte, check byte.
    const std::string& Donne_TexteTrame(int i) const;
    bool Donne_bPariteOk(int i) const;
    bool Donne_bCrcOk(int i) const;

    // Odd number of 1 bits over the 8 bits.
    static bool PariteImpaire(std::uint8_t octet);

  private:
    void RetientTrameUnique(const std::vector<std::uint8_t>& trame);
    void ChoisitOctetsDeuxTrames(const std::vector<std::uint8_t>& trame0,
                                 const std::vector<std::uint8_t>& trame1);
    void VoteTroisTrames(const std::vector<std::vector<std::uint8_t>>& trames);

    std::array<std::uint8_t, NB_OCTETS_BRUTS> m_Brut{};
    std::array<std::uint8_t, NB_OCTETS_RESULTAT> m_Resultat{};
    int m_nNbTrames = 0;
    std::array<std::string, NB_TRAMES_MAX> m_TexteTrames;
    std::array<bool, NB_TRAMES_MAX> m_bPariteOk{};
    std::array<bool, NB_TRAMES_MAX> m_bCrcOk{};
};

// The magnetic records of a film's frames, cut out of the scanner's magnetic block.
class CTableauDonneesMagnetiqueAPS
{
  public:
    static constexpr int NB_PHOTOS_MAX = 41;
    // The scanner's block: samples of 8 bytes, the head byte at 1, the motor position (int32,
    // little-endian) at 4.
    static constexpr int TAILLE_BLOC = 32768;
    static constexpr int TAILLE_ECHANTILLON = 8;
    static constexpr int NB_ECHANTILLONS = TAILLE_BLOC / TAILLE_ECHANTILLON;

    CTableauDonneesMagnetiqueAPS();

    // Cuts frame `index`'s bytes out of `nbEchantillons` samples read between motor positions
    // debut and fin. Null when no sample lies in the range or the index is not a table frame.
    CDonneesMagnetiqueAPS* ExtraitPhoto(int index, const std::uint8_t* echantillons, int nbEchantillons,
                                        std::int32_t debut, std::int32_t fin);

    int Donne_NbPhotos() const { return m_nNbPhotos; }

    static std::uint8_t OctetTete(const std::uint8_t* echantillons, int i);
    static std::int32_t PositionMoteur(const std::uint8_t* echantillons, int i);

  private:
    std::array<CDonneesMagnetiqueAPS, NB_PHOTOS_MAX> m_Photos;
    int m_nNbPhotos = 0;
};
