#include "carriers/DecoupeurCadrageAPS.h"

#include "runtime/Tracer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace
{

constexpr const char* ORIGINE = "ScanApsOpt";
constexpr const char* NOMS_PLANS[3] = {"rouge", "vert", "bleu"};
constexpr const char* NOMS_PLANS_INFO[3] = {"ROUGE", "VERT", "BLEU"};
constexpr double ECART_TYPE_NON_FIABLE = 10000.0;
constexpr double ECART_TYPE_PROFIL_PLAT = 1000.0;
constexpr int NIVEAU_MONTEE = 100;
constexpr int NIVEAU_DESCENTE = 50;
constexpr int RUN_LONG = 7;
constexpr int RUN_TRES_LONG = 33;
constexpr int RUN_COURT = 3;
constexpr int FIN_RUN_COURT = 7;
constexpr int MILIEU_PROFIL = 25;

int ValeurPlan(std::uint32_t mot, int plan)
{
    switch (plan)
    {
    case CDecoupeurCadrageAPS::PLAN_ROUGE:
        return CDecoupeurCadrageAPS::Rouge(mot);
    case CDecoupeurCadrageAPS::PLAN_VERT:
        return CDecoupeurCadrageAPS::Vert(mot);
    default:
        return CDecoupeurCadrageAPS::Bleu(mot);
    }
}

bool ImageUtilisable(const SDescripteurImage* image)
{
    return image && image->pPixels && image->nLargeur > 0 && image->dwHauteur > 0;
}

} // namespace

CDecoupeurCadrageAPS::CDecoupeurCadrageAPS(int centreBandeFixe, bool bFlag)
    : m_nCentreBandeFixe(centreBandeFixe), m_bFlag(bFlag)
{
}

CDecoupeurCadrageAPS::~CDecoupeurCadrageAPS() = default;

void CDecoupeurCadrageAPS::Initialise(const std::vector<SDescripteurImage>& frames,
                                      const SDescripteurImage* aAnalyser, const SDescripteurImage* second)
{
    m_Frames = frames;
    m_pImage = aAnalyser;
    m_pSecondeImage = second;
    m_nDecalage = m_Frames.empty() ? 0 : -m_Frames.front().nDebut;
    CalculeBornes();
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "nbphotos = %d, buffers = [%d x %d], decal = %d\n",
               int(m_Frames.size()), ImageUtilisable(m_pImage) ? m_pImage->nLargeur : 0,
               ImageUtilisable(m_pImage) ? m_pImage->dwHauteur : 0, m_nDecalage);
    CalculeProfils();
    m_Resultat.assign(m_Frames.size(), -1);
}

void CDecoupeurCadrageAPS::CalculeBornes()
{
    m_nColonneDebut = 0;
    m_nColonneFin = 0;
    if (!ImageUtilisable(m_pImage))
        return;
    const int largeur = m_pImage->nLargeur;
    if (m_nCentreBandeFixe > 0)
    {
        m_nColonneDebut = std::min(std::max(0, m_nCentreBandeFixe - DEMI_BANDE_FIXE), largeur);
        m_nColonneFin =
            std::max(std::min(largeur - 1, m_nCentreBandeFixe + DEMI_BANDE_FIXE), m_nColonneDebut);
        TraceDebug(GetTracer(), "", __FILE__, __LINE__, "Bornes [FIXES] pour cadrage APS : %d à %d",
                   m_nColonneDebut, m_nColonneFin);
        return;
    }

    std::vector<double> colonnes(std::size_t(largeur), 0.0);
    for (int y = 0; y < m_pImage->dwHauteur; ++y)
    {
        const std::uint32_t* ligne = m_pImage->pPixels + std::size_t(y) * std::size_t(largeur);
        for (int x = 0; x < largeur; ++x)
            colonnes[std::size_t(x)] += Rouge(ligne[x]);
    }
    for (double& colonne : colonnes)
        colonne /= 1000.0;
    // A band narrower than the search window starts at the first column.
    int meilleurDebut = 0;
    long meilleureSomme = std::numeric_limits<long>::max();
    for (int k = 0; k < std::min(DEBUTS_RECHERCHE, largeur - LARGEUR_RECHERCHE); ++k)
    {
        long somme = 0;
        for (int c = k; c < k + LARGEUR_RECHERCHE; ++c)
            somme += static_cast<long>(colonnes[std::size_t(c)]);
        if (somme < meilleureSomme)
        {
            meilleureSomme = somme;
            meilleurDebut = k;
        }
    }
    m_nColonneDebut = std::min(meilleurDebut + 4, largeur);
    m_nColonneFin = std::min(meilleurDebut + 20, largeur);
    TraceDebug(GetTracer(), "", __FILE__, __LINE__, "Bornes [CALCULEES] pour cadrage APS : %d à %d",
               m_nColonneDebut, m_nColonneFin);
}

