#pragma once

#include <string>
#include <vector>

class CDialoguesDemarrage;
class CFabriquePages;

// The whole run of scanbench on the current data root, in order: the
// application object, its start-up, the main sheet until a confirmed close,
// the disconnection and the end. Returns the exit code.
int LanceScanBench(const std::vector<std::string>& parametres, CDialoguesDemarrage& dialogues,
                   const CFabriquePages& fabrique);
