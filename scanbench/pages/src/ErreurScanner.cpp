/*
 * Builds a two-line explanation of a scanner error from its error and action codes, leaves it in
 * texte and shows it.
 */
#include "pages/ErreurScanner.h"

#include "platform/message_box.h"
#include "runtime/ScannerTq4400StatusTextes.h"

void AfficheErreurScanner(const CScannerTq4400StatusTextes& scanner, std::string& texte, int erreur,
                          int action)
{
    // "Erreur:\n%s\n%s"
    texte = "Erreur:\n" + scanner.GetGS_ErrorText(erreur) + "\n" + scanner.GetGS_ActionText(action);
    platform::message_box(texte, "", MB_OK);
}
