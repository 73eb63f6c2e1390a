// A host sees only the driver's flat entry points: no C++ symbol of the driver, nor of a template it
// instantiates, leaks out of the shared library.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{

// Runs nm on the built library and checks its dynamic symbol table from two sides. SymbolesDefinis
// turns nm's text into Symbole records, and each test reads them afresh: one rejects mangled names
// and functions without the interface's prefix, the other compares the exported functions with a
// fixed list. Adding or removing an interface function therefore means editing that list too.
struct Symbole
{
    // nm's one-letter class: T is a global symbol in the code section, W a weak one, the usual
    // form of template instantiations and inline functions.
    char type;
    std::string nom;
};

// "value type name" lines of `nm -D --defined-only`; false when nm did not run through.
bool SymbolesDefinis(const std::string& bibliotheque, std::vector<Symbole>& symboles)
{
    // nm's own messages are dropped, so its failure shows only in the exit status read at the end.
    FILE* sortie = ::popen(("nm -D --defined-only '" + bibliotheque + "' 2>/dev/null").c_str(), "r");
    if (!sortie)
        return false;
    char ligne[1024];
    while (std::fgets(ligne, sizeof ligne, sortie))
    {
        std::istringstream mots(ligne);
        std::string valeur, type, nom;
        // A line with fewer than three fields is skipped. "0000000000001139 T ZSCAN_scan" gives
        // type 'T' and that name; a successful extraction is never empty, so type[0] exists.
        if (mots >> valeur >> type >> nom)
            symboles.push_back({type[0], nom});
    }
    // popen succeeds once the shell starts, even if nm is not installed; that case surfaces here
    // as exit status 127.
    const int etat = ::pclose(sortie);
    return WIFEXITED(etat) && WEXITSTATUS(etat) == 0;
}

} // namespace

TEST(Exports, TheSharedLibraryExportsNoCppSymbol)
{
    const std::string bibliotheque = TQ4400_LIBRARY;
    ASSERT_TRUE(std::filesystem::is_regular_file(bibliotheque)) << bibliotheque;
    std::vector<Symbole> symboles;
    ASSERT_TRUE(SymbolesDefinis(bibliotheque, symboles)) << "nm -D --defined-only " << bibliotheque;
    for (const Symbole& s : symboles)
    {
        // rfind from position 0 can match only at the start: "_ZN1AC1Ev" gives 0 and fails, while
        // a name with _Z further in passes.
        EXPECT_NE(s.nom.rfind("_Z", 0), 0u) << "C++ symbol exported: " << s.nom;
        // Any function a host can find is one of the interface's.
        if (s.type == 'T' || s.type == 'W')
        {
            EXPECT_EQ(s.nom.rfind("ZSCAN_", 0), 0u) << "function exported: " << s.nom;
        }
    }
}

TEST(Exports, EveryInterfaceFunctionIsExported)
{
    std::vector<Symbole> symboles;
    ASSERT_TRUE(SymbolesDefinis(TQ4400_LIBRARY, symboles));
    std::set<std::string> exportees;
    // Weak functions are left out, so an interface function exported as W would count as absent.
    for (const Symbole& s : symboles)
        if (s.type == 'T')
            exportees.insert(s.nom);
    const std::set<std::string> attendues = {
        "ZSCAN_enumerate_scanners",
        "ZSCAN_open_scanner",
        "ZSCAN_close_scanner",
        "ZSCAN_check_config_code",
        "ZSCAN_reset_and_init",
        "ZSCAN_control_scanner",
        "ZSCAN_set_msg_window",
        "ZSCAN_get_msg_window",
        "ZSCAN_get_film_presence",
        "ZSCAN_get_film_presence_on_period",
        "ZSCAN_get_cartridge_presence",
        "ZSCAN_set_resolution",
        "ZSCAN_get_resolution",
        "ZSCAN_get_document_type",
        "ZSCAN_set_document_media",
        "ZSCAN_get_document_media",
        "ZSCAN_get_supported_document_sizes_for_resolution",
        "ZSCAN_get_supported_document_sizes",
        "ZSCAN_set_document_size",
        "ZSCAN_get_document_size",
        "ZSCAN_set_spk_state",
        "ZSCAN_get_spk_state",
        "ZSCAN_set_hr_output_formatstring",
        "ZSCAN_set_first_document_index",
        "ZSCAN_get_first_document_index",
        "ZSCAN_force_calibration",
        "ZSCAN_prescan",
        "ZSCAN_scan",
        "ZSCAN_cancel_current_cycle",
        "ZSCAN_get_document_count",
        "ZSCAN_set_selection_state",
        "ZSCAN_get_document_printability",
        "ZSCAN_get_film_barcode",
        "ZSCAN_get_document_barcode",
        "ZSCAN_get_film_dmin",
        "ZSCAN_get_aps_optical_par",
        "ZSCAN_get_mtr_processed_frame",
        "ZSCAN_get_mtr_raw_frame",
        "ZSCAN_get_document_prescan_dib",
        "ZSCAN_get_prescan_band_dib",
        "ZSCAN_get_scanned_image_path",
        "ZSCAN_get_theorical_dib_size",
        "ZSCAN_set_frame_offset",
        "ZSCAN_get_frame_offset",
        "ZSCAN_recalculate_framing",
        "ZSCAN_get_manual_framing_capabilities",
        "ZSCAN_set_frame_positions",
    };
    // Set equality fails both on a listed name that is not exported and on an exported function
    // that is not listed.
    EXPECT_EQ(exportees, attendues);
}
