#pragma once

#include "diag/AideProcedures.h"

#include <string>
#include <vector>

class CDiagnostic;

// The help pages of the diagnostic tests, written from the engine's own tables (catalogue, procedure
// kinds, media, batches) and the limits the tests read from a constants file: one page per test under
// the name the diagnostic page asks for, and one page per topic, which each test's page links to.
struct SPageAide
{
    std::string fichier; // file name, "<name>.htm"
    std::string html;
};

// The help languages and their folders under "Help/Diagnostics": "En" and "Fr".
enum class eLangueAide
{
    Anglais,
    Francais,
};
const char* DossierLangueAide(eLangueAide langue);

// The page's verdict paragraphs for the test: a batch's by its stop mode; otherwise the sentence of where
// its kind's verdict comes from, the kind's own detail, the run's endings its test may meet (the lost
// scanner, the acquisition's failures), and, for a kind the procedure judges whose manual flag is set,
// that the operator may still change the verdict.
std::string ParagrapheVerdict(const CDiagnostic& test, eLangueAide langue);
// The opening sentence (HTML) of the verdict of every kind whose verdict comes from there.
std::string PhraseSourceVerdict(eSourceVerdict source, eLangueAide langue);
// The sentence that says the operator may still change a verdict the procedure gave.
std::string PhraseVerdictModifiable(eLangueAide langue);
// A result text as a page quotes it: each printf conversion, a value of the run, written "…".
std::string CitationResultat(const std::string& format);

std::vector<SPageAide> PagesAideDiagnostic(const std::string& fichierConstantes, eLangueAide langue);

// Writes every page of the language into the folder (made when missing), then the mark of the
// constants they were written from; false with the cause when a page cannot be written whole.
bool EcritPagesAide(const std::string& dossier, const std::string& fichierConstantes, eLangueAide langue,
                    std::string& erreur);

// Writes the pages of both languages into their folders under the help folder ("Help/Diagnostics").
bool EcritPagesAideLangues(const std::string& dossierAide, const std::string& fichierConstantes,
                           std::string& erreur);

// Writes the language's pages again when the folder's mark does not match the constants file as it
// stands (the technician changed a limit, or the pages came from other constants); true when the pages
// are up to date.
bool RafraichitPagesAide(const std::string& dossier, const std::string& fichierConstantes, eLangueAide langue,
                         std::string& erreur);
