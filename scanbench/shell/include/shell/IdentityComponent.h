#pragma once

#include <string>

class CFichierTexte;

// The components of a scanner's identity, by index.
enum eComposantIdentite : int
{
    COMPOSANT_SCANNER = 0,
    COMPOSANT_POWER_SUPPLY = 1,
    COMPOSANT_LIGHT_HOUSE = 2,
    COMPOSANT_LIGHT_HOUSE_INTERFACE = 3,
    COMPOSANT_CAMERA = 4,
    COMPOSANT_CAMERA_INTERFACE = 5,
    COMPOSANT_CCD_BOARD = 6,
    COMPOSANT_CPU_BOARD = 7,
    COMPOSANT_SCSI_BOARD = 8,
    COMPOSANT_PASSEVUE_135 = 9,
    COMPOSANT_INTERFACE_135 = 10,
    COMPOSANT_PASSEVUE_APS = 11,
    COMPOSANT_INTERFACE_APS = 12,
    COMPOSANT_PASSEVUE_120 = 13,
    COMPOSANT_INTERFACE_120 = 14,
    COMPOSANT_PASSEVUE_DIAPO = 15,
    COMPOSANT_INTERFACE_DIAPO = 16,
    COMPOSANT_RGB_LENS = 17,
    COMPOSANT_BARCODE_LENS = 18,
    COMPOSANT_MAX = 19,
    COMPOSANT_CLOCK = 20,
    COMPOSANT_FLASH = 21,
    COMPOSANT_INCONNU = 22,
    NB_COMPOSANTS_IDENTITE = 22,
};

// One component's value in the identity (a part, serial or version number),
// stored in the diagnostic file as the line "<component>_<key>;<text>;".
class CIdentityComponent
{
  public:
    enum eGenre
    {
        GENRE_NUMERO_SERIE = 0,
        GENRE_NUMERO_PIECE = 1,
        GENRE_NUMERO_VERSION = 2,
    };

    explicit CIdentityComponent(int index) : m_Index(index) {}
    virtual ~CIdentityComponent() = default;

    virtual std::string Donne_Cle() const { return {}; }
    virtual std::string Donne_Texte() = 0;
    virtual int Donne_Genre() const = 0;

    int Donne_Index() const { return m_Index; }
    const char* Donne_NomComposant() const { return Donne_NomComposant(m_Index); }
    bool PossedeNumeroPiece() const { return PossedeNumeroPiece(m_Index); }
    bool PossedeNumeroSerie() const { return PossedeNumeroSerie(m_Index); }
    bool PossedeNumeroVersion() const { return PossedeNumeroVersion(m_Index); }
    // The four film carriers.
    bool EstPasseVue() const { return EstPasseVue(m_Index); }

    // "Unknown_Component" past the table.
    static const char* Donne_NomComposant(int index);
    static bool PossedeNumeroPiece(int index);
    static bool PossedeNumeroSerie(int index);
    static bool PossedeNumeroVersion(int index);
    static bool EstPasseVue(int index);

    // The text of the component's first line in the file, empty when none.
    std::string Lecture(CFichierTexte& file) const;
    void Sauvegarde(CFichierTexte& file);

  protected:
    CIdentityComponent(const CIdentityComponent&) = default;
    CIdentityComponent& operator=(const CIdentityComponent&) = default;

    int m_Index;
};

// "%0*s": the text left-padded with '0' to width; a longer text is kept whole.
std::string CompleteZeros(const std::string& text, std::size_t width);