void CDecoupeurCadrageAPS::CalculeProfils()
{
    for (auto& profils : m_Profils)
        profils.assign(m_Frames.size(), {});
    if (!ImageUtilisable(m_pImage))
        return;
    const int largeur = m_pImage->nLargeur;
    const int hauteur = m_pImage->dwHauteur;
    for (std::size_t i = 0; i < m_Frames.size(); ++i)
    {
        const long r0 = long(m_Frames[i].nDebut) + m_nDecalage;
        for (int j = 0; j < NB_PROFIL; ++j)
        {
            std::array<long, 3> sommes{};
            for (int k = 0; k < LIGNES_PAR_VALEUR; ++k)
            {
                // Rows past either end of the image add nothing.
                const long r = r0 + long(LIGNES_PAR_VALEUR) * j + k;
                if (r < 0 || r >= hauteur)
                    continue;
                const std::uint32_t* ligne = m_pImage->pPixels + std::size_t(r) * std::size_t(largeur);
                for (int c = m_nColonneDebut; c < m_nColonneFin; ++c)
                    for (int plan = 0; plan < 3; ++plan)
                        sommes[std::size_t(plan)] += ValeurPlan(ligne[c], plan);
            }
            for (int plan = 0; plan < 3; ++plan)
                m_Profils[std::size_t(plan)][i][std::size_t(j)] =
                    static_cast<int>(sommes[std::size_t(plan)] / 3);
        }
    }
}

void CDecoupeurCadrageAPS::Statistiques(const std::array<int, NB_PROFIL>& profil,
                                        std::array<int, NB_PROFIL>& pas, double& moyenne, double& ecartType)
{
    pas[0] = 0;
    for (int j = 1; j < NB_PROFIL; ++j)
        pas[std::size_t(j)] = profil[std::size_t(j)] - profil[std::size_t(j - 1)];
    double somme = 0.0;
    for (int d : pas)
        somme += d;
    moyenne = somme / NB_PROFIL;
    double carres = 0.0;
    for (int d : pas)
        carres += (d - moyenne) * (d - moyenne);
    ecartType = std::sqrt(carres / NB_PROFIL);
}

void CDecoupeurCadrageAPS::ChoisitPlan()
{
    const double nbFrames = double(m_Frames.size());
    double meilleurEcartType = 0.0;
    int meilleurPlan = -1;
    std::array<double, 3> minima{};
    std::array<double, 3> maxima{};
    for (int plan = 0; plan < 3; ++plan)
    {
        double sommeM = 0.0, sommeS = 0.0;
        double minS = std::numeric_limits<double>::max();
        double maxS = -1.0;
        for (const auto& profil : m_Profils[std::size_t(plan)])
        {
            std::array<int, NB_PROFIL> pas{};
            double m = 0.0, s = 0.0;
            Statistiques(profil, pas, m, s);
            sommeM += m;
            sommeS += s;
            minS = std::min(minS, s);
            maxS = std::max(maxS, s);
        }
        minima[std::size_t(plan)] = minS;
        maxima[std::size_t(plan)] = maxS;
        TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "somme M = %.4f, ET = %.4f", sommeM, sommeS);
        TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "min_et = %.4f, max_et = %.4f", minS, maxS);
        const double moyenneM = nbFrames > 0 ? sommeM / nbFrames : 0.0;
        const double moyenneS = nbFrames > 0 ? sommeS / nbFrames : 0.0;
        TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "meilleur moyenne %s = %.2f, ecarttype = %.2f",
                   NOMS_PLANS[plan], moyenneM, moyenneS);
        if (moyenneS > meilleurEcartType)
        {
            meilleurEcartType = moyenneS;
            meilleurPlan = plan;
        }
    }
    if (meilleurPlan < 0)
    {
        TraceWarning(GetTracer(), ORIGINE, __FILE__, __LINE__,
                     "impossible de déterminer quelle couleur prendre ?");
        m_Plan = PLAN_VERT;
    }
    else
    {
        m_Plan = meilleurPlan;
        TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__,
                  "on utilise le plan %s pour chercher les cadrages APS optiques", NOMS_PLANS_INFO[m_Plan]);
    }
    const double minS = minima[std::size_t(m_Plan)];
    const double maxS = maxima[std::size_t(m_Plan)];
    m_fEcartTypeMiniAdmis = (minS < 0.0 || maxS < m_fEcartTypeMiniUtilisable) ? ECART_TYPE_NON_FIABLE
                                                                              : maxS / m_fDiviseurEcartType;
    TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "On utilise m_fEcartTypeMiniAdmis = %.4f",
              m_fEcartTypeMiniAdmis);
}

