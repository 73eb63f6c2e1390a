/*
 * Helps to adjust sharpness by drawing the lines the acquisition thread delivers and scoring them.
 * Each drawing realigns the three colours in the buffer, converts the chosen one to 8 bits through
 * a table, then cuts the picture into three vertical parts and gives each a profile and a score.
 * The window's side owns the picture and the scores; the raw buffer belongs to the thread and is
 * only borrowed between DonneDonnees and LibereDonnees.
 */
#include "pages/ReglageNetteteDial.h"

#include "pages/MotPixel.h"

#include "platform/message_box.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// Bytes of a 24-bit pixel: blue, green, red.
constexpr std::array<int, 3> OCTET = {2, 1, 0};

} // namespace

CReglageNetteteDial::CReglageNetteteDial(CScannerTq4400* scanner)
    : m_Affichage(LARGEUR, HAUTEUR, 24), m_Thread(scanner)
{
    m_Affichage.Fill24Bits(0);
    for (SPartie& partie : m_Parties)
    {
        partie.profil = std::make_unique<CDib>(LARGEUR / 3, HAUTEUR_PROFIL, 24);
        partie.profil->Fill24Bits(FOND);
        partie.texte = "0.00";
    }
}

CReglageNetteteDial::~CReglageNetteteDial()
{
    if (m_Minuterie)
        m_Minuterie(false);
}

void CReglageNetteteDial::Affecte_TaillePM(std::uint32_t nbLignes, std::uint32_t tailleLigne)
{
    m_NbLignes = nbLignes;
    m_TailleLigne = tailleLigne;
}

void CReglageNetteteDial::Affecte_Decalages(std::uint32_t debut, std::uint32_t rouge, std::uint32_t vert,
                                            std::uint32_t bleu)
{
    m_Debut = debut;
    m_Decalages = {rouge, vert, bleu};
}

// The settings go to the thread before Demarre, so that its first pass already works with them.
void CReglageNetteteDial::OnLancer(HWND fenetre)
{
    m_LutPrete = false;
    m_Thread.Affecte_Fenetre(fenetre, WM_ERREUR_THREAD);
    m_Thread.Affecte_ReglagesADC(m_Gains);
    m_Thread.Affecte_TimingsCCD(m_Timings);
    m_Thread.Affecte_TaillePM(m_NbLignes, m_TailleLigne);
    m_Thread.Demarre();
    if (m_Minuterie)
        m_Minuterie(true);
}

void CReglageNetteteDial::OnStopper()
{
    if (m_Minuterie)
        m_Minuterie(false);
    m_Thread.Suspend();
}

// Stops first, so the timer is off while the message is shown. The thread stored the text before
// it posted the message that leads here.
void CReglageNetteteDial::OnErreurThread()
{
    OnStopper();
    platform::message_box(m_Thread.Donne_Erreur().c_str(), "", MB_OK);
}

// Scores measured with other gains cannot be compared, so the best ones start again. The tables
// are rebuilt at the next drawing, not here.
void CReglageNetteteDial::OnPositions(int rouge, int vert, int bleu)
{
    m_Positions = {rouge, vert, bleu};
    for (SPartie& partie : m_Parties)
        partie.meilleure = 0;
    m_LutPrete = false;
}

// The clamp protects the later indexing of m_Luts and OCTET. The tables stay valid, since those of
// all three colours are built together.
void CReglageNetteteDial::OnCouleur(int couleur)
{
    m_Couleur = std::clamp(couleur, 0, 2);
    for (SPartie& partie : m_Parties)
        partie.meilleure = 0;
}

// Position 32 is a gain of one. Blue has 12 bits and loses 4, the others have 10 and lose 2, so
// full scale lands on 255. In red, 1023 at position 16 gives 511, then 127; 512 at position 64
// gives 256, which is cut to 255.
std::vector<int> CReglageNetteteDial::Lut(int couleur, int position)
{
    const bool bleu = couleur == BLEU;
    std::vector<int> lut(bleu ? 4096 : 1024);
    for (std::size_t i = 0; i < lut.size(); ++i)
        lut[i] = std::min(255, ((static_cast<int>(i) * position) >> 5) >> (bleu ? 4 : 2));
    return lut;
}

// Builds each word from three places of the buffer. The start counts in words and the colour
// offsets in lines: with lines of 4 words, start 2 and offsets 0, 1, 2, word 0 takes red from word
// 2, green from word 6 and blue from word 10. The result is the number of whole lines after the
// nearest source, so 20 words give (20 - 2) / 4 = 4.
std::uint32_t CReglageNetteteDial::Realigne(std::uint32_t* mots, std::size_t nbMots, std::uint32_t debut,
                                            const std::array<std::uint32_t, 3>& decalages,
                                            std::uint32_t tailleLigne)
{
    if (tailleLigne == 0)
        return 0;
    std::array<std::size_t, 3> sources{};
    for (std::size_t c = 0; c < 3; ++c)
        sources[c] = std::size_t(debut) + std::size_t(decalages[c]) * tailleLigne;
    // In the order of the offsets, red, green, blue: 10, 10 and 12 bits, which together cover the
    // word.
    constexpr std::array<std::uint32_t, 3> MASQUES = {0xFFC00000u, 0x003FF000u, 0x00000FFFu};
    // Sources lie ahead of k, so the words are read before they are changed.
    for (std::size_t k = 0; k < nbMots; ++k)
    {
        bool dedans = false;
        std::uint32_t mot = mots[k];
        // A colour whose source lies past the end keeps the bits it had; the loop ends once none
        // of the three has a source left.
        for (std::size_t c = 0; c < 3; ++c)
            if (sources[c] + k < nbMots)
            {
                dedans = true;
                mot = (mot & ~MASQUES[c]) | (mots[sources[c] + k] & MASQUES[c]);
            }
        if (!dedans)
            break;
        mots[k] = mot;
    }
    const std::size_t decale = *std::min_element(sources.begin(), sources.end());
    return decale >= nbMots ? 0 : static_cast<std::uint32_t>((nbMots - decale) / tailleLigne);
}

