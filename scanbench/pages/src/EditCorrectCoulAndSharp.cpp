/*
 * Edits colour correction and sharpness settings through rows of buttons, working on private
 * copies. OnBouton finds the row that owns a button, reads it with Valeur and stores the new
 * number with Affecte. The caller's objects and flags change only in OnOK, so dropping the editor
 * without it cancels the edits; those objects must therefore outlive it.
 */
#include "pages/EditCorrectCoulAndSharp.h"

#include <algorithm>

namespace
{

constexpr int RANG_SHARPNESS = 7;
constexpr int RANG_SMOOTH = 8;
constexpr int RANG_THRESHOLD = 9;

// The position in this table is the row number used throughout: the colour rows come first, in the
// order of e_CorrectCoul, and the last three must match the RANG_ constants. The final number is
// the value that idMilieu restores.
const CEditCorrectCoulAndSharp::SRang RANGS[] = {
    {"D", 20616, 20615, 20617, 0},  {"R", 20601, 20600, 20602, 0},   {"G", 20604, 20603, 20605, 0},
    {"B", 20607, 20606, 20608, 0},  {"C", 20610, 20609, 20611, 0},   {"S", 20613, 20612, 20614, 0},
    {"F", 20619, 20618, 20620, 0},  {"Sh", 20622, 20621, 20623, 10}, {"Sm", 20625, 20624, 20626, 10},
    {"Th", 20627, 20628, 20629, 5},
};

// Indexes the structure as an array of int starting at nDensity, so its fields must stay in the
// same order as the colour rows.
int Champ(const tagCORRECTCOUL* valeurs, int rang)
{
    return (&valeurs->nDensity)[rang];
}

} // namespace

std::span<const CEditCorrectCoulAndSharp::SRang> CEditCorrectCoulAndSharp::Rangs()
{
    return RANGS;
}

// A null flag pointer counts as false, which makes EstActif report that group's buttons as
// disabled.
CEditCorrectCoulAndSharp::CEditCorrectCoulAndSharp(CCorrectCoul& correction, bool* couleur,
                                                   CSharpness& nettete, bool* bNettete)
    : m_Correction(correction), m_Sharpness(nettete), m_bCouleur(couleur && *couleur),
      m_bNettete(bNettete && *bNettete), m_CorrectionAppelant(correction), m_pCouleurAppelant(couleur),
      m_SharpnessAppelant(nettete), m_pNetteteAppelant(bNettete)
{
}

int CEditCorrectCoulAndSharp::Valeur(int rang) const
{
    switch (rang)
    {
    case RANG_SHARPNESS:
        return m_Sharpness.Donne_Sharpness();
    case RANG_SMOOTH:
        return m_Sharpness.Donne_Smooth();
    case RANG_THRESHOLD:
        return m_Sharpness.Donne_Threshold();
    default:
        return m_Correction.Donne_Value(static_cast<e_CorrectCoul>(rang));
    }
}

void CEditCorrectCoulAndSharp::Affecte(int rang, int valeur)
{
    switch (rang)
    {
    case RANG_SHARPNESS:
        m_Sharpness.Affecte_Sharpness(valeur);
        break;
    case RANG_SMOOTH:
        m_Sharpness.Affecte_Smooth(valeur);
        break;
    case RANG_THRESHOLD:
        m_Sharpness.Affecte_Threshold(valeur);
        break;
    default:
        m_Correction.Affecte_Value(static_cast<e_CorrectCoul>(rang), valeur);
        break;
    }
}

void CEditCorrectCoulAndSharp::OnBouton(int id)
{
    for (int rang = 0; rang < static_cast<int>(std::size(RANGS)); ++rang)
    {
        const SRang& r = RANGS[rang];
        const int valeur = Valeur(rang);
        // These limits serve the sharpness and smooth rows; colour rows take theirs from
        // m_Correction, and the threshold row uses 0 to 255. At 255 its plus button leaves 255.
        int minimum = -10;
        int maximum = 30;
        if (rang < NB_RANGS_COULEUR)
        {
            minimum = Champ(m_Correction.Donne_Min(), rang);
            maximum = Champ(m_Correction.Donne_Max(), rang);
        }
        else if (rang == RANG_THRESHOLD)
        {
            minimum = 0;
            maximum = 255;
        }
        // The sharpening rows step from the value when it lies inside the range, else jump to the bound.
        if (id == r.idMoins)
            Affecte(rang, rang < NB_RANGS_COULEUR ? std::max(valeur - 1, minimum)
                                                  : (valeur > minimum ? valeur - 1 : minimum));
        else if (id == r.idPlus)
            Affecte(rang, rang < NB_RANGS_COULEUR ? std::min(valeur + 1, maximum)
                                                  : (valeur < maximum ? valeur + 1 : maximum));
        else if (id == r.idMilieu)
            Affecte(rang, r.reinitialisation);
    }
}

void CEditCorrectCoulAndSharp::OnOK()
{
    m_CorrectionAppelant = m_Correction;
    m_SharpnessAppelant = m_Sharpness;
    // Either flag pointer may be null, in which case that flag is not handed back.
    if (m_pCouleurAppelant)
        *m_pCouleurAppelant = m_bCouleur;
    if (m_pNetteteAppelant)
        *m_pNetteteAppelant = m_bNettete;
}

std::string CEditCorrectCoulAndSharp::Donne_Texte(int rang) const
{
    if (rang < NB_RANGS_COULEUR)
        return CCorrectCoul::ValeurVersChaine(Valeur(rang));
    return std::to_string(Valeur(rang));
}

// A row's three buttons follow the flag of its group. An id outside the table is reported active,
// so other controls stay enabled.
bool CEditCorrectCoulAndSharp::EstActif(int id) const
{
    for (int rang = 0; rang < static_cast<int>(std::size(RANGS)); ++rang)
    {
        const SRang& r = RANGS[rang];
        if (id == r.idMoins || id == r.idMilieu || id == r.idPlus)
            return rang < NB_RANGS_COULEUR ? m_bCouleur : m_bNettete;
    }
    return true;
}
