#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "scanner/BufferOctets.h"

// The raw buffers of one kind (colour data, infrared data, JPEG) a scanner's photos read or encode
// into. A buffer taken is the photo's alone until it lets it go; it then comes back here, so that a
// scan allocates its buffers once instead of once per photo. Blocks come from pixel memory and are
// never cleared: every user writes what it reads. Buffers may come back on any thread, and after the
// reserve itself is gone (they are then freed).
class CReserveBuffers
{
    struct SEtat;

  public:
    struct SRendu
    {
        std::shared_ptr<SEtat> etat;
        void operator()(CBufferOctets* buffer) const;
    };
    using Buffer = std::unique_ptr<CBufferOctets, SRendu>;

    CReserveBuffers();
    ~CReserveBuffers();

    CReserveBuffers(const CReserveBuffers&) = delete;
    CReserveBuffers& operator=(const CReserveBuffers&) = delete;

    // At a scan's start: the largest buffer its photos take. Kept buffers too small are dropped, and
    // those far larger, so that a small scan gives the memory of a large one back.
    void Dimensionne(std::size_t capacite);
    // A buffer of taille bytes, its contents whatever the last user left.
    Buffer Prend(std::uint32_t taille);
    // The blocks allocated since the reserve was made.
    std::uint64_t Donne_NbAllocations() const;
    // A buffer of taille bytes from reserve, or one of its own (freed when let go) without a reserve.
    static Buffer Prend(CReserveBuffers* reserve, std::uint32_t taille);
    // The capacity of a buffer taken, and its length set within it (what was written of it).
    static std::size_t Donne_Capacite(const Buffer& buffer);
    static void Montre(Buffer& buffer, std::uint32_t longueur);

  private:
    std::shared_ptr<SEtat> m_pEtat;
};
