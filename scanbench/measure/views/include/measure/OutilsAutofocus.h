#pragma once

#include "measure/DibMesure.h"
#include "measure/DibMesureDialog.h"

#include <array>
#include <optional>
#include <string>

class CColorButton;

// The same picture scanned at five focus steps around the computed autofocus
// position (-2 .. +2), a label per step and the position.
class CDibMesureAutofocus : public CDibMesure
{
  public:
    static constexpr int NB_IMAGES = 5;
    static constexpr std::size_t LIBELLE_MAX = 59;

    CDibMesureAutofocus(const std::array<CDib*, NB_IMAGES>& images, CDibMesureInterface* interface);

    CDib* Donne_pDib() override { return m_pAffichee; }
    // An index outside 0 .. 4 keeps the image shown.
    void SelectImage(int index);
    // The first 59 characters of the text.
    void Affecte_Libelle(int index, const std::string& texte);
    // Null when never set, as for an index outside 0 .. 4.
    const std::string* Donne_Libelle(int index) const;
    void Affecte_PositionAF(int position) { m_PositionAF = position; }
    int Donne_PositionAF() const { return m_PositionAF; }

  private:
    std::array<CDib*, NB_IMAGES> m_Images;
    CDib* m_pAffichee;
    std::array<std::optional<std::string>, NB_IMAGES> m_Libelles;
    int m_PositionAF = 0;
};

// Template 285: the chosen step's picture and a button per step, the steps
// from -2 at the top to +2 at the bottom, with the computed position.
class CDibMesureAutofocusDialog : public CDibMesureDialog
{
    Q_OBJECT

  public:
    static constexpr unsigned MODELE = 285;
    enum : int
    {
        ID_PREMIER_BOUTON = 1826, // step -2; image i is chosen by 1826 + i
        ID_BOUTON_MILIEU = 1828,
        ID_DERNIER_BOUTON = 1830,
        ID_POSITION = 1833,
    };
    // The button each label index is written on: the engine writes its labels
    // in the order 0, -1, -2, +1, +2, so each lands on its step's button.
    static constexpr std::array<int, CDibMesureAutofocus::NB_IMAGES> BOUTON_DU_LIBELLE{1828, 1827, 1826, 1829,
                                                                                       1830};

    CDibMesureAutofocusDialog(CDibMesureAutofocus* mesure, QWidget* parent = nullptr);
    ~CDibMesureAutofocusDialog() override;

    bool OnInitDialog() override;
    // Leaving the page saves its data.
    bool OnKillActive() override;
    // The first button set, from the top, chooses its image.
    void OnBouton();
    // Saving (true) chooses the image of the button set, as a click does;
    // loading (false) shows the computed position.
    void EchangeDonnees(bool sauve);
    CColorButton* Donne_Bouton(int id) const;

  private:
    void ChoisitImage();

    CDibMesureAutofocus* m_pAutofocus;
};
