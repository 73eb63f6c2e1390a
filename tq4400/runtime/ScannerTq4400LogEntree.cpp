/*
 * Decodes one fixed-size log slot and renders it as text. The constructor copies the bytes and
 * extracts the little-endian header fields; the message stays in m_Octets from offset 24 and is
 * expanded on demand. Debut and Message form the short text, and TexteComplet inserts line number,
 * module and type between them. Module and type codes without a table entry are shown as numbers,
 * so an unknown code still gives a usable line.
 */
#include "runtime/ScannerTq4400LogEntree.h"

#include <cstring>
#include <ctime>

#include "runtime/TracerString.h"

namespace
{

std::uint16_t Mot16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t Mot32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

} // namespace

CScannerTq4400LogEntree::CScannerTq4400LogEntree(int ringIndex, const std::uint8_t* entry)
    : m_nIndex(ringIndex)
{
    // A non-null entry must have sizeof m_Octets readable bytes; copying them frees this object
    // from the lifetime of the block.
    if (entry)
        std::memcpy(m_Octets, entry, sizeof m_Octets);
    m_nTemps = Mot32(m_Octets + 0);
    m_nFin = Mot16(m_Octets + 4);
    m_nType = Mot16(m_Octets + 6);
    m_nModule = Mot16(m_Octets + 8);
    m_nLigne = Mot16(m_Octets + 10);
    m_nCategories = Mot32(m_Octets + 12);
    m_nValeur1 = Mot32(m_Octets + 16);
    m_nValeur2 = Mot32(m_Octets + 20);
}

bool CScannerTq4400LogEntree::EstAffichable(std::uint32_t categories) const
{
    using namespace scanner_log;
    // The type decides first: empty slots stay hidden and the four types below are shown whatever
    // their categories.
    switch (m_nType)
    {
    case TYPE_VIDE:
        return false;
    case TYPE_CONFIG:
    case TYPE_WARNING:
    case TYPE_ERREUR:
    case TYPE_ABORT:
        return true;
    default:
        // An entry without categories is shown. Otherwise one shared bit is enough: categories 6
        // pass a mask of 4 but not a mask of 1.
        return m_nCategories == 0 || (m_nCategories & categories) != 0;
    }
}

std::string CScannerTq4400LogEntree::Message() const
{
    // Placeholders are rendered by hand: the text comes from the device and is never used as a format.
    CTracerString text;
    int placeholders = 0;
    // Stops at a zero byte or at the field's end, so a message that fills the field needs no
    // terminator.
    for (std::size_t n = 0; n < scanner_log::TAILLE_MESSAGE && m_Octets[24 + n] != 0; ++n)
    {
        const char c = static_cast<char>(m_Octets[24 + n]);
        const bool placeholder = c == '#' || c == '@' || c == '^';
        // Only two values exist, so a third marker is copied as an ordinary character.
        if (placeholder && placeholders < 2)
        {
            // The value follows the marker's rank, not its kind: "A#B@" with 5 and 255 gives "A 5B
            // 0xFF".
            const std::uint32_t value = placeholders == 0 ? m_nValeur1 : m_nValeur2;
            ++placeholders;
            // Passing through int32_t keeps the sign where long has 64 bits: 0xFFFFFFFF prints as
            // -1.
            if (c == '#')
                text.AppendFormat(" %ld", static_cast<long>(static_cast<std::int32_t>(value)));
            else if (c == '@')
                text.AppendFormat(" 0x%lX", static_cast<unsigned long>(value));
            else
            {
                text.AjouteCaractere(' ');
                text.AjouteCaractere(static_cast<char>(value & 0xFF));
            }
        }
        else if (c == '%')
            text.AjouteCaractere('_');
        else
            text.AjouteCaractere(c);
    }
    return text.Texte();
}

std::string CScannerTq4400LogEntree::Debut() const
{
    CTracerString text("%03d> ", m_nIndex);
    // The time is in milliseconds: 3723456 splits into 3723 s and 456 ms. With an m_nFin of 700
    // and a zone offset of whole hours, the text is "02:03,456.7 ", the hour being dropped.
    const std::time_t seconds = static_cast<std::time_t>(m_nTemps / 1000);
    std::tm local{};
    char minutes[16];
    // If the conversion fails, minutes and seconds are left out and the line goes on with the
    // milliseconds.
    if (localtime_r(&seconds, &local) && std::strftime(minutes, sizeof minutes, "%M:%S,", &local) > 0)
        text.AppendFormat("%s", minutes);
    text.AppendFormat("%03d.%01d ", static_cast<int>(m_nTemps % 1000), m_nFin / 100);
    return text.Texte();
}

std::string CScannerTq4400LogEntree::NomModule() const
{
    CTracerString text;
    // Known names are padded to a fixed width to keep the columns aligned; an unknown module 10
    // gives "module=0x0a  ".
    if (const scanner_log::ModuleFirmware* module = scanner_log::Module(m_nModule))
        text.AppendFormat("%-*s", scanner_log::LARGEUR_NOM_MODULE, module->nom);
    else
        text.AppendFormat("module=0x%02x  ", m_nModule);
    return text.Texte();
}

std::string CScannerTq4400LogEntree::TagType() const
{
    if (const char* tag = scanner_log::TagType(m_nType))
        return tag;
    // An unknown type 7 gives "#007 ".
    return CTracerString("#%03d ", m_nType).Texte();
}

std::string CScannerTq4400LogEntree::TexteCourt() const
{
    return Debut() + Message();
}

std::string CScannerTq4400LogEntree::TexteComplet() const
{
    // The number is right-aligned, as in "   42-"; the space flag makes a five-digit line number
    // take six characters.
    CTracerString line("% 5d-", m_nLigne);
    return Debut() + line.Texte() + NomModule() + TagType() + Message();
}

std::string CScannerTq4400LogEntree::Donne_CheminSource() const
{
    using namespace scanner_log;
    const ModuleFirmware* module = Module(m_nModule);
    std::string path = std::string(RACINE_SOURCES) + PROJET_FIRMWARE + DOSSIER_PROJET;
    // An unknown module is filed under the scanner group, with a file name made from its code: 10
    // gives "0x0a.c".
    path += (module && module->commun) ? GROUPE_COMMUN : GROUPE_SCANNER;
    path += DOSSIER_SOURCES;
    if (module)
        path += module->source;
    else
        path += CTracerString("0x%02x.c", m_nModule).Texte();
    return path;
}
