#pragma once

#include <string>
#include <vector>

// The three values scanbench takes from its command line. Every parameter is
// tried against the three forms; a later one overrides an earlier one.
class CMonCommandLineInfo
{
  public:
    void ParseParam(const std::string& parametre);
    void Parse(const std::vector<std::string>& parametres);

    std::string m_strNomScanner; // "Name=<rest>", case-sensitive; may be empty
    std::string m_strNomLogin;   // first word after "Login="
    std::string m_strNomLangue;  // first word after "Language="
};
