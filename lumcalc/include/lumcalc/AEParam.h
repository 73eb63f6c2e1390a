/*
 * Gathers in one object what an exposure calculation takes in and what it leaves behind: tuning
 * values with their defaults, the grey slices and weights, the source curve, and the histogram and
 * averages of a photo. CAEBase owns one instance per calculator and lends it through
 * Donne_pAEParam, so a caller and the calculator work on the same values. The inline setters store
 * what they are given without a check, and many getters return a reference or pointer into the
 * object. Keeping values in range is therefore up to whoever writes them.
 */
#pragma once

#include "lumcalc/LUT10_Coul.h"

#include "toolbase/Ini.h"
#include "toolbase/Purify.h"

#include <array>
#include <string>

class CDib;
class CLUT_Coul;

// How a large island's weight follows from its contact with the frame edges.
enum EAlgoPoidsCJ : int
{
    eAlgoPoidsCJ_DoubleContact = 0,
    eAlgoPoidsCJ_Contact = 1,
    eAlgoPoidsCJ_SommeContacts = 2,
};

// One grey slice of a photo, bounds included.
struct STranche
{
    // Since both bounds belong to the slice, it spans Haut - Bas + 1 levels: 10 to 19 is ten
    // levels. A default slice of 0 to 0 is not empty, as it still holds grey 0.
    int Bas = 0;
    int Haut = 0;
    // Compares both bounds, and through std::array it also lets two whole STranches be compared
    // with ==, slice by slice in order.
    bool operator==(const STranche&) const = default;
};
// Dark, medium and light.
using STranches = std::array<STranche, 3>;

// Standard values of the contrast tuning.
float STD_PndGen();
int STD_ShiftNormal();
float STD_aCoefUnderBl();
float STD_aCoefUnderN();
int STD_LimNulBl();
int STD_LimMaxBl();
int STD_LimNulN();
int STD_LimMaxN();
int STD_bEgalisation();
int STD_bAnalyseCouleur();
int STD_bAnalyseContraste();
float STD_DensiteMoyenneNega();
float STD_DensiteMoyenneDiapo();
float STD_GammaMoyenNega();
float STD_GammaMoyenDiapo();

// Every tuning value of the automatic exposure, exchanged with section "Settings"
// of the exposure constants file, and the statistics of the last photo computed.
// Fields the constructor leaves to the file start at the file's defaults.
class CAEParam : public CPurify
{
  public:
    static constexpr const char* SECTION = "Settings";
    static constexpr int NB_ETAPES = 4;

    // Has to give a value to the fields from m_PndGen to m_GammaMoyenDiapo, which have no
    // initialiser below and would otherwise be indeterminate.
    CAEParam();
    // Declaring the copy operations and the destructor suppresses the implicit moves, so a
    // std::move of this class still copies. A copy carries the three 1024-entry curves (6144 bytes
    // of 16-bit values) and the 256-entry histogram, so pass it by reference where no separate set
    // is wanted.
    CAEParam(const CAEParam& other);
    CAEParam& operator=(const CAEParam& other);
    ~CAEParam() override;

    // Read mode completes the file with the default of every missing key.
    void Echange_INI(const char* file, eIni mode);

