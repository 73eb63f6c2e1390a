#pragma once

#include <string>
#include <vector>

// One operator profile of "Login.cst": which pages the main sheet shows and
// how the start-up and the diagnostic pages behave for it.
class CLogin
{
  public:
    CLogin() = default;
    CLogin(const CLogin&) = default;
    CLogin& operator=(const CLogin&) = default;
    virtual ~CLogin() = default;

    std::string m_strDisplayName = "Unknown";
    std::string m_strInternalName = "Unknown";
    std::string m_strLoginName; // in capitals
    bool m_bAutoBoot = false;
    bool m_bSuperUser = false;
    bool m_bMiddleResForAspkDiag = false;
    bool m_bAdvanceScanUser = false;
    bool m_bNoBatchInDiagTitle = false;
    bool m_bAdvanceDiagnostic = false;
    bool m_bDiagTopicFiltering = false;
    std::vector<int> m_vPages;
};
