#include "shell/SmartFileIni.h"

#include "toolbase/IniLecture.h"

#include "platform/clock.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

constexpr const char* kVersionAbsente = "0.0.0.000";

// Text mode as the settings files have always been written: CR LF line ends.
bool EcritEnModeTexte(const fs::path& path, std::string_view text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    for (char c : text)
    {
        if (c == '\n')
            out.put('\r');
        out.put(c);
    }
    out.close();
    return static_cast<bool>(out);
}

} // namespace

CSmartFileIni::CSmartFileIni(const std::string& file, const std::string& version,
                             std::string_view defaultText)
{
    std::string lue;
    CIniLecture ini(file.c_str(), "APP_VERSION");
    ini.Donne(lue, "Version", kVersionAbsente);
    if (lue == version)
        return;
    Regenere(file, defaultText);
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

void CSmartFileIni::Regenere(const std::string& file, std::string_view defaultText)
{
    const fs::path path(file);
    const fs::path nouveau = fs::path(file + ".new");
    std::error_code error;
    if (!EcritEnModeTexte(nouveau, defaultText))
    {
        fs::remove(nouveau, error);
        m_Echec = true;
        return;
    }
    const fs::path backup(NomSauvegarde(file));
    const bool existe = fs::exists(path, error);
    if (existe)
    {
        fs::remove(backup, error);
        fs::rename(path, backup, error);
        if (error)
        {
            fs::remove(nouveau, error);
            m_Echec = true;
            return;
        }
    }
    fs::rename(nouveau, path, error);
    if (error)
    {
        fs::remove(nouveau, error);
        if (existe)
            fs::rename(backup, path, error);
        m_Echec = true;
        return;
    }
    m_Regenere = true;
}
