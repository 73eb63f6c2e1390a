#pragma once

#include "measure/DibMesure.h"
#include "measure/DibMesureDialog.h"

#include <memory>

class CDib;
class QSlider;

// Two scans of one test film, without and with the ASPK defect removal,
// blended by a step from 0 (without) to 8 (with).
class CDibMesureAspkMerge : public CDibMesure
{
  public:
    CDibMesureAspkMerge(CDib* premiere, CDib* seconde, CDibMesureInterface* interface);
    ~CDibMesureAspkMerge() override;

    CDib* Donne_pDib() override { return m_Melange.get(); }
    void Merge();
    void Affecte_Pas(int pas);
    int Donne_Pas() const { return m_Pas; }

  private:
    CDib* m_pPremiere;
    CDib* m_pSeconde;
    std::unique_ptr<CDib> m_Melange;
    int m_Pas = 4;
};

// Template 231: the blend with its slider, applied when the thumb is let go.
class CDibMesureAspkMergeDialog : public CDibMesureDialog
{
    Q_OBJECT

  public:
    static constexpr unsigned MODELE = 231;
    enum : int
    {
        ID_POURCENT = 1438,
        ID_CURSEUR = 1501,
    };

    CDibMesureAspkMergeDialog(CDibMesureAspkMerge* mesure, QWidget* parent = nullptr);
    ~CDibMesureAspkMergeDialog() override;

    bool OnInitDialog() override;
    // The thumb let go: its step applied.
    void OnCurseurRelache();
    QSlider* Donne_Curseur() const { return m_pCurseur; }

  private:
    void AffichePourcent();

    CDibMesureAspkMerge* m_pAspk;
    QSlider* m_pCurseur;
};
