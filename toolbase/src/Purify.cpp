/*
 * Guards objects against memory damage with a marker and a heap block filled with a known byte.
 * Init sets both up, Check compares them and logs differences through Avertir, and the destructor
 * checks one last time before marking the object destroyed. Each object owns its own block, so
 * copying or assigning draws a new guard and takes nothing from the source.
 */
#include "toolbase/Purify.h"

#include "toolbase/LogFichier.h"

#include "platform/paths.h"

#include <cinttypes>
#include <cstdio>
#include <random>
#include <string>

namespace
{

constexpr const char* FICHIER_DESTRUCTEUR = ".\\Purify";
constexpr int LIGNE_DESTRUCTEUR = 92;

// The same 0..32767 spread as the C runtime's rand(), without its shared state.
int tirage()
{
    // One generator per thread needs no lock; default seeding gives each thread the same sequence.
    thread_local std::minstd_rand generateur;
    return static_cast<int>(generateur() % 32768u);
}

int longueurCanari()
{
    // A draw of 32767 gives NB_OCTETS_MAX, and a draw of 0 gives 0, which is raised to 1 because
    // Check reads a length below 1 as a deleted object.
    int n = static_cast<int>(CPurify::NB_OCTETS_MAX * static_cast<double>(tirage()) / 32767.0);
    if (n < 1)
        n = 1;
    if (n > CPurify::NB_OCTETS_MAX)
        n = CPurify::NB_OCTETS_MAX;
    return n;
}

std::string debutLigne(const void* objet, const char* file, int line)
{
    char buffer[512];
    // A long file name is cut to fit; callers append their own text afterwards, so that part is
    // kept.
    std::snprintf(buffer, sizeof buffer, "0x%016" PRIXPTR "-CPurify::Check failed from file:%s line:%d ",
                  reinterpret_cast<std::uintptr_t>(objet), file ? file : "", line);
    return buffer;
}

} // namespace

CPurify::CPurify()
{
    Init();
}

CPurify::CPurify(const CPurify&)
{
    Init();
}

CPurify::~CPurify()
{
    try
    {
        CPurify::Check(FICHIER_DESTRUCTEUR, LIGNE_DESTRUCTEUR);
    }
    catch (...)
    {
        // A failed warning line must not end the program from a destructor.
    }
    // Set after the check, which expects the living marker, and before the block goes.
    m_Marqueur = MARQUEUR_DETRUIT;
    Libere();
}

CPurify& CPurify::operator=(const CPurify&)
{
    Libere();
    Init();
    return *this;
}

void CPurify::Init()
{
    m_Marqueur = MARQUEUR_VIVANT;
    m_NbOctetsAlloc = longueurCanari();
    // The block always has the longest length, so a check driven by an
    // overwritten length never reads past it.
    m_pOctetsAlloc = new unsigned char[NB_OCTETS_MAX];
    for (int i = 0; i < NB_OCTETS_MAX; ++i)
        m_pOctetsAlloc[i] = OCTET_CANARI;
}

void CPurify::Libere()
{
    m_NbOctetsAlloc = 0;
    delete[] m_pOctetsAlloc;
    // A null pointer makes a later Libere harmless and tells Check that there is no block to read.
    m_pOctetsAlloc = nullptr;
}

bool CPurify::Check(const char* file, int line) const
{
    // A wrong marker is reported but does not stop the check: the block is still examined, so one
    // call can log both kinds of damage.
    bool ok = m_Marqueur == MARQUEUR_VIVANT;
    if (!ok)
    {
        char suite[96];
        std::snprintf(suite, sizeof suite, "Donnee Membre=0x%08X %s", static_cast<unsigned>(m_Marqueur),
                      m_Marqueur == MARQUEUR_DETRUIT ? "Object already deleted" : "Object patched");
        Avertir((debutLigne(this, file, line) + suite).c_str());
    }
    if (!m_pOctetsAlloc)
        return ok;
    if (m_NbOctetsAlloc < 1)
    {
        Avertir((debutLigne(this, file, line) +
                 "Dynamic Allocation=Object already deleted - m_NbOctetsAlloc == 0")
                    .c_str());
        return false;
    }
    // A length beyond any the guard draws is itself damage.
    bool intact = m_NbOctetsAlloc <= NB_OCTETS_MAX;
    // A damaged length is replaced by the full block size, which keeps both loops inside the
    // allocation.
    const int nbOctets = intact ? m_NbOctetsAlloc : NB_OCTETS_MAX;
    for (int i = 0; i < nbOctets; ++i)
        intact = intact && m_pOctetsAlloc[i] == OCTET_CANARI;
    if (!intact)
    {
        std::string texte = debutLigne(this, file, line) + "Dynamic Allocation=";
        for (int i = 0; i < nbOctets; ++i)
        {
            char octet[8];
            std::snprintf(octet, sizeof octet, "0x%02x ", m_pOctetsAlloc[i]);
            texte += octet;
        }
        Avertir(texte.c_str());
        ok = false;
    }
    return ok;
}

void CPurify::Avertir(const char* text) const
{
    const std::string fichier =
        platform::join_path(platform::data_root().string(), "Logs/WARNING_Purify.Log");
    LogFichier(fichier.c_str(), text, true, TAILLE_MAX_LOG_MO);
}
