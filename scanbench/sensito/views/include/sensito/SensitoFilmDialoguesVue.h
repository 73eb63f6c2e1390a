#pragma once

#include "sensito/SensitoFilmEcran.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <memory>
#include <string>

class CDib;
class CFilterEdit;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The reference's correction factors, in hundredths typed as density units.
class CSensitoFilmRefCorrectionDlg : public QWidget
{
    Q_OBJECT

  public:
    static constexpr unsigned IDD = 332;

    explicit CSensitoFilmRefCorrectionDlg(QWidget* parent = nullptr);
    // The 5 x 3 table in patch order; the D-Max and Yellow rows' R and G are 0, an empty edit 0.
    SensitoFilm::Densites Donne_Corrections() const;
    // The edit of a patch and channel, null where there is none.
    CFilterEdit* Donne_Edit(int patch, int canal) const;

  private:
    std::array<std::array<CFilterEdit*, SensitoFilm::NB_CANAUX>, SensitoFilm::NB_PATCHS> m_Edits{};
};

// A control strip's additional data: new chemical, processing and measure dates, treated surface.
class CSensitoFilmAdditionnalDataDlg : public QWidget
{
    Q_OBJECT

  public:
    static constexpr unsigned IDD = 334;

    explicit CSensitoFilmAdditionnalDataDlg(QWidget* parent = nullptr);
    // 0 "Unknown", 1 "Yes", 2 "No".
    int Donne_NouvelleChimie() const;
    SensitoFilmDonneesControle Donne_Donnees() const;

    QRadioButton* Donne_Radio(int id) const;
    QDateTimeEdit* Donne_Picker(int id) const;
    CFilterEdit* Donne_Surface() const { return m_pSurface; }

  private:
    std::array<QRadioButton*, 3> m_Radios{};
    QDateTimeEdit* m_pDateTraitement;
    QDateTimeEdit* m_pHeureTraitement;
    QDateTimeEdit* m_pDateMesure;
    QDateTimeEdit* m_pHeureMesure;
    CFilterEdit* m_pSurface;
};

// The verdict: developer, bleach and fix lights, and the stabiliser warning.
class CSensitoFilmDiagnosticDlg : public QWidget
{
    Q_OBJECT

  public:
    static constexpr unsigned IDD = 333;
    static constexpr int IDC_REVELATEUR = 1884;
    static constexpr int IDC_FIX = 1885;
    static constexpr int IDC_BLANCHIMENT = 1886;

    explicit CSensitoFilmDiagnosticDlg(QWidget* parent = nullptr);
    ~CSensitoFilmDiagnosticDlg() override;

    // "Green_light.bmp", "Orange_light.bmp" and "Red_light.bmp" of the folder; a missing one leaves its light
    // blank.
    void ChargeFeux(const std::string& dossier);
    // 0 green, 1 orange, any other red.
    void AffecteFeu(int idImage, int valeur);
    int Donne_Feu(int idImage) const;

  private:
    void Rafraichit();

    std::array<std::unique_ptr<CDib>, 3> m_Feux;
    std::array<QLabel*, 3> m_Images{};
    std::array<int, 3> m_Valeurs{2, 2, 2};
};

class CSensitoFilmMachine;

// The measurement dialog: step title and instruction, the two strips' identity
// pictures, OK and Cancel, and the three children placed inside it.
class CSensitoFilmDlg : public QDialog
{
    Q_OBJECT

  public:
    static constexpr unsigned IDD = 330;
    static constexpr int IDC_TITRE = 1877;
    static constexpr int IDC_INSTRUCTION = 1878;
    static constexpr int IDC_IMAGE_REFERENCE = 1879;
    static constexpr int IDC_GROUPE_REFERENCE = 1880;
    static constexpr int IDC_IMAGE_CONTROLE = 1881;
    static constexpr int IDC_GROUPE_CONTROLE = 1882;

    // parent: the window the dialog belongs to; it stays a window of its own.
    CSensitoFilmDlg(CSensitoFilmMachine* machine, const std::string& dossierFeux, QWidget* parent = nullptr);

    void Affiche(const SensitoFilmEtape& etape);
    void AfficheInstruction(const std::string& texte);
    QPushButton* Donne_OK() const { return m_pOK; }
    QPushButton* Donne_Annuler() const { return m_pAnnuler; }
    QLineEdit* Donne_Titre() const { return m_pTitre; }
    QLineEdit* Donne_Instruction() const { return m_pInstruction; }
    QGroupBox* Donne_GroupeReference() const { return m_pGroupeReference; }
    QGroupBox* Donne_GroupeControle() const { return m_pGroupeControle; }

    CSensitoFilmRefCorrectionDlg* OuvreCorrection();
    CSensitoFilmAdditionnalDataDlg* OuvreDonnees();
    CSensitoFilmDiagnosticDlg* OuvreVerdict();
    void FermeCorrection();
    void FermeDonnees();
    CSensitoFilmRefCorrectionDlg* Donne_Correction() const { return m_pCorrection; }
    CSensitoFilmAdditionnalDataDlg* Donne_DonneesDlg() const { return m_pDonnees; }
    CSensitoFilmDiagnosticDlg* Donne_Verdict() const { return m_pVerdict; }

    // The strips' identity pictures (null: blank).
    void AfficheIdentites(const CDib* reference, const CDib* controle);

  protected:
    void reject() override;

  private:
    void PlaceEnfant(QWidget* enfant);
    void GardeSurFenetre();

    CSensitoFilmMachine* m_pMachine;
    std::string m_strDossierFeux;
    QLineEdit* m_pTitre;
    QLineEdit* m_pInstruction;
    QGroupBox* m_pGroupeReference;
    QGroupBox* m_pGroupeControle;
    QLabel* m_pImageReference;
    QLabel* m_pImageControle;
    QPushButton* m_pOK;
    QPushButton* m_pAnnuler;
    QWidget* m_pZoneEnfants;
    CSensitoFilmRefCorrectionDlg* m_pCorrection = nullptr;
    CSensitoFilmAdditionnalDataDlg* m_pDonnees = nullptr;
    CSensitoFilmDiagnosticDlg* m_pVerdict = nullptr;
};