bool CReglageNetteteDial::Dessine()
{
    std::vector<std::uint8_t>* tampon = m_Thread.DonneDonnees();
    if (!tampon)
        return false;
    Affiche(*tampon);
    // Mesure works on the picture, not on the buffer, so the thread can have the buffer back
    // before the scores are computed.
    m_Thread.LibereDonnees();
    Mesure();
    return true;
}

void CReglageNetteteDial::DessineTampon(std::vector<std::uint8_t>& tampon)
{
    Affiche(tampon);
    Mesure();
}

void CReglageNetteteDial::Mesure()
{
    for (int k = 0; k < 3; ++k)
        AfficheNettete(k, MesureNettete(k, *m_Parties[std::size_t(k)].profil));
}

void CReglageNetteteDial::Affiche(std::vector<std::uint8_t>& tampon)
{
    // The buffer's words, realigned in place: only the lines of the acquisition, only within the buffer.
    auto* mots = reinterpret_cast<std::uint32_t*>(tampon.data());
    // The sizes set here can be newer than the buffer, which the thread resizes in its own time;
    // the smaller of the two counts.
    const std::size_t nbMots =
        std::min<std::size_t>(std::size_t(m_NbLignes) * m_TailleLigne, tampon.size() / 4);
    const std::uint32_t lignes = Realigne(mots, nbMots, m_Debut, m_Decalages, m_TailleLigne);
    if (!m_LutPrete)
    {
        for (int c = 0; c < 3; ++c)
            m_Luts[std::size_t(c)] = Lut(c, m_Positions[std::size_t(c)]);
        m_LutPrete = true;
    }
    // Clears the previous picture: rows without data stay black, and so do the bytes of the two
    // colours not shown.
    m_Affichage.Fill24Bits(0);
    const auto& lut = m_Luts[std::size_t(m_Couleur)];
    const int largeur = static_cast<int>(std::min<std::uint32_t>(LARGEUR, m_TailleLigne));
    for (int r = 0; r < HAUTEUR && static_cast<std::uint32_t>(r) < lignes; ++r)
    {
        unsigned char* ligne = m_Affichage.PixelPtrTopLeft(0, r);
        for (int j = 0; j < largeur; ++j)
        {
            const SMotPixel p = SMotPixel::Decompose(mots[std::size_t(r) * m_TailleLigne + std::size_t(j)]);
            ligne[3 * j + OCTET[std::size_t(m_Couleur)]] =
                static_cast<unsigned char>(lut[p.Champ(m_Couleur)]);
        }
    }
}

// The score is the sum of the steps between neighbouring columns, so sharp edges raise it and a
// flat profile gives 0. The values 10, 200, 10 add 190 + 190 = 380. The profile is either the
// middle line or the mean of each column over the full height.
double CReglageNetteteDial::MesureNettete(int partie, CDib& graphe) const
{
    const int largeur = LARGEUR / 3;
    const int x0 = partie * largeur;
    const int octet = OCTET[std::size_t(m_Couleur)];
    std::vector<int> profil(std::size_t(largeur), 0);
    for (int c = 0; c < largeur; ++c)
    {
        if (!m_Moyenne)
        {
            profil[std::size_t(c)] = m_Affichage.PixelPtrTopLeft(x0 + c, HAUTEUR / 2)[octet];
            continue;
        }
        double somme = 0;
        for (int y = 0; y < HAUTEUR; ++y)
            somme += m_Affichage.PixelPtrTopLeft(x0 + c, y)[octet];
        profil[std::size_t(c)] = static_cast<int>(somme / HAUTEUR);
    }
    double nettete = 0;
    // Leaves out a fifth on each side: in a part 100 wide, columns 20 to 79 count. The test for 0
    // matters for parts narrower than 5, where the range starts at the first column.
    for (int c = largeur / 5; c < 4 * largeur / 5; ++c)
        nettete += std::abs(profil[std::size_t(c == 0 ? 0 : c - 1)] - profil[std::size_t(c)]);
    graphe.Fill24Bits(FOND);
    for (int c = 0; c < std::min(largeur, static_cast<int>(graphe.Width())); ++c)
        for (int y = 0; y < std::min(profil[std::size_t(c)], static_cast<int>(graphe.Height())); ++y)
        {
            unsigned char* p = graphe.PixelPtr(c, y);
            p[0] = p[1] = p[2] = 0;
            p[octet] = 192;
        }
    return nettete;
}

void CReglageNetteteDial::AfficheNettete(int partie, double nettete)
{
    SPartie& p = m_Parties[std::size_t(partie)];
    char texte[32];
    std::snprintf(texte, sizeof texte, "%.2f", nettete);
    p.texte = texte;
    p.nettete = nettete;
    if (nettete > p.meilleure)
        p.meilleure = nettete;
}
