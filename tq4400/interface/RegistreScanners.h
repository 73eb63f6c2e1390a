#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "tq4400/ZScan.h"

class CScannerTq4400;

// The scanners the interface has opened, by handle. A call holds its scanner for its whole length, so a
// close on another thread frees the object only once that call is over. A program that builds its
// scanner object itself lends it for as long as it holds it: the registry never deletes a borrowed
// scanner, not even when a host closes its handle.
class CRegistreScanners
{
  public:
    static CRegistreScanners& Instance();

    // The scanner's handle (its address), now known to every function.
    ZSCAN_HANDLE Ajoute(std::unique_ptr<CScannerTq4400> scanner);
    // The handle of a scanner its owner keeps (null for none); known to every function until Rend.
    ZSCAN_HANDLE Emprunte(CScannerTq4400* scanner);
    // Withdraws a borrowed scanner and returns once no call holds it any more: its owner may then
    // delete it. Nothing for a handle that is not open.
    void Rend(ZSCAN_HANDLE handle);
    // Null for a handle that is not open.
    std::shared_ptr<CScannerTq4400> Trouve(ZSCAN_HANDLE handle) const;
    // Forgets the handle and hands back its scanner (null when it was not open).
    std::shared_ptr<CScannerTq4400> Retire(ZSCAN_HANDLE handle);

  private:
    mutable std::mutex m_Verrou;
    std::map<ZSCAN_HANDLE, std::shared_ptr<CScannerTq4400>> m_Scanners;
};
