#include "lumcalc/AEParam.h"

#include "rasterlib/LUT_Coul.h"

#include <algorithm>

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

CDib* CAEParam::GetpDibEtape([[maybe_unused]] int index) const
{
    return nullptr;
}

void CAEParam::SetpDibEtape([[maybe_unused]] int index, [[maybe_unused]] CDib* image) {}

void CAEParam::SetOutput(bool flag, const char* folder, const char* name)
{
    if (!flag)
        return;
    m_OutputDir = folder ? folder : "";
    m_OutputNom = name ? name : "";
}

void CAEParam::SetDF(const float df[3])
{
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
    m_Lut10SourceScan.m_LutRouge = lut;
    m_Lut10SourceScan.m_LutVert = lut;
    m_Lut10SourceScan.m_LutBleu = lut;
}

void CAEParam::Echange_INI(const char* file, eIni mode)
{
    CIni ini(file, SECTION, mode);
    ini.Echange(m_Gris128_1, 78, "GRIS128_1");
    ini.Echange(m_DensiteCible, 78, "DENSITE_CIBLE");
    ini.Echange(m_PoidsTranches[0], 1, "POIDS_SOMBRE");
    ini.Echange(m_PoidsTranches[1], 1, "POIDS_MEDIANE");
    ini.Echange(m_PoidsTranches[2], 1, "POIDS_CLAIRE");
    ini.Echange(m_SeuilDeltaND, -34, "SEUIL_DELTA_ND");
    ini.Echange(m_PoidsWCompression, 30, "POIDS_W_COMPRESSION");
    ini.Echange(m_DeltaSpot, -10, "DELTA_SPOT");
    ini.Echange(m_SeuilMasque, 10, "SEUIL_MASQUE");
    ini.Echange(m_SeuilVoilee, 220, "SEUIL_VOILEE");
    ini.Echange(m_TailleLimIlot, 25, "TAILLE_LIM_ILOT");
    ini.Echange(m_AmortissementCJ, 75, "AMORTISEMENT_CJ");
    ini.Echange(m_PourcentHautEcrete, 30, "POURCENT_HAUT_ECRETE");
    ini.Echange(m_PourcentDynamique, 80, "POURCENT_DYNAMIQUE");
    ini.Echange(m_EcretageAnalyseCouleurBas, 10, "ECRETAGE_ANALYSE_COULEUR_BAS");
    ini.Echange(m_EcretageAnalyseCouleurHaut, 15, "ECRETAGE_ANALYSE_COULEUR_HAUT");
    ini.Echange(m_SeuilAlgoCiel, 10, "CHA_SEUIL_ALGO_CIEL");
    ini.Echange(m_BasculeAutoEcartMin, 50, "BA_ECART_MIN");
    ini.Echange(m_BasculeAutoDensiteMax, 160, "BA_DENSITE_MAX");
    ini.Echange(m_PuissancePoidsEcartCouleurs, 1.0f, "PUISSANCE_POIDS_ECARTS_COULEURS");
    ini.Echange(m_S1Photo, 0.2f, "S1_PHOTO");
    ini.Echange(m_S2Photo, 0.73f, "S2_PHOTO");
    ini.Echange(m_PndGen, STD_PndGen(), "PndGen");
    ini.Echange(m_ShiftNormal, STD_ShiftNormal(), "ShiftNormal");
    ini.Echange(m_aCoefUnderBl, STD_aCoefUnderBl(), "aCoefUnderBl");
    ini.Echange(m_aCoefUnderN, STD_aCoefUnderN(), "aCoefUnderN");
    ini.Echange(m_LimNulBl, STD_LimNulBl(), "LimNulBl");
    ini.Echange(m_LimMaxBl, STD_LimMaxBl(), "LimMaxBl");
    ini.Echange(m_LimNulN, STD_LimNulN(), "LimNulN");
    ini.Echange(m_LimMaxN, STD_LimMaxN(), "LimMaxN");
    ini.Echange(m_bEgalisation, STD_bEgalisation(), "bEgalisation");
    ini.Echange(m_bAnalyseCouleur, STD_bAnalyseCouleur(), "bAnalyseCouleur");
    ini.Echange(m_bAnalyseContraste, STD_bAnalyseContraste(), "bAnalyseContraste");
    ini.Echange(m_DensiteMoyenneNega, STD_DensiteMoyenneNega(), "DensiteMoyenneNega");
    ini.Echange(m_DensiteMoyenneDiapo, STD_DensiteMoyenneDiapo(), "DensiteMoyenneDiapo");
    ini.Echange(m_GammaMoyenNega, STD_GammaMoyenNega(), "GammaMoyenNega");
    ini.Echange(m_GammaMoyenDiapo, STD_GammaMoyenDiapo(), "GammaMoyenDiapo");
}
