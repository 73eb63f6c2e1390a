#include "shell/SmartFileIni.h"

#include "toolbase/IniLecture.h"

#include "platform/clock.h"
#include "platform/durable_file.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

constexpr const char* kVersionAbsente = "0.0.0.000";

std::string VersionDe(const std::string& file)
{
    std::string lue;
    CIniLecture ini(file.c_str(), "APP_VERSION");
    ini.Donne(lue, "Version", kVersionAbsente);
    return lue;
}

// Text mode as the settings files have always been written: CR LF line ends.
std::string EnModeTexte(std::string_view text)
{
    std::string octets;
    octets.reserve(text.size() + text.size() / 16);
    for (char c : text)
    {
        if (c == '\n')
            octets.push_back('\r');
        octets.push_back(c);
    }
    return octets;
}

// The old file copied whole to its dated name (an earlier backup of that name replaced): true when there
// was no file to keep or it is kept.
bool GardeCopie(const fs::path& file, const fs::path& backup)
{
    std::string octets;
    const int lu = platform::read_whole_file(file, octets);
    if (lu == ENOENT)
        return true;
    if (lu != 0)
        return false;
    // A read-only backup of the same second is replaced too, as a delete ignores the file's mode.
    std::error_code ignored;
    if (fs::is_regular_file(backup, ignored))
        fs::remove(backup, ignored);
    return !platform::rewrite_file(backup, octets);
}

} // namespace

CSmartFileIni::CSmartFileIni(const std::string& file, const std::string& version,
                             std::string_view defaultText)
{
    if (VersionDe(file) == version)
        return;
    Regenere(file, version, defaultText);
}

std::string CSmartFileIni::NomSauvegarde(const std::string& file)
{
    const fs::path path(file);
    const std::tm now = platform::local_time();
    char date[32];
    std::strftime(date, sizeof date, "_%Y-%m-%d_%H-%M-%S", &now);
    fs::path backup = path.parent_path() / (path.stem().string() + date + path.extension().string());
    return backup.string();
}

// Under the file's lock, which every writer of the settings takes: the file stays in place, whole, until the
// new text replaces it, and the old one is kept by a copy.
void CSmartFileIni::Regenere(const std::string& file, const std::string& version,
                             std::string_view defaultText)
{
    const platform::LockedRewrite reecriture(file);
    if (!reecriture.locked())
    {
        m_Echec = true;
        return;
    }
    // Another program starting at the same time may have brought it to the version while this one waited.
    if (VersionDe(file) == version)
        return;
    if (!GardeCopie(reecriture.target(), NomSauvegarde(file)))
    {
        m_Echec = true;
        return;
    }
    const platform::RewriteFault defaut = reecriture.rewrite(EnModeTexte(defaultText));
    // Past the rename only the folder's flush failed: the new text is the file in use.
    if (defaut && defaut.step != platform::RewriteStep::FlushFolder)
    {
        m_Echec = true;
        return;
    }
    m_Regenere = true;
}
