/*
 * Keeps image buffers under integer handles and takes them through an order, a strip and a set of
 * numbered images. A caller sets the folder, initialises, opens an order and a strip, fills a
 * buffer through its block pointers and appends it; the number that comes back serves to check and
 * render the image. Appending hands the buffer to the engine, which drops it when an order or
 * strip opens, the order closes or the engine ends. A refused call answers 0.
 */
#include "MoteurEyeTech.h"

#include "ControlePartenaire.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace
{

constexpr int DIMENSION_MAX = 20000;
// Lines are longer than the width and the planes are cut into this many blocks,
// so a caller has to walk the layout the engine gives.
constexpr int MARGE_LIGNE = 5;
constexpr int NB_BLOCS = 4;
// Small images have their planes written to the call log in full.
constexpr long JOURNAL_PLANS_MAX = 4096;

} // namespace

MoteurEyeTech& MoteurEyeTech::instance()
{
    static MoteurEyeTech moteur;
    return moteur;
}

unsigned short MoteurEyeTech::Tampon::valeur(int plane, int x, int y) const
{
    const long ligne = static_cast<long>(plane) * hauteur + y;
    const auto& bloc = blocs[static_cast<std::size_t>(ligne / lignesParBloc)];
    return bloc[static_cast<std::size_t>(ligne % lignesParBloc) * longueurLigne + x];
}

// The caller must hold m_Verrou, and the pointer is good only while the buffer stays in the map.
MoteurEyeTech::Tampon* MoteurEyeTech::tampon(int buffer)
{
    const auto it = m_Tampons.find(buffer);
    return it == m_Tampons.end() ? nullptr : it->second.get();
}

// Runs under the caller's lock; locking again here would block, as the mutex is not recursive.
// Buffers that were never appended survive.
void MoteurEyeTech::oublieImages()
{
    for (const auto& [numero, buffer] : m_Images)
        m_Tampons.erase(buffer);
    m_Images.clear();
}

int MoteurEyeTech::initialise()
{
    std::lock_guard verrou(m_Verrou);
    if (m_Dossier.empty())
        return 0;
    // The look-up file in place tells which setting the engine works with.
    std::ifstream lut(m_Dossier + "/EyeTech4Corvane.lut");
    std::string premiereLigne;
    // A missing or empty file does not stop initialisation; the log then shows "none".
    if (!lut || !std::getline(lut, premiereLigne))
        premiereLigne = "none";
    controle::journal("lut " + premiereLigne);
    m_bInitialise = true;
    return 1;
}

// Drops appended and free buffers alike, so block pointers handed out earlier dangle. The folder
// and both counters stay: a restart needs no new folder and old handles are not reused.
int MoteurEyeTech::termine()
{
    std::lock_guard verrou(m_Verrou);
    m_bInitialise = false;
    m_bOrdre = false;
    m_bBande = false;
    m_Images.clear();
    m_Tampons.clear();
    return 1;
}

int MoteurEyeTech::configureDossier(const char* folder)
{
    std::lock_guard verrou(m_Verrou);
    if (!folder || !*folder)
        return 0;
    std::error_code erreur;
    // The error_code overload makes an unreadable path answer false instead of throwing.
    if (!std::filesystem::is_directory(folder, erreur))
        return 0;
    m_Dossier = folder;
    return 1;
}

int MoteurEyeTech::creeTampon(int width, int height, int* lineLength, int* linesPerBlock, int* blockCount)
{
    if (width <= 0 || height <= 0 || width > DIMENSION_MAX || height > DIMENSION_MAX)
        return 0;
    auto nouveau = std::make_unique<Tampon>();
    nouveau->largeur = width;
    nouveau->hauteur = height;
    nouveau->longueurLigne = width + MARGE_LIGNE;
    // Rounded up so the blocks cover all lines: height 10 gives 30 lines, 8 per block, 4 blocks. A
    // height of 1 gives 3 lines, 1 per block and only 3 blocks, hence the recount below.
    nouveau->lignesParBloc = (3 * height + NB_BLOCS - 1) / NB_BLOCS;
    const int nbBlocs = (3 * height + nouveau->lignesParBloc - 1) / nouveau->lignesParBloc;
    nouveau->blocs.resize(static_cast<std::size_t>(nbBlocs));
    for (auto& bloc : nouveau->blocs)
        bloc.assign(static_cast<std::size_t>(nouveau->lignesParBloc) * nouveau->longueurLigne, 0);
    if (lineLength)
        *lineLength = nouveau->longueurLigne;
    if (linesPerBlock)
        *linesPerBlock = nouveau->lignesParBloc;
    if (blockCount)
        *blockCount = nbBlocs;
    // The buffer is built and zeroed before locking, so a large allocation does not hold up other
    // calls.
    std::lock_guard verrou(m_Verrou);
    const int handle = ++m_DernierTampon;
    m_Tampons[handle] = std::move(nouveau);
    return handle;
}

