#pragma once

#include <string>

class CScannerTq4400StatusTextes;

// The operator's message for a scanner error notification (error code, action
// code): "Erreur:" then the scanner object's text of each, shown in a box with
// an OK button and handed to the caller in texte.
void AfficheErreurScanner(const CScannerTq4400StatusTextes& scanner, std::string& texte, int erreur,
                          int action);
