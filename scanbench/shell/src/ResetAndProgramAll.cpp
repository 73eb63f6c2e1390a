/*
 * Resets the scanner and programs it with two firmware files named in a profile, on a worker
 * thread. Demarre starts the work, EstEnCours tells whether it goes on, and Conclut joins the
 * thread through Termine and reports a failure in a message box. The thread writes m_bResultat and
 * Termine reads it after the join, which is why it needs no lock there.
 */
#include "shell/ResetAndProgramAll.h"

#include "runtime/Tracer.h"
#include "scanner/ScannerTq4400.h"

#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include <filesystem>

CResetAndProgramAll::CResetAndProgramAll(CScannerTq4400& scanner, std::string constantesDriver,
                                         std::string racine)
    : m_Scanner(scanner), m_strConstantes(std::move(constantesDriver)), m_strRacine(std::move(racine))
{
}

// The thread uses this object, so it must end before the members go. Destruction can therefore
// block until the reset is over.
CResetAndProgramAll::~CResetAndProgramAll()
{
    if (m_Thread.joinable())
        m_Thread.join();
}

// Rebases a firmware path on racine: "./tq4400/boot/a.bin" loses its first 8 characters, then the
// leading slash, and "boot/a.bin" is joined to the root. The loop removes repeated "./" and "/" so
// that the rest is relative.
std::string CResetAndProgramAll::CheminFirmware(const std::string& valeur, const std::string& racine)
{
    std::string relatif = platform::normalise_separators(valeur);
    if (relatif.rfind("./tq4400", 0) == 0)
        relatif.erase(0, 8);
    while (relatif.rfind("./", 0) == 0 || relatif.rfind("/", 0) == 0)
        relatif.erase(0, relatif.front() == '/' ? 1 : 2);
    return platform::join_path(racine, relatif);
}

void CResetAndProgramAll::Demarre()
{
    m_Thread = platform::Thread(
        [this]
        {
            m_bResultat = Execute();
            return DWORD{0};
        });
}

bool CResetAndProgramAll::EstEnCours() const
{
    // The end of the thread is not enough, as the scanner may still report a reset in progress.
    return m_Thread.joinable() && (!m_Thread.finished() || m_Scanner.EstResetEnCours());
}

bool CResetAndProgramAll::Termine()
{
    // Without a started thread there is no result to give, so the answer is false.
    if (!m_Thread.joinable())
        return false;
    m_Thread.join();
    return m_bResultat;
}

bool CResetAndProgramAll::Conclut()
{
    const bool reussi = Termine();
    if (!reussi)
        platform::message_box("Failed to Reset And Program All", "Scanbench", MB_OK);
    return reussi;
}

bool CResetAndProgramAll::Execute()
{
    const std::string programme = CheminFirmware(
        platform::profile_read(m_strConstantes, "GENERAL", "PROGRAMME").value_or(""), m_strRacine);
    const std::string acex =
        CheminFirmware(platform::profile_read(m_strConstantes, "GENERAL", "ACEX").value_or(""), m_strRacine);
    TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Embarqués %s acex %s", programme.c_str(),
               acex.c_str());
    // A firmware that is not there fails the reset before the scanner is touched.
    for (const std::string& chemin : {programme, acex})
    {
        // The error_code form does not throw, so a path that cannot be examined counts as not
        // found instead of sending an exception out of the thread.
        std::error_code erreur;
        if (!std::filesystem::is_regular_file(chemin, erreur))
        {
            TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Firmware file %s not found",
                       chemin.c_str());
            return false;
        }
    }
    return m_Scanner.ResetAndInit(programme.c_str(), acex.c_str());
}
