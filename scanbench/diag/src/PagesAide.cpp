#include "diag/PagesAide.h"

#include "diag/Diagnostic.h"
#include "diag/TablesDiagnostic.h"

#include "toolbase/NomFichierPortable.h"

#include "platform/profile.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

namespace
{

// What each procedure kind is for, as the operator needs to know it before running it.
struct SBut
{
    int premier;
    int dernier;
    const char* texte;
};
constexpr std::array<SBut, 62> BUTS = {{
    {1, 2, "Runs its sub-tests one after the other, in the order listed below."},
    {3, 3, "Sets the scanner's model, which decides the carriers, resolutions and tests it offers."},
    {4, 4,
     "Downloads the firmware file into the module and checks that the module answers with its new version."},
    {5, 5, "Reads the firmware versions of the scanner's modules and compares them with the expected ones."},
    {6, 6, "Measures the power supply's 5 V, 8 V, 17 V and 24 V outputs."},
    {7, 7, "Checks the electric safety of the scanner: the protective earth's resistance."},
    {8, 8, "Checks the SCSI address switch of the scanner."},
    {9, 9, "Lights the front LEDs in turn; the operator checks that each one lights."},
    {10, 10, "Drives the lamp from 0 V to 20 V and measures the light it gives at each step."},
    {11, 11, "Finds the filter wheel's positions and measures the light through each filter."},
    {12, 12, "Adjusts the lamp's point of operation through the filters; the operator judges the result."},
    {13, 17,
     "Measures the CCD line in the given colour: level, evenness from top to bottom, noise, dust and waves."},
    {18, 19, "Measures the red CCD channel's integration time for the carrier's film and resolutions."},
    {20, 20, "Measures the CCD line in infrared: level, evenness, noise, dust and waves."},
    {21, 21, "Measures and sets the black offsets of the CCD's channels."},
    {22, 22, "Checks that the carrier's motor turns in the direction it is driven."},
    {23, 24, "Measures the motor's current in both directions against its ideal range."},
    {25, 25, "Lights the carrier's LEDs under command; the operator checks them."},
    {26, 26, "Calibrates the carrier's film detection LED and its threshold."},
    {27, 27, "Drives the film forward and back and measures the encoder's pulses and their regularity."},
    {28, 28, "Measures the film transport's play between the two directions."},
    {29, 29, "Checks the carrier's jam sensor."},
    {30, 30, "Scans the sharpness target and finds the lens position of best sharpness."},
    {31, 31, "Prescans in infrared; the operator looks at the picture."},
    {32, 33, "Measures the magnification ratio between the colour and the infrared images."},
    {34, 37, "Measures the sharpness across the picture (top, middle, bottom) and the lens coefficient."},
    {38, 41, "Focuses the lens on the target and records the lens positions."},
    {42, 42, "Calculates the camera spacer that brings the lens to its range."},
    {43, 43, "Scans in infrared; the operator looks at the picture."},
    {44, 44, "Measures the vertical offset of the film window on the CCD line."},
    {45, 45, "Measures the position of the DX barcode reader against the film."},
    {46, 46, "Scans a frame for flares; the operator judges them."},
    {47, 47, "Reads the DX barcode of the film; the operator compares it with the film."},
    {48, 48, "Measures the horizontal offsets of frames along the film."},
    {49, 49, "Calibrates the encoder signal's peak and wave thresholds."},
    {50, 50, "Measures the offsets between the colour and the infrared images along and across the film."},
    {51, 51, "Scans the scratched film and checks that defect removal removes the scratches."},
    {52, 52, "Scans the dusty film with and without defect removal; the operator judges the removal."},
    {53, 53, "Runs scans again and again for an endurance test; the operator judges the result."},
    {54, 55, "Checks the APS cartridge mechanics: the gear motor's current and the cartridge door."},
    {56, 57,
     "Measures the APS offsets between the LED and the CCD, and between the perforation and the frame."},
    {58, 60, "Reads the APS film's magnetic track, barcode or print format."},
    {61, 65,
     "Checks the slide carriage: the autofocus encoder, its zero, the carriage switch and the motor's "
     "inertia."},
    {66, 66, "Saves the diagnostic results and the scanner's files."},
    {67, 67, "Measures the prescan's over-exposure compensation in red, green and blue."},
    {68, 69, "Scans the reference film and measures its densities and colours."},
    {70, 70, "A test without a procedure: the operator judges it."},
    {71, 71, "Shows scanned pictures for the operator to look at."},
    {72, 72, "Checks the carrier's belt and its motor start."},
    {73, 74, "Measures the carrier's LED threshold, once or by polling."},
    {75, 75, "Calibrates the encoder signal's analysis."},
    {76, 78, "Dumps the scanner's film level, intensity or datagram records for analysis."},
    {79, 80, "Checks the filter wheel's stability and tunes its positions."},
    {81, 87, "Measures the CCD line in the dark (black level) in the given channel."},
    {88, 91, "Measures the CCD line without film in the given channel."},
    {92, 92, "Scans without stopping between frames."},
    {93, 94, "Checks the slide autofocus and its position."},
    {95, 96, "Measures the mean density of the film zone, or the white edge of the frame."},
    {97, 97, "A test without a procedure: the operator judges it."},
    {98, 102, "Measures the black edges around the scanned frame."},
    {103, 105, "Cycles the filter disk or the lamp intensity for a development or endurance run."},
    {106, 110, "Measures the light intensity at every resolution of the carrier, or the CCD's noise."},
}};

const char* But(int genre)
{
    for (const SBut& but : BUTS)
        if (genre >= but.premier && genre <= but.dernier)
            return but.texte;
    return "A test without a procedure: the operator judges it.";
}

constexpr std::array<const char*, 5> THEMES = {"Scanner", "135", "APS", "120", "Slide"};

std::string Echappe(const std::string& texte)
{
    std::string sortie;
    for (const char c : texte)
        switch (c)
        {
        case '&':
            sortie += "&amp;";
            break;
        case '<':
            sortie += "&lt;";
            break;
        case '>':
            sortie += "&gt;";
            break;
        case '"':
            sortie += "&quot;";
            break;
        case '\n':
            sortie += "<br>\n";
            break;
        default:
            sortie += c;
        }
    return sortie;
}

std::string Entete(const std::string& titre)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + Echappe(titre) +
           "</title></head>\n<body>\n<h1>" + Echappe(titre) + "</h1>\n";
}

