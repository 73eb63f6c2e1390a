#pragma once

#include "pages/ScanUserPage.h"

#include "shell/PropertyPageSizable.h"

#include <map>
#include <memory>

class CColorButton;
class CStaticImageList;
class QComboBox;
class QLabel;

// The user scan page on screen: its colour buttons, the size combo box, the
// thumbnail strip and the carrier, folder, status and finder lines, over
// CScanUserPage; it runs the page's dialogs modally.
class CScanUserPageVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    CScanUserPageVue(CScannerTq4400* scanner, CAnalysisManager* analyse, const std::string& fichierIni,
                     const std::string& dossier, QWidget* parent = nullptr);
    ~CScanUserPageVue() override;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

    CScanUserPage& Donne_Page() { return *m_pPage; }
    CStaticImageList& Donne_Bande() const { return *m_pBande; }
    CColorButton* Donne_Bouton(int id) const;
    QComboBox& Donne_Tailles() const { return *m_pTailles; }
    QLabel& Donne_Texte(int id) const;

  protected:
    void OnMessage(const MSG& message) override;
    void OnTimer(std::uintptr_t id) override;

  private:
    class Bande;
    void Echange(bool sauve);
    CColorButton* AjouteBouton(int id, const char* texte);

    CStaticImageList* m_pBande;
    std::unique_ptr<Bande> m_pAdaptateur;
    std::unique_ptr<CScanUserPage> m_pPage;
    std::map<int, CColorButton*> m_Boutons;
    std::map<int, QLabel*> m_Textes;
    QComboBox* m_pTailles;
};
