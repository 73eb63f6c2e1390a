/*
 * Hands the raw input to the status decoder as the record itself, renders it line by line, then
 * reads single offsets directly. Texts supplies a wording for each code and Lines receives the
 * finished lines, so both must outlive the decoder that holds their addresses.
 */
#include "fuzz_input.h"

#include "runtime/ScannerTq4400Status.h"

#include <string>

// The scanner's status record, whole or cut short, rendered line by line.
namespace
{

class Texts : public CScannerTq4400StatusTextes
{
  public:
    std::string GetModeText(int mode) const override { return "mode " + std::to_string(mode); }
    std::string GetLedText(int led) const override { return "led " + std::to_string(led); }
    std::string GetGS_WarningText(int warning) const override { return "warning " + std::to_string(warning); }
    std::string GetGS_ErrorText(int code) const override { return "error " + std::to_string(code); }
    std::string GetGS_ActionText(int action) const override { return "action " + std::to_string(action); }
};

class Lines : public CScannerTq4400StatusInterface
{
  public:
    // Building the string walks the line up to its null, so the whole line is read.
    void AjouteLigne(const char* line) override { total += std::string(line).size(); }
    std::size_t total = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Texts texts;
    Lines lines;
    CScannerTq4400Status status(&texts, data, size);
    status.AffecteInterface(&lines);
    status.Affiche(false);
    // The first offset past the input is size, tried whatever the record's length.
    for (std::size_t offset : {std::size_t{0}, size, std::size_t{1228}, std::size_t{1231}, std::size_t{5000}})
    {
        status.Octet(offset);
        status.Mot32(offset);
        status.Ligne(offset);
    }
    return 0;
}
