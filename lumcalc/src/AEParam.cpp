/*
 * Holds the tuning values of the exposure calculation and moves them to and from an INI file. The
 * constructor and Echange_INI draw on one set of STD_ functions for their common defaults, and
 * Echange_INI walks one list of keys for both directions, with a range for each value. The
 * remaining setters store working data such as a histogram, density offsets and the scanner
 * curves, with no range check.
 */
#include "lumcalc/AEParam.h"

#include "rasterlib/LUT_Coul.h"

#include "toolbase/IniBornee.h"

#include <algorithm>
#include <cstdio>

namespace
{

// lumcalc has no log of its own: a refused value is reported where the host's console shows it.
void AvertitValeurRefusee(const std::string& fichier, const char* cle, const std::string& texte)
{
    std::fprintf(stderr, "%s: [%s] %s=%s is outside the range its use needs; its default is kept\n",
                 fichier.c_str(), CAEParam::SECTION, cle, texte.c_str());
}

} // namespace

// Defaults sit in functions because two places need them: the constructor and the Echange_INI call
// for the same member. Changing one here moves both together.
float STD_PndGen()
{
    return 1.0f;
}
int STD_ShiftNormal()
{
    return 23;
}
float STD_aCoefUnderBl()
{
    return 0.008f;
}
float STD_aCoefUnderN()
{
    return 0.0144f;
}
int STD_LimNulBl()
{
    return 30;
}
int STD_LimMaxBl()
{
    return 140;
}
int STD_LimNulN()
{
    return 30;
}
int STD_LimMaxN()
{
    return 140;
}
int STD_bEgalisation()
{
    return 1;
}
int STD_bAnalyseCouleur()
{
    return 1;
}
int STD_bAnalyseContraste()
{
    return 1;
}
float STD_DensiteMoyenneNega()
{
    return 1.37f;
}
float STD_DensiteMoyenneDiapo()
{
    return 0.98f;
}
float STD_GammaMoyenNega()
{
    return -0.6f;
}
float STD_GammaMoyenDiapo()
{
    return 1.5f;
}

// Sets the members that have an STD_ function. The literals for the others, such as 78 for
// GRIS128_1, stand in Echange_INI.
CAEParam::CAEParam()
    : m_PndGen(STD_PndGen()), m_ShiftNormal(STD_ShiftNormal()), m_aCoefUnderBl(STD_aCoefUnderBl()),
      m_aCoefUnderN(STD_aCoefUnderN()), m_LimNulBl(STD_LimNulBl()), m_LimMaxBl(STD_LimMaxBl()),
      m_LimNulN(STD_LimNulN()), m_LimMaxN(STD_LimMaxN()), m_bEgalisation(STD_bEgalisation()),
      m_bAnalyseCouleur(STD_bAnalyseCouleur()), m_bAnalyseContraste(STD_bAnalyseContraste()),
      m_DensiteMoyenneNega(STD_DensiteMoyenneNega()), m_DensiteMoyenneDiapo(STD_DensiteMoyenneDiapo()),
      m_GammaMoyenNega(STD_GammaMoyenNega()), m_GammaMoyenDiapo(STD_GammaMoyenDiapo())
{
}

CAEParam::CAEParam(const CAEParam& other) = default;
CAEParam& CAEParam::operator=(const CAEParam& other) = default;
CAEParam::~CAEParam() = default;

// Stage images are not kept: the getter gives null for any index and the setter drops what it
// receives, so callers must cope with null.
CDib* CAEParam::GetpDibEtape([[maybe_unused]] int index) const
{
    return nullptr;
}

void CAEParam::SetpDibEtape([[maybe_unused]] int index, [[maybe_unused]] CDib* image) {}

void CAEParam::SetOutput(bool flag, const char* folder, const char* name)
{
    // A false flag is a no-op, so an earlier folder and name stay in force rather than being
    // cleared.
    if (!flag)
        return;
    m_OutputDir = folder ? folder : "";
    m_OutputNom = name ? name : "";
}

void CAEParam::SetDF(const float df[3])
{
    // Exactly three floats are read, so the caller's array must hold at least that many; a null
    // pointer is not accepted.
    std::copy(df, df + 3, m_DF);
}

void CAEParam::SetHist(const int hist[256])
{
    std::copy(hist, hist + 256, m_Hist);
}

void CAEParam::SetLutSourceScan(const CLUT_Coul& lut)
{
    m_Lut10SourceScan = lut;
}

void CAEParam::SetLut10SourceScan(const CLUT10& lut)
{
    // One curve serves all three channels. SetLutSourceScan writes the same member, so the later
    // of the two calls wins.
    m_Lut10SourceScan.m_LutRouge = lut;
    m_Lut10SourceScan.m_LutVert = lut;
    m_Lut10SourceScan.m_LutBleu = lut;
}

