#include "carriers/DonneesMagnetiqueAPS.h"

#include "runtime/Tracer.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace
{

constexpr const char* ORIGINE = "magnetique";
constexpr std::uint8_t DEBUT_TRAME[2] = {0x02, 0x83};
constexpr std::uint8_t FIN_TRAME[2] = {0x04, 0x85};
constexpr int LONGUEUR_TRAME_MAX = 64;
constexpr int ECHANTILLONS_APRES_FIN = 5;
constexpr int BITS_PISTE = 7;

using Flot = std::array<std::uint8_t, CDonneesMagnetiqueAPS::NB_OCTETS_BRUTS>;
using Trame = std::vector<std::uint8_t>;

// Moves the whole stream one bit to the left and returns the bit that left it.
int DecaleGauche(Flot& flot)
{
    const int sortant = flot[0] >> 7;
    for (std::size_t i = 0; i + 1 < flot.size(); ++i)
        flot[i] = std::uint8_t((flot[i] << 1) | (flot[i + 1] >> 7));
    flot.back() = std::uint8_t(flot.back() << 1);
    return sortant;
}

void DecaleOctets(Flot& flot, std::size_t octets)
{
    std::memmove(flot.data(), flot.data() + octets, flot.size() - octets);
    std::fill(flot.end() - long(octets), flot.end(), std::uint8_t(0));
}

bool Commence(const Flot& flot, const std::uint8_t (&motif)[2])
{
    return flot[0] == motif[0] && flot[1] == motif[1];
}

bool ChercheDebutTrame(Flot& flot, int& reste)
{
    int decalages = 0;
    while (!Commence(flot, DEBUT_TRAME))
    {
        DecaleGauche(flot);
        if (++decalages % 8 == 0 && --reste < 1)
            return false;
    }
    DecaleOctets(flot, 2);
    reste -= 2;
    return true;
}

bool ExtraitTrame(Flot& flot, int& reste, Trame& trame)
{
    trame.clear();
    std::uint8_t octet = 0;
    int bits = 0;
    for (;;)
    {
        if (reste <= 0)
            return false;
        if (Commence(flot, DEBUT_TRAME))
            return false;
        if (Commence(flot, FIN_TRAME))
            return bits % 8 == 0;
        octet = std::uint8_t((octet << 1) | DecaleGauche(flot));
        if (++bits % 8 == 0)
        {
            trame.push_back(octet);
            octet = 0;
            --reste;
            if (trame.size() >= CDonneesMagnetiqueAPS::NB_OCTETS_BRUTS)
                return false;
        }
    }
}

std::string TexteTrame(int index, const Trame& trame)
{
    std::string texte = "Trame[" + std::to_string(index) + "]=";
    char octet[8];
    for (std::uint8_t b : trame)
    {
        std::snprintf(octet, sizeof(octet), "%02x ", b);
        texte += octet;
    }
    return texte;
}

// Index of the first byte failing the parity test, -1 when all pass.
int PremiereErreurParite(const Trame& trame)
{
    for (std::size_t i = 0; i < trame.size(); ++i)
        if (!CDonneesMagnetiqueAPS::PariteImpaire(trame[i]))
            return int(i);
    return -1;
}

// Drops the longer copies, one per pass; false when the pass dropped none.
bool SupprimeTrameLongue(std::vector<Trame>& trames)
{
    int supprimee = -1;
    if (trames.size() == 2)
    {
        if (trames[1].size() > trames[0].size())
            supprimee = 1;
        else if (trames[1].size() < trames[0].size())
            supprimee = 0;
    }
    else if (trames.size() == 3)
    {
        const std::size_t l0 = trames[0].size(), l1 = trames[1].size(), l2 = trames[2].size();
        if (l2 > l1)
            supprimee = 2;
        else if (l2 < l1)
            supprimee = 1;
        else if (l1 > l0)
            supprimee = 1;
        else if (l1 < l0)
            supprimee = 0;
    }
    if (supprimee < 0)
        return false;
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "Suppression trame %d", supprimee);
    trames.erase(trames.begin() + supprimee);
    return true;
}

} // namespace

bool CDonneesMagnetiqueAPS::PariteImpaire(std::uint8_t octet)
{
    return std::popcount(octet) % 2 == 1;
}

void CDonneesMagnetiqueAPS::Raz()
{
    m_Brut.fill(0);
    m_Resultat.fill(0);
    m_nNbTrames = 0;
    for (auto& texte : m_TexteTrames)
        texte.clear();
    m_bPariteOk.fill(false);
    m_bCrcOk.fill(false);
}

