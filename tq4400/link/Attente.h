#pragma once

// Pause of the calling thread, through the platform clock so tests run on virtual time.
void AttenteMs(unsigned millisecondes);
