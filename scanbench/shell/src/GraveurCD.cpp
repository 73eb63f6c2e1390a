#include "shell/GraveurCD.h"

std::unique_ptr<IGraveurCD> SelectionGraveurDuProgramme(int, int, bool, const std::string&)
{
    return nullptr;
}
