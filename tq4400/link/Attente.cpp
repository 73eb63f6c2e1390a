#include "link/Attente.h"

#include <chrono>
#include <thread>

void AttenteMs(unsigned millisecondes)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(millisecondes));
}
