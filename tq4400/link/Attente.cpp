/*
 * Pauses a thread by passing a millisecond count to Sleep.
 */
#include "link/Attente.h"

#include <platform/clock.h>

void AttenteMs(unsigned millisecondes)
{
    Sleep(millisecondes);
}
