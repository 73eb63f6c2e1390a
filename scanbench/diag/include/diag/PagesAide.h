#pragma once

#include <string>
#include <vector>

// The help pages of the diagnostic tests, written from the engine's own tables (catalogue, procedure
// kinds, media, batches) and the limits of a constants file: one page per test under the name the
// diagnostic page asks for, and one page per topic of the technician's filter.
struct SPageAide
{
    std::string fichier; // file name, "<name>.htm"
    std::string html;
};

std::vector<SPageAide> PagesAideDiagnostic(const std::string& fichierConstantes);

// Writes every page into the folder (made when missing); false with the cause when a page cannot be
// written whole.
bool EcritPagesAide(const std::string& dossier, const std::string& fichierConstantes, std::string& erreur);
