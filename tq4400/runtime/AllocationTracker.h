#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

// Follows the allocations and releases reported to it, with the memory in use
// and its peak, for diagnostic builds hunting leaks and oversized requests.
class CAllocationTracker
{
  public:
    static constexpr std::size_t TAILLE_HISTORIQUE = 16384;
    static constexpr std::uint32_t TAILLE_IMPORTANTE = 1048575;

    struct Allocation
    {
        const void* pointeur;
        std::uint32_t taille;
        int ligne;
        std::string fichier;
        std::uint32_t tick;
        int numero;
        std::uint64_t memoireApres;
    };

    explicit CAllocationTracker(std::uint32_t threshold);
    virtual ~CAllocationTracker();

    CAllocationTracker(const CAllocationTracker&) = delete;
    CAllocationTracker& operator=(const CAllocationTracker&) = delete;

    void AjouteAllocation(const void* pointer, std::uint32_t size, const char* file, int line);
    void RetireAllocation(const void* pointer, const char* file, int line);
    std::uint64_t MemoireUtilisee() const;
    std::uint64_t Donne_Pic() const;
    void TraceEtat(const char* file, int line);
    // Writes the history to "allocation.tracker.dump.txt" under the data root.
    bool EcritHistorique() const;

    std::size_t Donne_NombreVivantes() const;
    std::deque<Allocation> Donne_Historique() const;

  private:
    bool EcritHistorique(const char* name) const;

    std::deque<Allocation> m_Vivantes;
    std::deque<Allocation> m_Historique;
    mutable std::recursive_mutex m_Verrou;
    std::uint32_t m_nSeuil;
    std::uint64_t m_nUtilisee = 0;
    std::uint64_t m_nPic = 0;
    int m_nNumero = 0;
};

// Allocation hook of a debug allocator: reports requests above 20800 KiB
// with a stack dump and a message box; the allocation always goes ahead.
bool HookAllocation(std::size_t size, int objectFlag, long requestNumber);
// Handler of a failed allocation: reports it and returns 0 (no retry).
int NewHandler(std::size_t size);
// For builds without the hooks: says so in the trace.
void SignaleHooksAbsents();
