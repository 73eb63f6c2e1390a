/*
 * Turns a copied configuration record into text lines, driven by two tables that pair a format
 * with a pointer to the record field it shows. Decode walks the tables in order and hands each
 * formatted line to Ecrit, which sends it to the sink if one is set and to the tracer if asked. A
 * new field of either kind therefore needs only a table row, placed where it should be displayed.
 */
#include "runtime/ScannerTq4400Config.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/SmartVersion.h"
#include "runtime/Tracer.h"
#include "runtime/TracerString.h"

namespace
{

constexpr const char* ORIGINE = "ScanTq4400";
constexpr const char* SEPARATEUR = "------------------------------------";

struct SLigneVersion
{
    // Must hold exactly one %s, since Decode passes a single text argument.
    const char* format;
    SVersionConfiguration SConfigurationTq4400::*version;
};

// Display order, which is not the record's.
constexpr SLigneVersion LIGNES_VERSIONS[] = {
    {"Config.Versions.Flash   ='%s'", &SConfigurationTq4400::Flash},
    {"Config.Versions.TQ44RAM ='%s'", &SConfigurationTq4400::TQ44RAM},
    {"Config.Versions.Protocol='%s'", &SConfigurationTq4400::Protocol},
    {"Config.Versions.ACEX    ='%s'", &SConfigurationTq4400::ACEX},
    {"Config.Versions.MAX     ='%s'", &SConfigurationTq4400::MAX},
    {"Config.Versions.Motor   ='%s'", &SConfigurationTq4400::Motor},
    {"Config.Versions.Filter  ='%s'", &SConfigurationTq4400::Filter},
    {"Config.Versions.FC_135  ='%s'", &SConfigurationTq4400::FC_135},
    {"Config.Versions.FC_APS  ='%s'", &SConfigurationTq4400::FC_APS},
    {"Config.Versions.FC_120  ='%s'", &SConfigurationTq4400::FC_120},
    {"Config.Versions.FC_DIA  ='%s'", &SConfigurationTq4400::FC_DIA},
};

struct SLigneProcesseur
{
    const char* format;
    // The raw byte goes through NomProcesseur before formatting, so this table's formats take %s
    // and not a number.
    std::uint8_t SConfigurationTq4400::*code;
};

constexpr SLigneProcesseur LIGNES_PROCESSEURS[] = {
    {"Config.Processor_Motor  =%s", &SConfigurationTq4400::Processor_Motor},
    {"Config.Processor_Filter =%s", &SConfigurationTq4400::Processor_Filter},
    {"Config.Processor_FC_135 =%s", &SConfigurationTq4400::Processor_FC_135},
    {"Config.Processor_FC_APS =%s", &SConfigurationTq4400::Processor_FC_APS},
    {"Config.Processor_FC_120 =%s", &SConfigurationTq4400::Processor_FC_120},
    {"Config.Processor_FC_DIA =%s", &SConfigurationTq4400::Processor_FC_DIA},
};

// Returns an owned string; the temporary lasts until the end of the calling expression, so its
// c_str() may be passed straight to Ecrit but not kept.
std::string Formate(const char* format, auto... arguments)
{
    CTracerString text;
    text.AppendFormat(format, arguments...);
    return text.Texte();
}

} // namespace

CScannerTq4400Config::CScannerTq4400Config(const void* record, std::size_t size)
{
    // A null record leaves every field zero, and a longer one is cut at 52 bytes so the copy
    // cannot overrun the member.
    if (record)
        std::memcpy(&m_Configuration, record, std::min(size, sizeof m_Configuration));
}

const char* CScannerTq4400Config::NomProcesseur(int code)
{
    // The results are string literals, so callers may keep the pointer without owning it.
    switch (code)
    {
    case 2:
        return "ATMEGA8";
    case 1:
        return "AT4433";
    default:
        return "?????";
    }
}

void CScannerTq4400Config::Ecrit(bool trace, const char* line)
{
    if (m_pSortie)
        m_pSortie->AjouteLigne(line);
    // The line is an argument of "%s", so a percent sign inside it is printed and not interpreted.
    if (trace)
        TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "%s", line);
}

void CScannerTq4400Config::Decode(bool trace)
{
    const SConfigurationTq4400& c = m_Configuration;
    // The separator is for the display only.
    Ecrit(false, SEPARATEUR);
    Ecrit(trace, Formate("CFG.Updated=%d", c.bUpdated).c_str());
    for (const SLigneVersion& line : LIGNES_VERSIONS)
    {
        const SVersionConfiguration& v = c.*line.version;
        // The release is rebuilt from its two bytes, low one first: 0x02, 0x01 gives 2 + 256 =
        // 258.
        const CSmartVersion version(v.majeur, v.mineur, v.Donne_Release());
        Ecrit(trace, Formate(line.format, version.Donne_Texte()).c_str());
    }
    Ecrit(trace, Formate("Config.IdScsiSwitch     =%d", c.IdScsiSwitch).c_str());
    for (const SLigneProcesseur& line : LIGNES_PROCESSEURS)
        Ecrit(trace, Formate(line.format, NomProcesseur(c.*line.code)).c_str());
}
