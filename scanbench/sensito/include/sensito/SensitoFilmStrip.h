#pragma once

#include <array>
#include <memory>
#include <string>

class CDib;

// A sensitometric strip: its five patches' red, green and blue densities (in
// hundredths of a density unit), where its pattern lies on a prescan band, and
// its identity picture. The reference strip adds the operator's corrections,
// the control strip its additional data and its limits.
namespace SensitoFilm
{

enum Patch : int
{
    PATCH_DMIN = 0,
    PATCH_LD = 1,
    PATCH_HD = 2,
    PATCH_DMAX = 3,
    PATCH_YELLOW = 4,
    NB_PATCHS = 5,
};

enum Canal : int
{
    CANAL_R = 0,
    CANAL_G = 1,
    CANAL_B = 2,
    NB_CANAUX = 3,
};

enum Critere : int
{
    CRITERE_DMIN = 0,
    CRITERE_LD = 1,
    CRITERE_CONTRASTE = 2,
    CRITERE_DMAX = 3,
    CRITERE_YELLOW = 4,
    NB_CRITERES = 5,
};

enum Niveau : int
{
    NIVEAU_ACTION = 0,
    NIVEAU_CONTROL = 1,
    NB_NIVEAUX = 2,
};

enum Feu : int
{
    FEU_VERT = 0,
    FEU_ORANGE = 1,
    FEU_ROUGE = 2,
    FEU_INCONNU = 3,
};

const char* NomPatch(int patch);
const char* NomCanal(int canal);
const char* NomCritere(int critere);
const char* NomNiveau(int niveau);
const char* NomFeu(int feu);

using Densites = std::array<std::array<double, NB_CANAUX>, NB_PATCHS>;
using Limites = std::array<std::array<int, NB_CRITERES>, NB_NIVEAUX>;
// Per level, per criterion: within the level's limits.
using Verdict = std::array<std::array<bool, NB_CRITERES>, NB_NIVEAUX>;

// The strip type read from the settings file: its name and its code (1 for
// "MERIX_ROLL", 2 for any other).
struct TypeSensito
{
    std::string nom = "MERIX_ROLL";
    int code = 1;

    static TypeSensito Lit(const std::string& fichierParametres);
};

// How the pattern of a strip type is found on a band and where its patches lie.
struct ReglagesDetection
{
    int tailleMotifComplet = 3372;
    int tailleMotifJaune = 129;
    double coefJauneMin = 0.85;
    double coefJauneMax = 0.98;
    double coefJauneInc = 0.02;
    double coefJauneHys = 0.6;
    int gaucheDeJaune = 319;
    int droiteDeJaune = 2019;
    int longIdSensito = 209;
    int crop = 99;
    int hautRecherchePlot = 29;
    int voffRecherchePlot = 14;
    int debutRecherchePlot = 400;
    int finRecherchePlot = 700;
    int hauteur = 31;
    int largeur = 15;
    std::array<int, NB_PATCHS> offsets = {143, 1282, 576, 281, 1};

    // The sections "DETECTION-<type>" and "ZONES_PRESCAN-<type>"; a missing key keeps its default.
    static ReglagesDetection Lit(const std::string& fichierConstantes, const std::string& type);
};

// Where the pattern lies on the band: the one frame to prescan (band columns),
// the pattern's orientation and up-down flag, and the yellow patch's column in
// the framed document.
struct CadreMotif
{
    bool trouve = false;
    int debut = 0;
    int fin = 0;
    int orientation = 0;
    int hautBas = 0;
    int ancre = 0;
};

// The height of a framed strip prescan, in rows, on the strip scanners the
// settings were made for. The driver frames the document as high as its
// prescan line is wide and names its dump after that height: the measure
// takes the height of the document it is handed.
constexpr int HAUTEUR_DOCUMENT = 328;

// Finds the pattern on a 24-bit prescan band by its yellow patch (blue minus
// red). prefixe (work folder and strip name) names the intermediate files;
// empty writes none.
CadreMotif LocaliseMotif(const CDib& bande, const ReglagesDetection& reglages, int codeType,
                         const std::string& prefixe);

// The rectangle (left, top, width = largeur, height = hauteur) of a patch in
// a framed document of that many rows.
struct RectPatch
{
    int gauche = 0;
    int haut = 0;
};
RectPatch DonneRectPatch(const ReglagesDetection& reglages, int patch, int ancre, int orientation,
                         int hauteurDocument = HAUTEUR_DOCUMENT);

// A control strip's densities against its reference's aims, per level.
Verdict CalculeVerdict(const Densites& mesure, const Densites& vise, const Limites& limites);
// The developer light, then the fix-and-bleach light.
std::array<int, 2> CalculeFeux(const Verdict& verdict);

class CSensitoFilmSensitoBase
{
  public:
    // The settings file names the strip type, the constants file holds its detection settings.
    CSensitoFilmSensitoBase(std::string nom, const std::string& fichierParametres,
                            const std::string& fichierConstantes);
    virtual ~CSensitoFilmSensitoBase();
    CSensitoFilmSensitoBase(const CSensitoFilmSensitoBase&) = delete;
    CSensitoFilmSensitoBase& operator=(const CSensitoFilmSensitoBase&) = delete;

