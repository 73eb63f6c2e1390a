#pragma once

#include <map>
#include <set>
#include <string>

// What a scanner's record knows of its own history. The record gets an identity at its first write, counts
// its writes under its lock and gives each write a token of its own; a copy it makes (the flash copy) is the
// file of one write, and the record lists the tokens of its writes that went out so. A copy is in the record
// only when the record holds that very write: a file restored from an older backup, or copied to another PC,
// no longer lists the writes made after it, so their copies are taken as copies from outside. A copy from
// outside is merged once and remembered by its token, or by a digest of its bytes when an older version wrote
// it without one, so no time decides twice between writes the record has ordered by its lock. The lines are
// unknown to older readers, which ignore them.
struct SHistoireRecord
{
    static constexpr const char* CLE_ID = "Record_History";
    static constexpr const char* CLE_ECRITURES = "Record_Writes";
    static constexpr const char* CLE_JETON = "Record_Token";
    static constexpr const char* CLE_COPIEES = "Record_Copies";
    static constexpr const char* CLE_PRISES = "Record_Taken";
    // Written by the version before tokens: the copies of other histories merged, by count.
    static constexpr const char* CLE_REPRISES = "Record_Merged";

    // Empty for a file written without it: a history of its own at count 0, unknown to any other.
    std::string id;
    long long ecritures = 0;
    // This write's token; empty in a file written before tokens.
    std::string jeton;
    // The tokens of this record's writes copied out.
    std::set<std::string> copiees;
    // The copies from outside merged: by token, or by digest for a copy without one.
    std::set<std::string> prises;
    // The version before tokens: by history, the highest count merged.
    std::map<std::string, long long> reprises;
    // A digest of the file's bytes, which names a copy written without a token.
    std::string empreinte;

    // From a file's lines, by key as every value of the file is read; what does not read is left unset.
    static SHistoireRecord Lit(const std::string& contenu);
    // A new identity or token, unlike any other record's.
    static std::string NouvelId();
    // The lines of the file, each ending in a new line; nothing without an identity.
    std::string Lignes() const;
    // Whether everything of that copy is in this record already.
    bool Contient(const SHistoireRecord& copie) const;
    // The copy merged into this record: it is in it from its next write on.
    void Reprend(const SHistoireRecord& copie);
    // The next write: counted, with a token of its own.
    void NouvelleEcriture();
};