// The array must have room for the block count given at creation. The pointers hold until the
// buffer is dropped.
int MoteurEyeTech::blocs(int buffer, unsigned short** blocks)
{
    std::lock_guard verrou(m_Verrou);
    Tampon* t = tampon(buffer);
    if (!t || !blocks)
        return 0;
    for (std::size_t i = 0; i < t->blocs.size(); ++i)
        blocks[i] = t->blocs[i].data();
    return 1;
}

int MoteurEyeTech::libereTampon(int buffer)
{
    std::lock_guard verrou(m_Verrou);
    Tampon* t = tampon(buffer);
    // An appended buffer is refused, since m_Images still refers to it.
    if (!t || t->numero != 0)
        return 0;
    m_Tampons.erase(buffer);
    return 1;
}

int MoteurEyeTech::ouvreOrdre(int kind)
{
    std::lock_guard verrou(m_Verrou);
    if (!m_bInitialise || (kind != 0 && kind != 1))
        return 0;
    // Opening over an order already open discards its images and starts afresh.
    oublieImages();
    m_bOrdre = true;
    m_bBande = false;
    return 1;
}

int MoteurEyeTech::fermeOrdre()
{
    std::lock_guard verrou(m_Verrou);
    if (!m_bOrdre)
        return 0;
    oublieImages();
    m_bOrdre = false;
    m_bBande = false;
    return 1;
}

int MoteurEyeTech::ouvreBande()
{
    std::lock_guard verrou(m_Verrou);
    if (!m_bOrdre)
        return 0;
    oublieImages();
    m_bBande = true;
    return 1;
}

// The images stay, so they can still be checked and rendered until the next strip or the end of
// the order.
int MoteurEyeTech::fermeBande()
{
    std::lock_guard verrou(m_Verrou);
    if (!m_bBande)
        return 0;
    m_bBande = false;
    return 1;
}

int MoteurEyeTech::ajouteImage(int buffer)
{
    std::lock_guard verrou(m_Verrou);
    Tampon* t = tampon(buffer);
    if (!m_bBande || !t || t->numero != 0)
        return 0;
    // Counting starts at 1, so a non-zero number marks the buffer as appended and blocks a second
    // append.
    t->numero = ++m_DernierNumero;
    m_Images[t->numero] = buffer;
    if (static_cast<long>(t->largeur) * t->hauteur <= JOURNAL_PLANS_MAX)
    {
        std::string ligne = "planes ";
        ligne += std::to_string(t->numero);
        for (int plan = 0; plan < 3; ++plan)
        {
            ligne += " |";
            for (int y = 0; y < t->hauteur; ++y)
            {
                for (int x = 0; x < t->largeur; ++x)
                {
                    ligne += ' ';
                    ligne += std::to_string(t->valeur(plan, x, y));
                }
            }
        }
        controle::journal(ligne);
    }
    return t->numero;
}

int MoteurEyeTech::verifieImage(int number, int* status)
{
    std::lock_guard verrou(m_Verrou);
    const auto image = m_Images.find(number);
    if (image == m_Images.end() || !status)
        return 0;
    const Tampon& t = *m_Tampons.at(image->second);
    // A frame whose planes are each one flat value holds no photo.
    bool uni = true;
    for (int plan = 0; plan < 3 && uni; ++plan)
    {
        const unsigned short premier = t.valeur(plan, 0, 0);
        for (int y = 0; y < t.hauteur && uni; ++y)
            for (int x = 0; x < t.largeur && uni; ++x)
                uni = t.valeur(plan, x, y) == premier;
    }
    // The status is written only for a flat image; otherwise the caller's value is left as it was.
    if (uni)
        *status = 1;
    return 1;
}

int MoteurEyeTech::rendu(int portrait, int buffer, int number, unsigned char* bits)
{
    std::lock_guard verrou(m_Verrou);
    const Tampon* t = tampon(buffer);
    if (!t || !bits || !m_Images.count(number))
        return 0;
    // A square image counts as landscape and needs 0.
    if (portrait != (t->largeur < t->hauteur ? 1 : 0))
        return 0;
    // Rows are padded to four bytes: width 5 takes 15 bytes, stored as 16. The padding is not
    // written.
    const std::size_t pas = (static_cast<std::size_t>(t->largeur) * 3 + 3) / 4 * 4;
    for (int y = 0; y < t->hauteur; ++y)
    {
        unsigned char* p = bits + pas * static_cast<std::size_t>(y);
        for (int x = 0; x < t->largeur; ++x, p += 3)
        {
            // Dropping six bits maps 16383 to 255; larger samples would exceed a byte and are
            // capped.
            for (int plan = 0; plan < 3; ++plan)
                p[plan] = static_cast<unsigned char>(std::min(t->valeur(plan, x, y) >> 6, 255));
        }
    }
    return 1;
}
