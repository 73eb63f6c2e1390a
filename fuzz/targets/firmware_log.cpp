#include "fuzz_input.h"

#include "runtime/ScannerTq4400Log.h"

#include <string>

// The firmware log block as the scanner returns it, whole or cut short.
namespace
{

class Lines : public CScannerTq4400LogInterface
{
  public:
    void AjouteLigne(const char* line) override { total += std::string(line).size(); }
    std::size_t total = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Lines lines;
    CScannerTq4400Log log(data, size, &lines);
    log.Decode(false);
    const int start = log.Donne_IndexDepart();
    for (int index : {start, start + 1, -1, 0, 999, 1000})
        log.Entree(index).TexteComplet();
    return 0;
}
