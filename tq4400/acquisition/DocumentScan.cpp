#include "acquisition/DocumentScan.h"

SourceDocumentScan SourceDocumentsPrescan([[maybe_unused]] CScannerTq4400& scanner)
{
    // The prescan records do not hold the frame's rows on the strip yet: no document to scan from.
    return [](int, SDocumentScan&) { return false; };
}
