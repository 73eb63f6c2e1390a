/*
 * Recycles pixel-memory blocks between photos: taking a buffer searches a free list, and the
 * deleter carried by the handle puts it back there. The list, the planned capacity and the
 * allocation count form one state guarded by a mutex. Handles share that state with the reserve,
 * so it lasts until the last of them is gone. Blocks are allocated and freed outside the lock, so
 * a slow memory call does not hold up another thread.
 */
#include "acquisition/ReserveBuffers.h"

#include <algorithm>

#include "rasterlib/PixelMemory.h"

namespace
{

// A buffer of the reserve: a pixel-memory block of its capacity, shown with the length the photo
// that holds it asked for.
class CBufferReserve : public CBufferOctets
{
  public:
    explicit CBufferReserve(std::size_t capacite)
        : m_pBloc(pixel_memory::allouer(capacite)), m_Capacite(capacite)
    {
    }
    ~CBufferReserve() override { pixel_memory::liberer(m_pBloc); }

    // The destructor frees the block, so a copy would free it twice.
    CBufferReserve(const CBufferReserve&) = delete;
    CBufferReserve& operator=(const CBufferReserve&) = delete;

    std::size_t Donne_Capacite() const { return m_Capacite; }
    // Changes the visible length only and does not check it: callers keep it within the capacity.
    void Montre(std::uint32_t longueur) { Affecte(longueur, m_pBloc); }

  private:
    unsigned char* m_pBloc;
    std::size_t m_Capacite;
};

} // namespace

struct CReserveBuffers::SEtat
{
    std::mutex verrou;
    std::size_t capacite = 0;
    std::vector<std::unique_ptr<CBufferReserve>> libres;
    std::uint64_t allocations = 0;
};

void CReserveBuffers::SRendu::operator()(CBufferOctets* buffer) const
{
    if (!buffer)
        return;
    // The downcast holds because Prend creates no other kind of buffer for this deleter.
    std::unique_ptr<CBufferReserve> rendu(static_cast<CBufferReserve*>(buffer));
    rendu->Montre(0);
    std::lock_guard<std::mutex> verrou(etat->verrou);
    etat->libres.push_back(std::move(rendu));
}

CReserveBuffers::CReserveBuffers() : m_pEtat(std::make_shared<SEtat>()) {}

CReserveBuffers::~CReserveBuffers() = default;

void CReserveBuffers::Dimensionne(std::size_t capacite)
{
    // Declared before the lock, hence destroyed after it: the dropped blocks are freed once the
    // mutex is released.
    std::vector<std::unique_ptr<CBufferReserve>> rendus;
    std::lock_guard<std::mutex> verrou(m_pEtat->verrou);
    m_pEtat->capacite = capacite;
    auto& libres = m_pEtat->libres;
    // For a capacity of 100, blocks of 100 to 201 are kept; 99 is too small, and 202 goes because
    // its half, 101, exceeds 100.
    const auto inadapte = [capacite](const std::unique_ptr<CBufferReserve>& b)
    { return b->Donne_Capacite() < capacite || b->Donne_Capacite() / 2 > capacite; };
    for (auto& b : libres)
        if (inadapte(b))
            rendus.push_back(std::move(b));
    // The blocks moved out above left null entries, which are removed here.
    libres.erase(std::remove(libres.begin(), libres.end(), nullptr), libres.end());
}

CReserveBuffers::Buffer CReserveBuffers::Prend(std::uint32_t taille)
{
    std::unique_ptr<CBufferReserve> buffer;
    std::unique_ptr<CBufferReserve> tropPetit;
    std::size_t capacite = 0;
    {
        std::lock_guard<std::mutex> verrou(m_pEtat->verrou);
        auto& libres = m_pEtat->libres;
        const auto assez = std::find_if(libres.begin(), libres.end(),
                                        [taille](const auto& b) { return b->Donne_Capacite() >= taille; });
        if (assez != libres.end())
        {
            buffer = std::move(*assez);
            libres.erase(assez);
        }
        else
        {
            // A kept buffer too small for the photo makes room for the new one.
            if (!libres.empty())
            {
                tropPetit = std::move(libres.back());
                libres.pop_back();
            }
            ++m_pEtat->allocations;
            // A request for 60 under a planned capacity of 100 allocates 100, so the block also
            // serves the larger photos that follow.
            capacite = std::max<std::size_t>(taille, m_pEtat->capacite);
        }
    }
    // Freed before the new block is allocated, so the two do not take up memory together.
    tropPetit.reset();
    if (!buffer)
        buffer = std::make_unique<CBufferReserve>(capacite);
    buffer->Montre(taille);
    return Buffer(buffer.release(), SRendu{m_pEtat});
}

std::uint64_t CReserveBuffers::Donne_NbAllocations() const
{
    std::lock_guard<std::mutex> verrou(m_pEtat->verrou);
    return m_pEtat->allocations;
}

CReserveBuffers::Buffer CReserveBuffers::Prend(CReserveBuffers* reserve, std::uint32_t taille)
{
    if (reserve)
        return reserve->Prend(taille);
    // The buffer outlives its reserve, which frees it when it comes back.
    return CReserveBuffers().Prend(taille);
}

std::size_t CReserveBuffers::Donne_Capacite(const Buffer& buffer)
{
    return buffer ? static_cast<const CBufferReserve*>(buffer.get())->Donne_Capacite() : 0;
}

void CReserveBuffers::Montre(Buffer& buffer, std::uint32_t longueur)
{
    // Cut to the capacity: 150 asked of a block of 100 shows 100. An empty handle is ignored.
    if (auto* b = static_cast<CBufferReserve*>(buffer.get()))
        b->Montre(static_cast<std::uint32_t>(std::min<std::size_t>(longueur, b->Donne_Capacite())));
}
