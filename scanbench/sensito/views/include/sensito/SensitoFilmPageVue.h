#pragma once

#include "sensito/SensitoFilmDialoguesVue.h"
#include "sensito/SensitoFilmEcran.h"
#include "sensito/SensitoFilmPage.h"

#include "shell/PropertyPageSizable.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QLineEdit;
class QPushButton;
class QTimer;
class WindowBridge;

// The measurement dialog on screen for the machine: created modeless when a
// measure starts and gone when it ends. Its window is the driver's message
// window; a notification is handed to the machine from the event loop, and
// only while the dialog that received it is still open.
class CSensitoFilmEcranVue : public QObject, public ISensitoFilmEcran
{
  public:
    // proprietaire: the page; the dialog belongs to its window, so that the program's
    // modal sheet does not block it.
    explicit CSensitoFilmEcranVue(QWidget* proprietaire = nullptr);
    ~CSensitoFilmEcranVue() override;

    void Affecte_Machine(CSensitoFilmMachine* machine) { m_pMachine = machine; }
    // The folder of the verdict's light pictures.
    void Affecte_DossierFeux(const std::string& dossier) { m_strDossierFeux = dossier; }
    CSensitoFilmDlg* Donne_Dialogue() const { return m_pDialogue.data(); }
    QTimer& Donne_Minuterie() const { return *m_pMinuterie; }

    HWND Ouvre() override;
    void Ferme() override;
    bool EstOuvert() const override { return !m_pDialogue.isNull(); }
    void Affiche(const SensitoFilmEtape& etape) override;
    void AfficheInstruction(const std::string& instruction) override;
    void Minuterie(unsigned periodeMs) override;
    void Repeint() override;
    void OuvreCorrection() override;
    SensitoFilm::Densites LitCorrections() override;
    void FermeCorrection() override;
    void OuvreDonnees() override;
    SensitoFilmDonneesControle LitDonnees() override;
    void FermeDonnees() override;
    void OuvreVerdict() override;
    void AffecteFeux(int revelateur, int fixBlanchiment) override;

  private:
    QWidget* m_pProprietaire;
    std::string m_strDossierFeux;
    CSensitoFilmMachine* m_pMachine = nullptr;
    QPointer<CSensitoFilmDlg> m_pDialogue;
    std::unique_ptr<WindowBridge> m_pPont;
    std::vector<QPointer<CSensitoFilmDlg>> m_Fermes;
    QTimer* m_pMinuterie;
    unsigned m_nGeneration = 0;
};

// The "Film Process Control" page: the key operator's password and reference
// measure, the control strip measure.
class CSensitoFilmPageVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    // dossier: the data root.
    CSensitoFilmPageVue(const std::string& dossier, CScannerTq4400* scanner, CAnalysisManager* analyse,
                        QWidget* parent = nullptr);
    ~CSensitoFilmPageVue() override;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

    CSensitoFilmPage& Donne_Page() { return *m_pPage; }
    CSensitoFilmEcranVue& Donne_Ecran() { return *m_pEcran; }
    QPushButton* Donne_BoutonReference() const { return m_pReference; }
    QPushButton* Donne_BoutonControle() const { return m_pControle; }
    QLineEdit* Donne_MotDePasse() const { return m_pMotDePasse; }

  private:
    void ActualiseControle();

    std::unique_ptr<CSensitoFilmEcranVue> m_pEcran;
    std::unique_ptr<CSensitoFilmPage> m_pPage;
    QPushButton* m_pReference;
    QPushButton* m_pControle;
    QLineEdit* m_pMotDePasse;
    QTimer* m_pTimer;
};
