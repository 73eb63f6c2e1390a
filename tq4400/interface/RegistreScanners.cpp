#include "interface/RegistreScanners.h"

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

std::shared_ptr<CScannerTq4400> CRegistreScanners::Trouve(ZSCAN_HANDLE handle) const
{
    std::lock_guard verrou(m_Verrou);
    const auto it = m_Scanners.find(handle);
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
