#pragma once

#include "platform/thread.h"

#include <atomic>
#include <string>

class CScannerTq4400;

// The start-up reset: a worker thread resets the scanner and programs both
// firmwares named in the driver constants file while the dialog polls the
// scanner's reset flag. The result is read once the worker has ended.
class CResetAndProgramAll
{
  public:
    CResetAndProgramAll(CScannerTq4400& scanner, std::string constantesDriver, std::string racine);
    ~CResetAndProgramAll();
    CResetAndProgramAll(const CResetAndProgramAll&) = delete;
    CResetAndProgramAll& operator=(const CResetAndProgramAll&) = delete;

    void Demarre();
    // The dialog's tick: true while the reset goes on.
    bool EstEnCours() const;
    // Joins the worker; its result (false when it was never started).
    bool Termine();
    // Joins the worker and, on failure, says so in a box; the result.
    bool Conclut();

    // A firmware path of the constants file made a path under the root:
    // ".\tq4400" in front is dropped, the rest joined to the root.
    static std::string CheminFirmware(const std::string& valeur, const std::string& racine);

  private:
    bool Execute();

    CScannerTq4400& m_Scanner;
    std::string m_strConstantes;
    std::string m_strRacine;
    platform::Thread m_Thread;
    std::atomic<bool> m_bResultat{false};
};
