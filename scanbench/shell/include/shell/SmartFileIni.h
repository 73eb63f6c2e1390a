#pragma once

#include <string>
#include <string_view>

// Brings a settings file to the program's version: a file of another version
// (or none) is replaced by the built-in default text, the old one kept under
// its name with the date and time appended. Nothing already saved is lost and
// the file is never missing: under the file's lock the old one is copied to
// its dated name, then the new text replaces it whole; an old file that
// cannot be kept stays in place and in use.
class CSmartFileIni
{
  public:
    CSmartFileIni(const std::string& file, const std::string& version, std::string_view defaultText);

    bool EstRegenere() const { return m_Regenere; }
    // The file needed regenerating but stayed as it was (the old file could
    // not be kept, or the new text not written).
    bool EstEchecRegeneration() const { return m_Echec; }

    // "<folder>/<name>_%Y-%m-%d_%H-%M-%S<extension>" for the current local time.
    static std::string NomSauvegarde(const std::string& file);

  private:
    void Regenere(const std::string& file, const std::string& version, std::string_view defaultText);

    bool m_Regenere = false;
    bool m_Echec = false;
};