int CDecoupeurCadrageAPS::CadrageProfil(const std::array<int, NB_PROFIL>& profil, double ecartTypeMiniAdmis)
{
    std::array<int, NB_PROFIL> pas{};
    double m = 0.0, s = 0.0;
    Statistiques(profil, pas, m, s);
    if (s < ecartTypeMiniAdmis)
        s = ECART_TYPE_PROFIL_PLAT;
    const double seuil = m + s;

    bool debutHaut = false;
    for (int d : pas)
        if (std::abs(double(d)) > seuil)
        {
            debutHaut = d < -seuil;
            break;
        }

    std::string traces(NB_PROFIL, '_');
    std::array<int, NB_PROFIL> niveaux{};
    for (int j = 0; j < NB_PROFIL; ++j)
    {
        const double d = pas[std::size_t(j)];
        int niveau = 0;
        char trace = 0;
        if (j == 0)
            niveau = debutHaut ? NIVEAU_MONTEE : 0;
        else if (d > seuil)
        {
            niveau = NIVEAU_MONTEE;
            trace = 'M';
        }
        else if (d < -seuil)
        {
            niveau = NIVEAU_DESCENTE;
            trace = 'D';
        }
        else
        {
            const int precedent = niveaux[std::size_t(j - 1)];
            niveau = precedent == NIVEAU_DESCENTE ? 0 : precedent;
        }
        niveaux[std::size_t(j)] = niveau;
        traces[std::size_t(j)] = trace ? trace : (niveau != 0 ? '#' : '_');
    }

    int somme = 0;
    int n = 0;
    for (int j = 0; j < NB_PROFIL; ++j)
    {
        if (niveaux[std::size_t(j)] != 0)
            ++n;
        if (niveaux[std::size_t(j)] != 0 && j != NB_PROFIL - 1)
            continue;
        if (n >= RUN_LONG)
        {
            if (somme == 0 && j > MILIEU_PROFIL)
                ++somme;
            somme += n < RUN_TRES_LONG ? 1 : 2;
        }
        else if (n >= RUN_COURT && j < FIN_RUN_COURT)
            ++somme;
        n = 0;
    }
    const int cadrage = (somme >= 0 && somme <= 2) ? somme : 0;
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "%s | cadrage = %d", traces.c_str(), cadrage);
    return cadrage;
}

void CDecoupeurCadrageAPS::CalculeCadrages()
{
    ChoisitPlan();
    const auto& profils = m_Profils[std::size_t(m_Plan)];
    m_Resultat.assign(m_Frames.size(), -1);
    for (std::size_t i = 0; i < profils.size() && i < m_Resultat.size(); ++i)
        m_Resultat[i] = CadrageProfil(profils[i], m_fEcartTypeMiniAdmis);
}

int CDecoupeurCadrageAPS::Donne_Cadrage(int k) const
{
    if (k < 0 || std::size_t(k) >= m_Resultat.size())
        return -1;
    return m_Resultat[std::size_t(k)];
}

const std::array<int, CDecoupeurCadrageAPS::NB_PROFIL>& CDecoupeurCadrageAPS::Donne_Profil(int plan,
                                                                                           int k) const
{
    static const std::array<int, NB_PROFIL> vide{};
    if (plan < 0 || plan > 2 || k < 0 || std::size_t(k) >= m_Profils[std::size_t(plan)].size())
        return vide;
    return m_Profils[std::size_t(plan)][std::size_t(k)];
}
