#pragma once

#include <vector>

// A batch test's definition: the sub-tests it runs, when it stops early and
// whether sub-tests already Accepted are passed over.
class CDiagBatch
{
  public:
    enum eModeArret
    {
        ARRET_SUR_REJET = 0,
        ARRET_SUR_ACCEPTATION = 1,
        SANS_ARRET = 2,
    };

    // A type outside the batch table gives an empty list.
    CDiagBatch(int type, int modeArret, int reprise);

    void SetType(int type);
    void Add(int test) { m_vSousTests.push_back(test); }

    int Donne_Type() const { return m_nType; }
    int Donne_NbSousTests() const { return static_cast<int>(m_vSousTests.size()); }
    int Donne_SousTest(int position) const { return m_vSousTests.at(static_cast<std::size_t>(position)); }
    int Donne_ModeArret() const { return m_nModeArret; }
    int Donne_Reprise() const { return m_nReprise; }

  private:
    int m_nType = -1;
    int m_nModeArret = 0;
    int m_nReprise = 1;
    std::vector<int> m_vSousTests;
};
