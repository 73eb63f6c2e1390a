#pragma once

#include <functional>
#include <iosfwd>
#include <string>

// A text file the caller has open (the diagnostic file), with its name for
// the error log. A stream error is traced as the system traced its file
// exceptions ("CFileStatus Status failed on %s (%s)", origin "ScanDiag"), and
// the operation then carries on as if nothing had been found.
class CFichierTexte
{
  public:
    CFichierTexte(std::iostream& stream, std::string name) : m_Flux(stream), m_Nom(std::move(name)) {}

    const std::string& Donne_Nom() const { return m_Nom; }
    std::iostream& Donne_Flux() { return m_Flux; }

    // From the start of the file, hands each line (without its end) to visit
    // until visit answers true; false when no line was taken.
    bool ParcourtDepuisLeDebut(const std::function<bool(const std::string&)>& visit);
    // Writes the text where the file stands; false (traced) on failure.
    bool Ecrit(const std::string& text);

  private:
    void TraceEchec(int cause) const;

    std::iostream& m_Flux;
    std::string m_Nom;
};
