/*
 * Decides, line by line, whether a copy's test result replaces the record's. PrendCopie lets only
 * a strictly later end win over a record line that already holds something, while PrendChargement
 * demands a verdict in the copy and tells a refused one from a record kept as newer. Both ignore a
 * copy that is empty or identical.
 */
#include "diag/FusionRecord.h"

#include <limits>

namespace fusion_record
{
namespace
{

constexpr std::time_t SANS_DATE = std::numeric_limits<std::time_t>::min();

// The end time a line ranks by; an undated line ranks below every dated one.
std::time_t Rang(const SLigneResultat& ligne)
{
    return ligne.avecHeures && ligne.fin != 0 ? ligne.fin : SANS_DATE;
}

} // namespace

bool EstVerdict(const SLigneResultat& ligne)
{
    return ligne.etat == "Accepted" || ligne.etat == "Rejected" || ligne.etat == "Useless";
}

bool EstVierge(const SLigneResultat& ligne)
{
    return !EstVerdict(ligne) && Rang(ligne) == SANS_DATE;
}

bool PrendCopie(const std::string& record, const std::string& copie)
{
    const SLigneResultat c = ligne_resultat::Lit(copie);
    if (copie.empty() || c.finIllisible || copie == record)
        return false;
    const SLigneResultat r = ligne_resultat::Lit(record);
    if (record.empty() || EstVierge(r))
        return EstVerdict(c) || Rang(c) != SANS_DATE;
    // Strict, so a tie keeps the record: two undated verdicts both rank SANS_DATE and the copy is
    // refused.
    return Rang(c) > Rang(r);
}

eChargement PrendChargement(const std::string& record, const std::string& copie)
{
    const SLigneResultat c = ligne_resultat::Lit(copie);
    if (copie.empty() || c.finIllisible || !EstVerdict(c) || copie == record)
        return eChargement::IGNOREE;
    const SLigneResultat r = ligne_resultat::Lit(record);
    if (record.empty() || !EstVerdict(r))
        return eChargement::PRISE;
    // Here a tie goes to the copy, two undated verdicts included.
    return Rang(r) > Rang(c) ? eChargement::GARDEE_PLUS_RECENTE : eChargement::PRISE;
}

} // namespace fusion_record
