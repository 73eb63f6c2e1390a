#pragma once

#include "diag/LigneResultat.h"

#include <string>

// How a test's line of a copy from outside a scanner's record (the scanner's flash copy, a file loaded from a
// disc, the record kept while the scanner had no serial) goes into the record. Within one record the last
// writer under its lock wins; between two records only the verdicts' times can order them. An undated line,
// of the older form without times or written back so, is older than any dated one; an end time that is no
// time never wins.
namespace fusion_record
{

bool EstVerdict(const SLigneResultat& ligne);
// No verdict and no time: a test never judged, or judged before times were kept and since cleared.
bool EstVierge(const SLigneResultat& ligne);

// The copy read without the technician asking (the flash copy, a record that gets its scanner's name): its
// line is taken only where it is strictly later than the record's, or where the record holds nothing of the
// test. A Reset's or an invalidation's dated line thus keeps an older verdict from coming back. An empty
// record line: the record has none for the test.
bool PrendCopie(const std::string& record, const std::string& copie);

enum class eChargement
{
    PRISE,
    // The record holds a later verdict: it stays, and the technician is told.
    GARDEE_PLUS_RECENTE,
    // The copy holds no verdict of the test: the record's line stays.
    IGNOREE,
};

// A file the technician loads: a verdict of the copy is taken where the record holds no verdict (after a
// Reset too: the copy is his way back) or an older one.
eChargement PrendChargement(const std::string& record, const std::string& copie);

} // namespace fusion_record
