#pragma once

#include "pages/VoirImageDial.h"

#include <QDialog>

#include <array>
#include <memory>

class CPhotoDialZoom;
class QCheckBox;
class QLineEdit;

// "Buffer SCSI -> image" on screen: the width, channel and level controls above the zoom view
// of the rendered picture, with the refresh, save and close commands.
class CVoirImageDialVue : public QDialog
{
    Q_OBJECT

  public:
    static constexpr int IDC_LARGEUR = 1128;
    static constexpr int IDC_RAFFRAICHIR = 1125;
    static constexpr int IDC_SAUVER = 1212;
    static constexpr int IDC_PHOTO = 1148;
    static constexpr int IDC_NEGA = 1222;
    static constexpr int IDC_AUTO = 1221;
    static constexpr std::array<int, 3> IDC_VOIR = {1153, 1199, 1200};
    static constexpr std::array<int, 3> IDC_DECALAGE = {1129, 1130, 1131};

    explicit CVoirImageDialVue(std::unique_ptr<CVoirImageDial> modele, QWidget* parent = nullptr);
    // Keeps the controls' settings.
    ~CVoirImageDialVue() override;

    // The viewer run modally on a buffer or on the scanner's prescan buffer.
    static void Voir(const std::uint32_t* mots, std::size_t taille, const std::string& fichierIni,
                     QWidget* parent);
    static void Voir(const SDescripteurImage& buffer, int masque, const std::string& fichierIni,
                     QWidget* parent);
    static void Voir(CDib* bitmap, const std::string& fichierIni, QWidget* parent);

    void OnRaffraichir();
    void OnSauver();
    CVoirImageDial& Donne_Modele() { return *m_pModele; }
    CPhotoDialZoom* Donne_Vue() const { return m_pVue; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    bool Echange(bool sauve);
    void Montre();

    std::unique_ptr<CVoirImageDial> m_pModele;
    CPhotoDialZoom* m_pVue;
    QLineEdit* m_pLargeur;
    std::array<QCheckBox*, 3> m_Voir{};
    std::array<QLineEdit*, 3> m_Decalages{};
    QCheckBox* m_pNega;
    QCheckBox* m_pAuto;
};