const std::string& CDonneesMagnetiqueAPS::Donne_TexteTrame(int i) const
{
    static const std::string vide;
    return (i >= 0 && i < NB_TRAMES_MAX) ? m_TexteTrames[std::size_t(i)] : vide;
}

bool CDonneesMagnetiqueAPS::Donne_bPariteOk(int i) const
{
    return i >= 0 && i < NB_TRAMES_MAX && m_bPariteOk[std::size_t(i)];
}

bool CDonneesMagnetiqueAPS::Donne_bCrcOk(int i) const
{
    return i >= 0 && i < NB_TRAMES_MAX && m_bCrcOk[std::size_t(i)];
}

void CDonneesMagnetiqueAPS::CopieDonnees(std::uint8_t* destination) const
{
    if (destination)
        std::memcpy(destination, m_Resultat.data(), m_Resultat.size());
}

bool CDonneesMagnetiqueAPS::AnalyseTrames()
{
    // The 7 track bits of every head byte, most significant first.
    Flot flot{};
    int bit = 0;
    for (std::uint8_t brut : m_Brut)
        for (int b = BITS_PISTE - 1; b >= 0; --b, ++bit)
            if ((brut >> b) & 1)
                flot[std::size_t(bit / 8)] |= std::uint8_t(0x80 >> (bit % 8));
    int reste = NB_OCTETS_BRUTS;

    std::vector<Trame> trames;
    Trame trame;
    while (reste > 0 && int(trames.size()) < NB_TRAMES_MAX)
    {
        if (!ChercheDebutTrame(flot, reste))
            break;
        if (ExtraitTrame(flot, reste, trame) && trame.size() <= std::size_t(LONGUEUR_TRAME_MAX))
            trames.push_back(trame);
    }
    m_nNbTrames = int(trames.size());
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "Nb trames initial= %d", m_nNbTrames);
    for (std::size_t i = 0; i < trames.size(); ++i)
    {
        const std::string texte = TexteTrame(int(i), trames[i]);
        TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "%s", texte.c_str());
        m_TexteTrames[i] = texte;
    }

    // Every copy is checked, not only those up to the first perfect one: the record's flags are
    // each track's status for the service program, which counts the good tracks of a frame.
    m_Resultat.fill(0);
    int parfaite = -1;
    for (std::size_t i = 0; i < trames.size(); ++i)
    {
        const bool pariteOk = PremiereErreurParite(trames[i]) < 0;
        m_bPariteOk[i] = pariteOk;
        if (!pariteOk)
            continue;
        std::uint8_t ou = 0;
        for (std::size_t k = 1; k < trames[i].size(); ++k)
            ou ^= trames[i][k];
        m_bCrcOk[i] = (ou & 0x7F) == 0;
        if (m_bCrcOk[i] && parfaite < 0)
            parfaite = int(i);
    }
    if (parfaite >= 0)
    {
        TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "La trame %d est parfaite :-)", parfaite);
        const Trame& retenue = trames[std::size_t(parfaite)];
        std::copy(retenue.begin(), retenue.end(), m_Resultat.begin());
        return true;
    }

    while (trames.size() > 1 && SupprimeTrameLongue(trames))
    {
    }
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "Nb trames apres analyse longueur = %d",
               int(trames.size()));
    for (std::size_t i = 0; i < trames.size(); ++i)
        TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "%s", TexteTrame(int(i), trames[i]).c_str());

    if (trames.size() == 1)
        RetientTrameUnique(trames[0]);
    else if (trames.size() == 2)
        ChoisitOctetsDeuxTrames(trames[0], trames[1]);
    else if (trames.size() == 3)
        VoteTroisTrames(trames);
    return !trames.empty();
}

void CDonneesMagnetiqueAPS::RetientTrameUnique(const std::vector<std::uint8_t>& trame)
{
    const int erreur = PremiereErreurParite(trame);
    if (erreur >= 0)
    {
        TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__,
                   "Erreur de parité sur la trame unique donnee %d => pas de donnees magnetiques", erreur);
        return;
    }
    std::copy(trame.begin(), trame.end(), m_Resultat.begin());
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "Trame 0 recopiée");
}

