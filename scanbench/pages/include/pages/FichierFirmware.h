#pragma once

#include <string>

class CScannerTq4400;

// The HEX file an operator names on a firmware page (Boot, gate, modules): where it is, and why it did not
// download.

// The path the downloads read: a relative one ("HEX/x.hex", ".\HEX\x.hex") taken under the root, an
// absolute one as it is; an empty root leaves the path as typed.
std::string CheminSousRacine(const std::string& chemin, const std::string& racine);

// Why a download of that file failed, for the operator: the file first, as the downloads read it before
// they send anything ("File not found: ...", "Not a file: ...", "Not a valid HEX file: ... (...)"), then the
// scanner ("No scanner", "The scanner did not take the file ...").
std::string RaisonEchecChargement(const std::string& chemin, const CScannerTq4400* scanner);