void CAEParam::Echange_INI(const char* file, eIni mode)
{
    // The mode decides whether the calls below read or write; the one list keeps loading and
    // saving on the same keys.
    CIni ini(file, SECTION, mode);
    CIniBornee bornee(ini, mode, AvertitValeurRefusee);
    // Arguments run: member, default, lowest, highest, key. With 78, 0 and 255, a file value of
    // 300 is refused, reported on stderr and replaced by 78.
    bornee.Echange(m_Gris128_1, 78, 0, 255, "GRIS128_1");
    bornee.Echange(m_DensiteCible, 78, 0, 255, "DENSITE_CIBLE");
    bornee.Echange(m_PoidsTranches[0], 1, 0, 10000, "POIDS_SOMBRE");
    bornee.Echange(m_PoidsTranches[1], 1, 0, 10000, "POIDS_MEDIANE");
    bornee.Echange(m_PoidsTranches[2], 1, 0, 10000, "POIDS_CLAIRE");
    bornee.Echange(m_SeuilDeltaND, -34, -1023, 1023, "SEUIL_DELTA_ND");
    bornee.Echange(m_PoidsWCompression, 30, 0, 100, "POIDS_W_COMPRESSION");
    bornee.Echange(m_DeltaSpot, -10, -255, 255, "DELTA_SPOT");
    bornee.Echange(m_SeuilMasque, 10, 0, 100, "SEUIL_MASQUE");
    bornee.Echange(m_SeuilVoilee, 220, 0, 255, "SEUIL_VOILEE");
    bornee.Echange(m_TailleLimIlot, 25, 1, 100000000, "TAILLE_LIM_ILOT");
    bornee.Echange(m_AmortissementCJ, 75, 0, 100, "AMORTISEMENT_CJ");
    bornee.Echange(m_PourcentHautEcrete, 30, 0, 100, "POURCENT_HAUT_ECRETE");
    bornee.Echange(m_PourcentDynamique, 80, 0, 100, "POURCENT_DYNAMIQUE");
    bornee.Echange(m_EcretageAnalyseCouleurBas, 10, 0, 100, "ECRETAGE_ANALYSE_COULEUR_BAS");
    bornee.Echange(m_EcretageAnalyseCouleurHaut, 15, 0, 100, "ECRETAGE_ANALYSE_COULEUR_HAUT");
    bornee.Echange(m_SeuilAlgoCiel, 10, 0, 255, "CHA_SEUIL_ALGO_CIEL");
    bornee.Echange(m_BasculeAutoEcartMin, 50, 0, 255, "BA_ECART_MIN");
    bornee.Echange(m_BasculeAutoDensiteMax, 160, 0, 255, "BA_DENSITE_MAX");
    bornee.Echange(m_PuissancePoidsEcartCouleurs, 1.0f, 0.0f, 16.0f, "PUISSANCE_POIDS_ECARTS_COULEURS");
    bornee.Echange(m_S1Photo, 0.2f, 0.0f, 1.0f, "S1_PHOTO");
    bornee.Echange(m_S2Photo, 0.73f, 0.0f, 1.0f, "S2_PHOTO");
    // From here on the default is the constructor's own, so falling back to it gives the same
    // value as a fresh object.
    bornee.Echange(m_PndGen, STD_PndGen(), 0.0f, 100.0f, "PndGen");
    bornee.Echange(m_ShiftNormal, STD_ShiftNormal(), -1023, 1023, "ShiftNormal");
    bornee.Echange(m_aCoefUnderBl, STD_aCoefUnderBl(), 0.0f, 10.0f, "aCoefUnderBl");
    bornee.Echange(m_aCoefUnderN, STD_aCoefUnderN(), 0.0f, 10.0f, "aCoefUnderN");
    bornee.Echange(m_LimNulBl, STD_LimNulBl(), 0, 255, "LimNulBl");
    bornee.Echange(m_LimMaxBl, STD_LimMaxBl(), 0, 255, "LimMaxBl");
    bornee.Echange(m_LimNulN, STD_LimNulN(), 0, 255, "LimNulN");
    bornee.Echange(m_LimMaxN, STD_LimMaxN(), 0, 255, "LimMaxN");
    bornee.Echange(m_bEgalisation, STD_bEgalisation(), 0, 1, "bEgalisation");
    bornee.Echange(m_bAnalyseCouleur, STD_bAnalyseCouleur(), 0, 1, "bAnalyseCouleur");
    bornee.Echange(m_bAnalyseContraste, STD_bAnalyseContraste(), 0, 1, "bAnalyseContraste");
    bornee.Echange(m_DensiteMoyenneNega, STD_DensiteMoyenneNega(), 0.0f, 10.0f, "DensiteMoyenneNega");
    bornee.Echange(m_DensiteMoyenneDiapo, STD_DensiteMoyenneDiapo(), 0.0f, 10.0f, "DensiteMoyenneDiapo");
    bornee.Echange(m_GammaMoyenNega, STD_GammaMoyenNega(), -10.0f, 10.0f, "GammaMoyenNega");
    bornee.Echange(m_GammaMoyenDiapo, STD_GammaMoyenDiapo(), -10.0f, 10.0f, "GammaMoyenDiapo");
}