    // Returns the field itself, so a caller can change it without going through the setter; the
    // same holds for the other getters that return a non-const reference. A range test or a
    // notification added to a setter alone would miss those writes.
    float& GetPndGen() { return m_PndGen; }
    void SetPndGen(float v) { m_PndGen = v; }
    int& GetShiftNormal() { return m_ShiftNormal; }
    void SetShiftNormal(int v) { m_ShiftNormal = v; }
    float& GetaCoefUnderBl() { return m_aCoefUnderBl; }
    void SetaCoefUnderBl(float v) { m_aCoefUnderBl = v; }
    float& GetaCoefUnderN() { return m_aCoefUnderN; }
    void SetaCoefUnderN(float v) { m_aCoefUnderN = v; }
    int& GetLimNulBl() { return m_LimNulBl; }
    void SetLimNulBl(int v) { m_LimNulBl = v; }
    int& GetLimMaxBl() { return m_LimMaxBl; }
    void SetLimMaxBl(int v) { m_LimMaxBl = v; }
    int& GetLimNulN() { return m_LimNulN; }
    void SetLimNulN(int v) { m_LimNulN = v; }
    int& GetLimMaxN() { return m_LimMaxN; }
    void SetLimMaxN(int v) { m_LimMaxN = v; }
    int& GetbEgalisation() { return m_bEgalisation; }
    void SetbEgalisation(int v) { m_bEgalisation = v; }
    int& GetbAnalyseCouleur() { return m_bAnalyseCouleur; }
    void SetbAnalyseCouleur(int v) { m_bAnalyseCouleur = v; }
    int& GetbAnalyseContraste() { return m_bAnalyseContraste; }
    void SetbAnalyseContraste(int v) { m_bAnalyseContraste = v; }
    float& GetDensiteMoyenneNega() { return m_DensiteMoyenneNega; }
    void SetDensiteMoyenneNega(float v) { m_DensiteMoyenneNega = v; }
    float& GetDensiteMoyenneDiapo() { return m_DensiteMoyenneDiapo; }
    void SetDensiteMoyenneDiapo(float v) { m_DensiteMoyenneDiapo = v; }
    float& GetGammaMoyenNega() { return m_GammaMoyenNega; }
    void SetGammaMoyenNega(float v) { m_GammaMoyenNega = v; }
    float& GetGammaMoyenDiapo() { return m_GammaMoyenDiapo; }
    void SetGammaMoyenDiapo(float v) { m_GammaMoyenDiapo = v; }
    // Returned by value, unlike the tuning values around it, so SetbAnalyseFilm is the way to
    // change it from outside.
    bool GetbAnalyseFilm() const { return m_bAnalyseFilm; }
    void SetbAnalyseFilm(bool v) { m_bAnalyseFilm = v; }
    int& GetGris128_1() { return m_Gris128_1; }
    void SetGris128_1(int v) { m_Gris128_1 = v; }
    int& GetDensiteCible() { return m_DensiteCible; }
    void SetDensiteCible(int v) { m_DensiteCible = v; }
    STranches& GetTranches() { return m_Tranches; }
    // Replaces all three slices at once, in the order dark, medium, light. Neither Bas <= Haut nor
    // a gap or overlap between neighbours is tested.
    void SetTranches(const STranches& v) { m_Tranches = v; }
    // Step images are never kept: the core deletes what it would hand over.
    CDib* GetpDibEtape(int index) const;
    void SetpDibEtape(int index, CDib* image);
    // 0 dark, 1 medium, 2 light; no range test.
    int& GetPoidsTranches(int index) { return m_PoidsTranches[index]; }
    // The index must be 0 to 2 here too: 3 would write past the array into the members behind it.
    void SetPoidsTranches(int index, int v) { m_PoidsTranches[index] = v; }
    bool GetPoidsManuel() const { return m_PoidsManuel; }
    void SetPoidsManuel(bool v) { m_PoidsManuel = v; }
    int GetDeltaBrut() const { return m_DeltaBrut; }
    void SetDeltaBrut(int v) { m_DeltaBrut = v; }
    int GetDeltaDoux() const { return m_DeltaDoux; }
    void SetDeltaDoux(int v) { m_DeltaDoux = v; }
    bool GetbOutput() const { return m_bOutput; }
    void SetbOutput(bool v) { m_bOutput = v; }
    // The pointer belongs to the stored string: it is never null, but it stops being valid when
    // the string is next changed or the object is destroyed. Copy the text to keep it longer.
    const char* GetOutputDir() const { return m_OutputDir.c_str(); }
    const char* GetOutputNom() const { return m_OutputNom.c_str(); }
    // Stores folder and name when the flag is true; the flag itself is not stored.
    void SetOutput(bool flag, const char* folder, const char* name);
    int& GetPoidsWCompression() { return m_PoidsWCompression; }
    void SetPoidsWCompression(int v) { m_PoidsWCompression = v; }
    int& GetPoidsBoundary() { return m_PoidsBoundary; }
    void SetPoidsBoundary(int v) { m_PoidsBoundary = v; }
    int& GetSeuilDeltaND() { return m_SeuilDeltaND; }
    void SetSeuilDeltaND(int v) { m_SeuilDeltaND = v; }
    int& GetPoidsF() { return m_PoidsF; }
    void SetPoidsF(int v) { m_PoidsF = v; }
    int& GetPoidsCJ() { return m_PoidsCJ; }
    void SetPoidsCJ(int v) { m_PoidsCJ = v; }
    int& GetDeltaSpot() { return m_DeltaSpot; }
    void SetDeltaSpot(int v) { m_DeltaSpot = v; }
    int& GetSeuilMasque() { return m_SeuilMasque; }
    void SetSeuilMasque(int v) { m_SeuilMasque = v; }
    int& GetSeuilVoilee() { return m_SeuilVoilee; }
    void SetSeuilVoilee(int v) { m_SeuilVoilee = v; }
    EAlgoPoidsCJ GetAlgoPoidsCJ() const { return m_AlgoPoidsCJ; }
    void SetAlgoPoidsCJ(EAlgoPoidsCJ v) { m_AlgoPoidsCJ = v; }
    // Points at the three floats inside the object, so writes through it change the parameters
    // directly, and indexes 0 to 2 are valid.
    float* GetDF() { return m_DF; }
    // The 3 is not enforced by the language: the parameter is a plain pointer, so the caller must
    // supply at least three floats.
    void SetDF(const float df[3]);
    int& GetTailleLimIlot() { return m_TailleLimIlot; }
    void SetTailleLimIlot(int v) { m_TailleLimIlot = v; }
    int& GetAmortissementCJ() { return m_AmortissementCJ; }
    void SetAmortissementCJ(int v) { m_AmortissementCJ = v; }
    int& GetPourcentHautEcrete() { return m_PourcentHautEcrete; }
    void SetPourcentHautEcrete(int v) { m_PourcentHautEcrete = v; }
    int& GetPourcentDynamique() { return m_PourcentDynamique; }
    void SetPourcentDynamique(int v) { m_PourcentDynamique = v; }
    // Gives access to the stored curves, not a copy. Composing onto the result with *= alters them
    // for every later reader; copy them into a local CLUT10_Coul first if the change is meant to
    // be temporary.
    CLUT10_Coul& GetLut10SourceScan() { return m_Lut10SourceScan; }
    // The 8-bit curves widened to 10 bits.
    void SetLutSourceScan(const CLUT_Coul& lut);
    // One curve for the three channels.
    void SetLut10SourceScan(const CLUT10& lut);
    int& GetSeuilAlgoCiel() { return m_SeuilAlgoCiel; }
    void SetSeuilAlgoCiel(int v) { m_SeuilAlgoCiel = v; }
    int& GetEcretageAnalyseCouleurBas() { return m_EcretageAnalyseCouleurBas; }
    void SetEcretageAnalyseCouleurBas(int v) { m_EcretageAnalyseCouleurBas = v; }
    int& GetEcretageAnalyseCouleurHaut() { return m_EcretageAnalyseCouleurHaut; }
    void SetEcretageAnalyseCouleurHaut(int v) { m_EcretageAnalyseCouleurHaut = v; }
    // First of 256 counters held in the object, valid for indexes 0 to 255 and as long as the
    // object lives. Another photo's histogram overwrites the same storage, so copy it to compare
    // two photos.
    int* GetHist() { return m_Hist; }
    // As with SetDF, the size is not checked by the compiler; a shorter array passed here would
    // compile.
    void SetHist(const int hist[256]);
    int& GetMoyenneMedium() { return m_MoyenneMedium; }
    void SetMoyenneMedium(int v) { m_MoyenneMedium = v; }
    int& GetNbPixelsMedium() { return m_NbPixelsMedium; }
    void SetNbPixelsMedium(int v) { m_NbPixelsMedium = v; }
    int& GetMoyennePonderee() { return m_MoyennePonderee; }
    void SetMoyennePonderee(int v) { m_MoyennePonderee = v; }
    int& GetBasculeAutoEcartMin() { return m_BasculeAutoEcartMin; }
    void SetBasculeAutoEcartMin(int v) { m_BasculeAutoEcartMin = v; }
    int& GetBasculeAutoDensiteMax() { return m_BasculeAutoDensiteMax; }
    void SetBasculeAutoDensiteMax(int v) { m_BasculeAutoDensiteMax = v; }
    float& GetPuissancePoidsEcartCouleurs() { return m_PuissancePoidsEcartCouleurs; }
    void SetPuissancePoidsEcartCouleurs(float v) { m_PuissancePoidsEcartCouleurs = v; }
    // This value and the next have no setter and are returned by value, so code outside the class
    // can read them but not change them individually.
    float GetS1Photo() const { return m_S1Photo; }
    float GetS2Photo() const { return m_S2Photo; }