std::string FichierDe(const std::string& nom)
{
    return NomFichierPortable(nom) + ".htm";
}

std::string Verdict(const CDiagnostic& test, int manuel)
{
    if (test.IsBatch())
        return "<p><b>Accepted</b> when every sub-test is Accepted (or not needed on this scanner). "
               "<b>Rejected</b> as soon as a sub-test is Rejected.</p>\n";
    if (manuel)
        return "<p>The operator gives the verdict: <b>Accept</b> when the result is as described above, "
               "<b>Reject</b> otherwise.</p>\n";
    return "<p><b>Accepted</b> when every measure lies within its limits below. <b>Rejected</b> when a "
           "measure "
           "lies outside them, or when the scanner or the medium does not allow the test to end.</p>\n";
}

std::string Limites(const std::string& fichierConstantes, const std::string& section)
{
    const platform::ProfilePairs cles = platform::profile_section(fichierConstantes, section);
    if (cles.empty())
        return "<p>No limits for this test in the constants file (section [" + Echappe(section) + "]).</p>\n";
    std::string html = "<h2>Limits</h2>\n<p>From the constants file, section [" + Echappe(section) +
                       "]:</p>\n<table border=\"1\" cellpadding=\"3\">\n";
    for (const auto& [cle, valeur] : cles)
        html += "<tr><td>" + Echappe(cle) + "</td><td>" + Echappe(valeur) + "</td></tr>\n";
    return html + "</table>\n";
}

