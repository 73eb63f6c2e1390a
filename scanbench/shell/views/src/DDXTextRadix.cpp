/*
 * Moves values between line edits and variables: with sauve true the edit is read into the
 * variable, otherwise the variable is shown in the edit. A null edit leaves the variable
 * unchanged.
 */
#include "shell/DDXTextRadix.h"

#include "shell/TexteRadix.h"

#include <QLineEdit>

void DDX_TextRadix(bool sauve, QLineEdit* edit, std::uint32_t& valeur, int mode)
{
    if (!edit)
        return;
    if (sauve)
        valeur = static_cast<std::uint32_t>(ValeurDepuisTexte(edit->text().toStdString()));
    else
        edit->setText(QString::fromStdString(TexteRadix(valeur, mode)));
}

void DDX_TextRadixInt(bool sauve, QLineEdit* edit, int& valeur, int mode)
{
    // The bit pattern is kept both ways: -1 travels as 0xFFFFFFFF and comes back as -1.
    auto bits = static_cast<std::uint32_t>(valeur);
    DDX_TextRadix(sauve, edit, bits, mode);
    valeur = static_cast<int>(bits);
}

void DDX_TextCourt(bool sauve, QLineEdit* edit, std::string& texte)
{
    if (!edit)
        return;
    // The cut at 31 counts UTF-16 units, so the UTF-8 string stored can take more than 31 bytes.
    if (sauve)
        texte = edit->text().left(31).toStdString();
    else
        edit->setText(QString::fromStdString(texte));
}