  private:
    // This field and those down to m_GammaMoyenDiapo carry no initialiser; a new one added among
    // them needs a value from the constructor.
    float m_PndGen;
    int m_ShiftNormal;
    float m_aCoefUnderBl;
    float m_aCoefUnderN;
    int m_LimNulBl;
    int m_LimMaxBl;
    int m_LimNulN;
    int m_LimMaxN;
    // An int where m_bAnalyseFilm is a bool: its getter returns int&, which cannot bind to a bool,
    // so changing the type here also changes the getter and its callers.
    int m_bEgalisation;
    int m_bAnalyseCouleur;
    int m_bAnalyseContraste;
    float m_DensiteMoyenneNega;
    float m_DensiteMoyenneDiapo;
    float m_GammaMoyenNega;
    float m_GammaMoyenDiapo;
    bool m_bAnalyseFilm = false;
    int m_Gris128_1 = 78;
    int m_DensiteCible = 78;
    // The empty braces give three slices of 0 to 0, so grey 0 lies in all of them until real
    // bounds are stored.
    STranches m_Tranches{};
    // Equal starting weights: in a weighted mean each slice would count for one third, whereas 1,
    // 2, 1 would give the medium one half.
    int m_PoidsTranches[3] = {1, 1, 1};
    bool m_PoidsManuel = false;
    int m_DeltaBrut = 0;
    int m_DeltaDoux = 0;
    bool m_bOutput = false;
    std::string m_OutputDir;
    std::string m_OutputNom;
    int m_PoidsWCompression = 70;
    int m_PoidsBoundary = 100;
    int m_SeuilDeltaND = -34;
    int m_PoidsF = 0;
    int m_PoidsCJ = 0;
    int m_DeltaSpot = -10;
    int m_SeuilMasque = 10;
    int m_SeuilVoilee = 220;
    EAlgoPoidsCJ m_AlgoPoidsCJ = eAlgoPoidsCJ_DoubleContact;
    float m_DF[3] = {0.0f, 0.0f, 0.0f};
    int m_TailleLimIlot = 25;
    int m_AmortissementCJ = 75;
    int m_PourcentHautEcrete = 30;
    int m_PourcentDynamique = 80;
    CLUT10_Coul m_Lut10SourceScan;
    int m_SeuilAlgoCiel = 10;
    int m_EcretageAnalyseCouleurBas = 10;
    int m_EcretageAnalyseCouleurHaut = 15;
    // Zeroed so that reading it before a histogram is stored gives empty counters; their sum is
    // then 0 and cannot serve as a divisor.
    int m_Hist[256] = {};
    int m_MoyenneMedium = 0;
    // Starts at 0 together with m_MoyenneMedium, so a mean of 0 alone does not tell a black photo
    // from one not yet measured; this count does.
    int m_NbPixelsMedium = 0;
    int m_MoyennePonderee = 0;
    int m_BasculeAutoEcartMin = 50;
    int m_BasculeAutoDensiteMax = 160;
    float m_PuissancePoidsEcartCouleurs = 1.0f;
    float m_S1Photo = 0.2f;
    float m_S2Photo = 0.73f;
};
