#include "DibLog.h"

#include "toolbase/LogFichier.h"

#include "platform/paths.h"

#include <string>

namespace dib_log
{

namespace
{
constexpr int TAILLE_MAX_LOG_MO = 10;
}

void avertir(const char* text)
{
    const std::string fichier = platform::join_path(platform::data_root().string(), "Logs/WARNING_Dib.Log");
    LogFichier(fichier.c_str(), text, true, TAILLE_MAX_LOG_MO);
}

void profondeur_non_supportee()
{
    // A library shows no dialog: the notice goes to the bitmap warning log.
    avertir("CDib only supports 1, 8 ,24 and 32 bits per pixel");
}

} // namespace dib_log
