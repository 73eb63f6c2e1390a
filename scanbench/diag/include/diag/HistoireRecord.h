#pragma once

#include <map>
#include <string>

// What a scanner's record knows of its own history. The record gets an identity at its first write and counts
// its writes under its lock; a copy it makes (the flash copy) carries both as they were when it was taken.
// Such a copy at or below the record's count is already in the record, and so is a copy of another history
// once the record has merged it: neither is merged again, so no time decides between two writes the record
// has ordered by its lock. The lines are unknown to older readers, which ignore them.
struct SHistoireRecord
{
    static constexpr const char* CLE_ID = "Record_History";
    static constexpr const char* CLE_ECRITURES = "Record_Writes";
    static constexpr const char* CLE_REPRISES = "Record_Merged";

    // Empty for a file written without it: a history of its own at count 0, unknown to any other.
    std::string id;
    long long ecritures = 0;
    // The copies of other histories merged into this record: by history, the highest count merged.
    std::map<std::string, long long> reprises;

    // From a file's lines, by key as every value of the file is read; what does not read is left unset.
    static SHistoireRecord Lit(const std::string& contenu);
    // A new identity, unlike any other record's.
    static std::string NouvelId();
    // The lines of the file, each ending in a new line; nothing without an identity.
    std::string Lignes() const;
    // Whether everything of that copy is in this record already.
    bool Contient(const SHistoireRecord& copie) const;
    // The copy merged into this record: it is in it from its next write on.
    void Reprend(const SHistoireRecord& copie);
};
