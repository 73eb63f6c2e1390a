#pragma once

#include <cstdint>
#include <string>

class QLineEdit;

// The register pages' data exchange with an edit: sauve true reads the
// control into the value, false shows the value in the control. A null
// control is skipped.
void DDX_TextRadix(bool sauve, QLineEdit* edit, std::uint32_t& valeur, int mode);
// The same for a signed value (the bits pass unchanged).
void DDX_TextRadixInt(bool sauve, QLineEdit* edit, int& valeur, int mode);
// A short text: at most 31 characters are read.
void DDX_TextCourt(bool sauve, QLineEdit* edit, std::string& texte);