    virtual int Donne_Index() const { return m_nIndex; }
    virtual void Affecte_Index(int index) { m_nIndex = index; }
    virtual Densites Donne_Densites() const { return m_Densites; }
    virtual void Affecte_Densites(const Densites& densites) { m_Densites = densites; }
    virtual void Affecte_DateMesure(const std::string& date) { m_strDateMesure = date; }
    virtual const std::string& Donne_DateMesure() const { return m_strDateMesure; }
    // Takes the picture (null: none).
    virtual void Affecte_ImageId(std::unique_ptr<CDib> image);
    virtual const CDib* Donne_ImageId() const { return m_pImageId.get(); }

    const std::string& Donne_Nom() const { return m_strNom; }
    const ReglagesDetection& Donne_Reglages() const { return m_Reglages; }
    const TypeSensito& Donne_Type() const { return m_Type; }
    int Donne_Orientation() const { return m_nOrientation; }
    int Donne_HautBas() const { return m_nHautBas; }
    int Donne_Ancre() const { return m_nAncre; }

    // Locates the pattern on the band, writing the band and its profiles into
    // the work folder, and keeps the flags and anchor of what it found.
    CadreMotif Localise(const CDib& bande, const std::string& dossierTravail);

    // Measures the framed document: the five patches' densities from the
    // driver's 16-bit planar dump in dossierDump (as wide as the pattern, as
    // high as the document), the control zones' picture
    // and the identity picture into the history folder. False, with the
    // operator's message in erreur, when the dump is missing, of another size,
    // or does not hold every patch rectangle; the densities are then kept.
    bool MesurePatchs(const CDib& document, const std::string& dossierTravail,
                      const std::string& dossierHistorique, const std::string& dossierDump,
                      std::string& erreur);

  protected:
    std::string m_strNom;
    TypeSensito m_Type;
    ReglagesDetection m_Reglages;
    int m_nOrientation = 0;
    int m_nHautBas = 0;
    int m_nAncre = 0;
    int m_nIndex = -1;
    std::unique_ptr<CDib> m_pImageId;
    Densites m_Densites{};
    std::string m_strDateMesure;
};

class CSensitoFilmReference : public CSensitoFilmSensitoBase
{
  public:
    CSensitoFilmReference(const std::string& fichierParametres, const std::string& fichierConstantes);

    // The aims: measured + 100 x correction.
    Densites Donne_Densites() const override;
    // From aims: measured = aim - 100 x correction.
    void Affecte_Densites(const Densites& vise) override;

    const Densites& Donne_DensitesMesurees() const { return m_Densites; }
    void Affecte_DensitesMesurees(const Densites& densites) { m_Densites = densites; }
    const Densites& Donne_Corrections() const { return m_Corrections; }
    void Affecte_Corrections(const Densites& corrections) { m_Corrections = corrections; }

  private:
    Densites m_Corrections{};
};

class CSensitoFilmSensito : public CSensitoFilmSensitoBase
{
  public:
    // The limits come from the constants file's [SEUIL_CRITERE], 0 when missing.
    CSensitoFilmSensito(const std::string& fichierParametres, const std::string& fichierConstantes);

    int Donne_ReferenceId() const { return m_nReferenceId; }
    void Affecte_ReferenceId(int id) { m_nReferenceId = id; }
    const std::string& Donne_DateTraitement() const { return m_strDateTraitement; }
    void Affecte_DateTraitement(const std::string& date) { m_strDateTraitement = date; }
    const std::string& Donne_NouvelleChimie() const { return m_strNouvelleChimie; }
    void Affecte_NouvelleChimie(const std::string& texte) { m_strNouvelleChimie = texte; }
    int Donne_SurfaceTraitee() const { return m_nSurfaceTraitee; }
    void Affecte_SurfaceTraitee(int surface) { m_nSurfaceTraitee = surface; }
    const Limites& Donne_Limites() const { return m_Limites; }

    // This strip against a reference, traced.
    Verdict Verifie(const CSensitoFilmReference& reference) const;

  private:
    int m_nReferenceId = -1;
    std::string m_strDateTraitement;
    std::string m_strNouvelleChimie;
    int m_nSurfaceTraitee = 0;
    Limites m_Limites{};
};

} // namespace SensitoFilm
