/*
 * Maps each handle, which is the scanner's own address, to a shared pointer, with one mutex
 * guarding the map. A lookup gives its caller a share, so a scanner taken out of the map lives on
 * until the last share goes.
 */
#include "interface/RegistreScanners.h"

#include "platform/clock.h"
#include "scanner/ScannerTq4400.h"

CRegistreScanners& CRegistreScanners::Instance()
{
    static CRegistreScanners registre;
    return registre;
}

ZSCAN_HANDLE CRegistreScanners::Ajoute(std::unique_ptr<CScannerTq4400> scanner)
{
    const auto handle = reinterpret_cast<ZSCAN_HANDLE>(scanner.get());
    std::lock_guard verrou(m_Verrou);
    m_Scanners[handle] = std::move(scanner);
    return handle;
}

ZSCAN_HANDLE CRegistreScanners::Emprunte(CScannerTq4400* scanner)
{
    if (!scanner)
        return nullptr;
    const auto handle = reinterpret_cast<ZSCAN_HANDLE>(scanner);
    // The entry shares the scanner without owning it: its last holder deletes nothing.
    std::shared_ptr<CScannerTq4400> emprunt(scanner, [](CScannerTq4400*) {});
    std::lock_guard verrou(m_Verrou);
    m_Scanners[handle] = std::move(emprunt);
    return handle;
}

void CRegistreScanners::Rend(ZSCAN_HANDLE handle)
{
    // Taking the entry out first stops new lookups from sharing the scanner. The wait then lasts
    // until the other holders have let go, after which the lender may destroy it.
    std::shared_ptr<CScannerTq4400> scanner = Retire(handle);
    while (scanner && scanner.use_count() > 1)
        Sleep(1);
}

std::shared_ptr<CScannerTq4400> CRegistreScanners::Trouve(ZSCAN_HANDLE handle) const
{
    std::lock_guard verrou(m_Verrou);
    const auto it = m_Scanners.find(handle);
    // The share is copied while the lock is held, so Retire cannot erase the entry in between.
    return it == m_Scanners.end() ? nullptr : it->second;
}

std::shared_ptr<CScannerTq4400> CRegistreScanners::Retire(ZSCAN_HANDLE handle)
{
    std::lock_guard verrou(m_Verrou);
    const auto it = m_Scanners.find(handle);
    if (it == m_Scanners.end())
        return nullptr;
    std::shared_ptr<CScannerTq4400> scanner = std::move(it->second);
    m_Scanners.erase(it);
    return scanner;
}
