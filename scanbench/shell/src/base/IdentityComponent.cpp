/*
 * Describes the identifiable parts of the scanner and stores their numbers in a text file, one
 * line per number. A constant table gives each component's name and the kinds of number it has.
 * Lecture() and Sauvegarde() share the line form name_key;text; where the key and the text come
 * from the number itself.
 */
#include "shell/IdentityComponent.h"

#include "shell/FichierTexte.h"

namespace
{

struct Composant
{
    const char* nom;
    bool piece;
    bool serie;
    bool version;
};

// The position of a row is the component's index, so the rows must keep the order of the
// COMPOSANT_ constants. A new component needs its row at the same place.
constexpr Composant kComposants[] = {
    {"Scanner", true, true, false},
    {"Power_Supply", true, true, false},
    {"Light_House", true, true, false},
    {"Light_House_InterfaceCard", true, true, false},
    {"Camera", true, true, false},
    {"Camera_InterfaceCard", true, true, false},
    {"CCD_Board", true, true, false},
    {"CPU_Board", true, true, false},
    {"Scsi_Board", true, true, false},
    {"135_FilmCarrier", true, true, false},
    {"135_InterfaceCard", true, true, false},
    {"Aps_FilmCarrier", true, true, false},
    {"Aps_InterfaceCard", true, true, false},
    {"120_FilmCarrier", true, true, false},
    {"120_InterfaceCard", true, true, false},
    {"Slide_FilmCarrier", true, true, false},
    {"Slide_InterfaceCard", true, true, false},
    {"RGB_Lens", false, true, false},
    {"BarCode_Lens", false, true, false},
    {"MAX", false, false, true},
    {"Clock", false, false, true},
    {"Flash", false, false, true},
    {"Unknown_Component", false, false, false},
};

const Composant& Trouve(int index)
{
    // An index out of range is answered by the unknown component's row, so the callers get a valid
    // name and no number kinds.
    return index >= 0 && index < NB_COMPOSANTS_IDENTITE ? kComposants[index] : kComposants[COMPOSANT_INCONNU];
}

} // namespace

const char* CIdentityComponent::Donne_NomComposant(int index)
{
    return Trouve(index).nom;
}

bool CIdentityComponent::PossedeNumeroPiece(int index)
{
    return Trouve(index).piece;
}

bool CIdentityComponent::PossedeNumeroSerie(int index)
{
    return Trouve(index).serie;
}

bool CIdentityComponent::PossedeNumeroVersion(int index)
{
    return Trouve(index).version;
}

bool CIdentityComponent::EstPasseVue(int index)
{
    // CSerialNumber::Verifie() accepts the null serial number for these four components.
    return index == COMPOSANT_PASSEVUE_135 || index == COMPOSANT_PASSEVUE_APS ||
           index == COMPOSANT_PASSEVUE_120 || index == COMPOSANT_PASSEVUE_DIAPO;
}

std::string CIdentityComponent::Lecture(CFichierTexte& file) const
{
    // The ';' belongs to the prefix so that the whole key must match, and the name is compared
    // from the start of the line.
    const std::string prefix = std::string(Donne_NomComposant()) + "_" + Donne_Cle() + ";";
    std::string text;
    file.ParcourtDepuisLeDebut(
        [&](const std::string& line)
        {
            if (line.compare(0, prefix.size(), prefix) != 0)
                return false;
            const std::string rest = line.substr(prefix.size());
            // With "02-15-0042;" left, the text is "02-15-0042". If the closing ';' is missing,
            // the rest of the line is taken.
            text = rest.substr(0, rest.find(';'));
            return true;
        });
    // Empty when no line matched or the file could not be read; the first matching line wins.
    return text;
}

void CIdentityComponent::Sauvegarde(CFichierTexte& file)
{
    file.Ecrit(std::string(Donne_NomComposant()) + "_" + Donne_Cle() + ";" + Donne_Texte() + ";\n");
}

std::string CompleteZeros(const std::string& text, std::size_t width)
{
    // "7" in width 2 gives "07" and an empty text "00". A longer text is returned uncut, and
    // testing the size first keeps the unsigned subtraction from wrapping.
    return text.size() >= width ? text : std::string(width - text.size(), '0') + text;
}