void CDonneesMagnetiqueAPS::ChoisitOctetsDeuxTrames(const std::vector<std::uint8_t>& trame0,
                                                    const std::vector<std::uint8_t>& trame1)
{
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "2 trames de longueur égale");
    const std::size_t longueur = std::min(trame0.size(), trame1.size());
    for (std::size_t k = 0; k < longueur; ++k)
    {
        if (PariteImpaire(trame0[k]))
        {
            m_Resultat[k] = trame0[k];
            TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "Octet %d trouvé sur la trame 0", int(k));
        }
        else if (PariteImpaire(trame1[k]))
        {
            m_Resultat[k] = trame1[k];
            TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "Octet %d trouvé sur la trame 1", int(k));
        }
        else
        {
            TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__,
                       "Erreur de parité sur l'octet %d des deux trames => pas de donnees magnetiques",
                       int(k));
            m_Resultat.fill(0);
            return;
        }
    }
}

void CDonneesMagnetiqueAPS::VoteTroisTrames(const std::vector<std::vector<std::uint8_t>>& trames)
{
    const std::size_t longueur = std::min({trames[0].size(), trames[1].size(), trames[2].size()});
    for (std::size_t k = 0; k < longueur; ++k)
    {
        bool unValide = false;
        std::uint8_t vote = 0;
        for (int b = 0; b < 8; ++b)
        {
            int uns = 0, zeros = 0;
            for (const auto& trame : trames)
            {
                if (!PariteImpaire(trame[k]))
                    continue;
                unValide = true;
                ((trame[k] >> b) & 1) ? ++uns : ++zeros;
            }
            if (uns > zeros)
                vote = std::uint8_t(vote | (1 << b));
        }
        if (!unValide)
        {
            TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__,
                       "Les 3 octets %d ont une erreur de parité => pas de donnees magnetiques", int(k));
            m_Resultat.fill(0);
            return;
        }
        m_Resultat[k] = vote;
    }
}

CTableauDonneesMagnetiqueAPS::CTableauDonneesMagnetiqueAPS() = default;

std::uint8_t CTableauDonneesMagnetiqueAPS::OctetTete(const std::uint8_t* echantillons, int i)
{
    return echantillons[std::size_t(i) * TAILLE_ECHANTILLON + 1];
}

std::int32_t CTableauDonneesMagnetiqueAPS::PositionMoteur(const std::uint8_t* echantillons, int i)
{
    const std::uint8_t* p = echantillons + std::size_t(i) * TAILLE_ECHANTILLON + 4;
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

CDonneesMagnetiqueAPS* CTableauDonneesMagnetiqueAPS::ExtraitPhoto(int index, const std::uint8_t* echantillons,
                                                                  int nbEchantillons, std::int32_t debut,
                                                                  std::int32_t fin)
{
    // The table holds the frames of the largest cartridge and its leader: no more.
    if (index < 0 || index >= NB_PHOTOS_MAX)
    {
        TraceWarning(GetTracer(), ORIGINE, __FILE__, __LINE__,
                     "Index=%d : hors du tableau des donnees magnetiques (%d photos)", index, NB_PHOTOS_MAX);
        return nullptr;
    }
    if (!echantillons || nbEchantillons <= 0)
    {
        TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "Index=%d : Pas de donnees magnetiques\n",
                   index);
        return nullptr;
    }
    CDonneesMagnetiqueAPS& photo = m_Photos[std::size_t(index)];
    photo.Raz();
    auto& brut = photo.Donne_Brut();
    brut[0] = OctetTete(echantillons, 0);

    int c = 1;
    while (c < nbEchantillons && PositionMoteur(echantillons, c) < debut)
        ++c;
    if (c >= nbEchantillons)
    {
        TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "Index=%d : Pas de donnees magnetiques\n",
                   index);
        return nullptr;
    }
    c = std::max(c - 1, 1);
    int e = c;
    while (e < nbEchantillons && PositionMoteur(echantillons, e) <= fin)
        ++e;
    e = std::min(e + ECHANTILLONS_APRES_FIN, nbEchantillons);

    std::size_t suivant = 1;
    for (int i = c; i < e; ++i)
    {
        if (suivant >= brut.size())
        {
            TraceWarning(GetTracer(), ORIGINE, __FILE__, __LINE__,
                         "TabDonnePhotoIndex (%d) > NbEntreesTabDonneePhoto (%d)", int(suivant),
                         CDonneesMagnetiqueAPS::NB_OCTETS_BRUTS);
            TraceWarning(GetTracer(), ORIGINE, __FILE__, __LINE__,
                         "Arret du parcours du tableau des données brutes");
            e = i - 1;
            break;
        }
        brut[suivant++] = OctetTete(echantillons, i);
    }
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__,
               "Index\t%d\tTopDebut\t%d\tTopFin\t%d\tiDebut\t%d\tiFin\t%d", index, debut, fin, c, e);
    m_nNbPhotos = std::max(m_nNbPhotos, index + 1);
    return &photo;
}
