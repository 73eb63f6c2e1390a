#pragma once

#include "scanner/ScannerTq4400.h"

#include <string>
#include <vector>

// One way a firmware download fails, and the reason the page gives on the line after its own.
struct RefusTelechargement
{
    const char* name;
    CScannerTq4400* scanner;
    std::string path; // as typed, under the root
    bool refused;     // the scanner fails the first record
    std::string reason;
};

// The ways every page that downloads a file into the scanner fails, with the reasons of their one path
// rule: a missing file, a folder, a damaged file (the test writes "HEX/short.hex"), no scanner object, a
// scanner never opened (absent) and a transfer the scanner refuses. bon: a good file as typed, fichierBon:
// where it lies.
inline std::vector<RefusTelechargement> RefusTelechargements(const auto& root, CScannerTq4400* scanner,
                                                             CScannerTq4400* absent, const std::string& bon,
                                                             const std::string& fichierBon)
{
    return {
        {"missing file", scanner, "HEX/missing.hex", false,
         "File not found: " + root.file("HEX/missing.hex")},
        {"folder", scanner, "HEX", false, "Not a file: " + root.file("HEX")},
        {"damaged file", scanner, "HEX/short.hex", false,
         "Not a valid HEX file: " + root.file("HEX/short.hex") +
             " (line 1: no end-of-file record (file truncated?))"},
        {"no scanner object", nullptr, bon, false, "No scanner"},
        {"scanner never opened", absent, bon, false, "No scanner"},
        {"transfer refused", scanner, bon, true, "The scanner did not take the file " + fichierBon},
    };
}
