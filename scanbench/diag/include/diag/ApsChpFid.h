#pragma once

// The rules of the "APS FID" dialog apart from its controls: the FID number, FID1 x 1000 + FID2, in
// two fields of three digits each.
class CApsChpFid
{
  public:
    static constexpr int CHAMP_PREMIER = 0;
    static constexpr int CHAMP_SECOND = 1;

    explicit CApsChpFid(int fid = 0) : m_nPremier(fid / 1000), m_nSecond(fid % 1000) {}

    int Donne_Premier() const { return m_nPremier; }
    int Donne_Second() const { return m_nSecond; }
    int Donne_Fid() const { return m_nPremier * 1000 + m_nSecond; }

    // Both fields as they read after one of them changed: the changed one keeps its first three
    // digits (the field then shows that value); true when it is full and the focus moves on.
    bool Change(int champ, int premier, int second);

  private:
    int m_nPremier;
    int m_nSecond;
};
