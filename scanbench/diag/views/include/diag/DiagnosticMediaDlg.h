#pragma once

#include <QDialog>

class CDiagMedia;
class QLabel;
class QPushButton;

// "Insert Media": the medium's name, its small and sample pictures and its film reference, laid
// out top to bottom from the pictures' own sizes, with OK and Cancel under them.
class CDiagnosticMediaDlg : public QDialog
{
    Q_OBJECT

  public:
    static constexpr unsigned IDD = 235;
    static constexpr int IDC_TEXTE = 1705;
    static constexpr int IDC_PETITE_IMAGE = 1711;
    static constexpr int IDC_IMAGE = 1704;
    static constexpr int IDC_REFERENCE = 1706;
    static constexpr int LARGEUR = 420;

    CDiagnosticMediaDlg(const CDiagMedia& media, QWidget* parent = nullptr);

    QLabel* Donne_Texte() const { return m_pTexte; }
    QLabel* Donne_PetiteImage() const { return m_pPetiteImage; }
    QLabel* Donne_Image() const { return m_pImage; }
    QLabel* Donne_Reference() const { return m_pReference; }
    QPushButton* Donne_OK() const { return m_pOK; }
    QPushButton* Donne_Annuler() const { return m_pAnnuler; }

    // The resource path of a picture id (":/tq/media/<id>.png").
    static QString CheminImage(int id);

  protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void ChargeImages();
    void Dispose();

    const CDiagMedia& m_Media;
    QLabel* m_pTexte = nullptr;
    QLabel* m_pPetiteImage = nullptr;
    QLabel* m_pImage = nullptr;
    QLabel* m_pReference = nullptr;
    QPushButton* m_pOK = nullptr;
    QPushButton* m_pAnnuler = nullptr;
    bool m_bPremierDessin = true;
};
