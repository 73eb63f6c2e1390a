/*
 * Joins, splits, compares and checks the three sub-fields that serial and version numbers have in
 * common. The format passed in carries the widths and names, so the two classes differ just by
 * their constants. Composing and splitting pad with zeros, while the check never repairs: it
 * expects sub-fields already at full width.
 */
#include "NumeroTroisChamps.h"

#include "shell/IdentityComponent.h"

std::string ComposeTroisChamps(const CSmartString (&champs)[3], const SFormatTroisChamps& format)
{
    // With widths 2, 2, 4 the sub-fields "2", "15", "42" give "02-15-0042".
    return CompleteZeros(champs[0].Texte(), format.largeurs[0]) + "-" +
           CompleteZeros(champs[1].Texte(), format.largeurs[1]) + "-" +
           CompleteZeros(champs[2].Texte(), format.largeurs[2]);
}

void DecomposeTroisChamps(const std::string& texte, CSmartString (&champs)[3],
                          const SFormatTroisChamps& format)
{
    // An empty text (a key missing from the file) is no number: it must not
    // keep the previous, maybe valid, sub-fields.
    if (texte.empty())
    {
        for (CSmartString& champ : champs)
            champ = std::string();
        return;
    }
    const std::size_t premier = texte.find('-');
    if (premier == std::string::npos)
        return;
    // Written before the second '-' is looked for, so "03-15" changes the first sub-field and
    // leaves the other two.
    champs[0] = CompleteZeros(texte.substr(0, premier), format.largeurs[0]);
    const std::size_t second = texte.find('-', premier + 1);
    if (second == std::string::npos)
        return;
    champs[1] = CompleteZeros(texte.substr(premier + 1, second - premier - 1), format.largeurs[1]);
    champs[2] = CompleteZeros(texte.substr(second + 1, format.largeurs[2]), format.largeurs[2]);
}

bool ChampsEgaux(const CSmartString (&champs)[3], const CSmartString (&autres)[3])
{
    // Compares the texts as they stand: "2" and "02" differ, and the validation kind plays no
    // part.
    for (int i = 0; i < 3; ++i)
        if (champs[i].Texte() != autres[i].Texte())
            return false;
    return true;
}

bool VerifieTroisChamps(const CSmartString (&champs)[3], const std::string& texte, const std::string& vide,
                        bool videAccepte, const SFormatTroisChamps& format, const char* composant,
                        std::string& message, int& champ)
{
    message.clear();
    champ = 0;
    bool valide = true;
    const char* mauvais = nullptr;
    for (int i = 0; i < 3 && valide; ++i)
    {
        // The width must match exactly, so an empty or unpadded sub-field is refused. The loop
        // stops at the first bad one, and champ keeps its index.
        if (!champs[i].IsValid(static_cast<unsigned>(format.largeurs[i])))
        {
            valide = false;
            mauvais = format.noms[i];
            champ = i;
        }
    }
    if (mauvais)
        message = std::string(format.cle) + " : Incorrect value of " + mauvais + " Field for " + composant;
    // Here champ stays 0 although no sub-field is at fault; the message then says "Invalid Value"
    // and names no field.
    if (!videAccepte && texte == vide)
        valide = false;
    if (!valide && !mauvais)
        mauvais = "Invalid Value";
    if (!valide && message.empty())
        message = std::string(format.cle) + " : " + mauvais + " for " + composant;
    return valide;
}
