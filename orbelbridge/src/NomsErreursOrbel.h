#pragma once

// The engine's result codes: 0, 200 and 900 mean success.
bool EstSuccesOrbel(int code);
// The name of a result code, "UNKNOWN" for one the engine does not define.
const char* NomErreurOrbel(int code);
// True for success, silently; a failure traces the code's name and answers false.
bool DonneNomErreur(int code);