std::string PageTest(const CDiagnostic& test, const SLigneCatalogue& ligne,
                     const std::string& fichierConstantes)
{
    const SGenreProcedure* genre = GenreProcedure(ligne.nGenre);
    const int manuel = genre ? genre->nManuel : 1;
    std::string html = Entete(test.Donne_Nom());
    html += "<p>Test " + std::to_string(ligne.nId) + " (" + Echappe(ligne.szNom) + "), topic " +
            THEMES[static_cast<std::size_t>(ligne.nTheme) % THEMES.size()] + ", procedure " +
            std::to_string(ligne.nGenre) + " version " + Echappe(test.Donne_Version().Donne_Texte()) +
            ".</p>\n";
    html += "<h2>Purpose</h2>\n<p>" + Echappe(But(ligne.nGenre)) + "</p>\n";
    if (const SLigneBatch* batch = BatchDuTest(ligne.nId))
    {
        html += "<h2>Sub-tests</h2>\n<ol>\n";
        for (const int sousTest : batch->vSousTests)
        {
            const CDiagnostic sous(sousTest, nullptr, nullptr, nullptr);
            html += "<li><a href=\"" + Echappe(FichierDe(sous.Donne_Nom())) + "\">" +
                    Echappe(sous.Donne_Nom()) + "</a></li>\n";
        }
        html += "</ol>\n";
    }
    else
        html += "<h2>Instructions</h2>\n<p>" + Echappe(test.Donne_Instructions()) + "</p>\n";
    html += "<h2>Verdict</h2>\n" + Verdict(test, manuel);
    if (genre && std::strcmp(genre->szEntete, "No Measures") != 0)
        html += "<p>Measures: " + Echappe(genre->szEntete) + "</p>\n";
    if (!test.IsBatch())
        html += Limites(fichierConstantes, test.Donne_NomSection());
    return html + "</body></html>\n";
}

} // namespace

std::vector<SPageAide> PagesAideDiagnostic(const std::string& fichierConstantes)
{
    std::vector<SPageAide> pages;
    std::map<int, std::string> parTheme;
    for (const SLigneCatalogue& ligne : Catalogue())
    {
        const CDiagnostic test(ligne.nId, nullptr, nullptr, nullptr);
        const std::string html = PageTest(test, ligne, fichierConstantes);
        pages.push_back({FichierDe(test.Donne_Nom()), html});
        // A login without "Batch" in its titles asks for the batch's page under that name.
        if (const std::size_t marque = test.Donne_Nom().find("[Batch ");
            test.IsBatch() && marque != std::string::npos)
            pages.push_back({FichierDe(std::string(test.Donne_Nom()).replace(marque, 7, "[")), html});
        parTheme[ligne.nTheme] += "<li><a href=\"" + Echappe(FichierDe(test.Donne_Nom())) + "\">" +
                                  Echappe(test.Donne_Nom()) + "</a></li>\n";
    }
    for (std::size_t theme = 0; theme < THEMES.size(); ++theme)
        pages.push_back({FichierDe(THEMES[theme]), Entete(std::string(THEMES[theme]) + " tests") + "<ul>\n" +
                                                       parTheme[static_cast<int>(theme)] +
                                                       "</ul>\n</body></html>\n"});
    return pages;
}

bool EcritPagesAide(const std::string& dossier, const std::string& fichierConstantes, std::string& erreur)
{
    std::error_code code;
    std::filesystem::create_directories(dossier, code);
    if (code)
    {
        erreur = dossier + ": " + code.message();
        return false;
    }
    for (const SPageAide& page : PagesAideDiagnostic(fichierConstantes))
    {
        const std::filesystem::path chemin = std::filesystem::path(dossier) / page.fichier;
        std::ofstream sortie(chemin, std::ios::binary | std::ios::trunc);
        sortie << page.html;
        sortie.close();
        if (!sortie)
        {
            erreur = chemin.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}
