#pragma once

#include <cstddef>

// Pixel blocks of bitmaps. Scans run to tens of megabytes: large blocks are
// aligned on and advised for huge pages, so touching a fresh block costs a few
// dozen page faults instead of thousands. Throws std::bad_alloc when memory runs out.
namespace pixel_memory
{

unsigned char* allouer(std::size_t bytes);
void liberer(unsigned char* block);

// The size of the block allouer makes for bytes: large blocks take whole huge pages.
std::size_t taille_bloc(std::size_t bytes);
// Writes a byte in each page of a block, so that its pages are in place before its user writes it.
void toucher(unsigned char* block, std::size_t bytes);

// Large blocks made ahead, their pages already in place: a thread that must not wait for fresh
// memory takes its blocks from one while it is installed (SourceInstallee).
class SourceBlocs
{
  public:
    virtual ~SourceBlocs() = default;
    // A block of exactly bytes (a taille_bloc size) made by allouer, or null when none is ready.
    virtual unsigned char* prendre(std::size_t bytes) = 0;
};

// For its lifetime, the large blocks the calling thread allocates come from source first.
class SourceInstallee
{
  public:
    explicit SourceInstallee(SourceBlocs& source);
    ~SourceInstallee();
    SourceInstallee(const SourceInstallee&) = delete;
    SourceInstallee& operator=(const SourceInstallee&) = delete;

  private:
    SourceBlocs* m_pPrecedente;
};

} // namespace pixel_memory
