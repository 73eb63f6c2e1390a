#pragma once

#include "runtime/ScannerTq4400ConfigInterface.h"
#include "runtime/ScannerTq4400LogInterface.h"
#include "runtime/ScannerTq4400StatusInterface.h"

#include <functional>
#include <string>
#include <vector>

class CScannerTq4400;

// The "Status & Log" page: the scanner's status record, configuration record
// and firmware log, read on command and shown decoded as lines of one list.
// The page is the three decoders' sink; lines accumulate until Clear Page.
class CStatusPage : public CScannerTq4400StatusInterface,
                    public CScannerTq4400LogInterface,
                    public CScannerTq4400ConfigInterface
{
  public:
    static constexpr unsigned IDD = 187;
    static constexpr int IDC_LISTE = 1436;
    static constexpr int IDC_SHOW_STATUS = 1434;
    static constexpr int IDC_SHOW_LOG = 1437;
    static constexpr int IDC_CLEAR_PAGE = 1435;

    // What the list shows while a decoder writes (hidden) and after (shown).
    using Visibilite = std::function<void(bool visible)>;

    // scanner: the application's scanner object, possibly unopened or null.
    explicit CStatusPage(CScannerTq4400* scanner);
    ~CStatusPage() override = default;

    // Status then configuration; a failed read of the one leaves the other.
    void OnShowStatus();
    void OnShowLog();
    void OnClearPage();

    // The line goes at the end of the list and becomes the selected one.
    void AjouteLigne(const char* line) override;

    const std::vector<std::string>& Donne_Lignes() const { return m_Lignes; }
    // The selected line, -1 for none.
    int Donne_Selection() const { return m_nSelection; }
    void Affecte_Visibilite(Visibilite visibilite) { m_Visibilite = std::move(visibilite); }

  private:
    void MontreListe(bool visible);

    CScannerTq4400* m_pScanner;
    std::vector<std::string> m_Lignes;
    int m_nSelection = -1;
    Visibilite m_Visibilite;
};
