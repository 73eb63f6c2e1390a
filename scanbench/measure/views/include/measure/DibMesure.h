#pragma once

#include "measure/DibMarkPair.h"
#include "measure/DibMesureInterface.h"

#include "shell/DibMark.h"

#include <QPoint>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDib;
class QPainter;

// The mark that picks a pixel: it follows the mouse until it is fixed.
class CDibMarkZone
{
  public:
    static constexpr int ICONE_ZONE = 288;

    CDibMarkZone(int resourceId, bool icon, CDib* image);
    CDibMarkZone(const CDibMarkZone&) = delete;
    CDibMarkZone& operator=(const CDibMarkZone&) = delete;

    void Affecte_Dib(CDib* image) { m_Marque->Affecte_Dib(image); }
    // Inactive also hides the mark.
    void Affecte_Actif(bool actif);
    void Affecte_Etat(int etat) { m_Etat = etat; }
    bool EstActif() const { return m_Actif; }
    bool EstFixe() const { return m_Etat == 1; }
    CDibMark* Donne_Marque() { return m_Marque.get(); }
    QPoint Donne_Position() const { return m_Marque->Donne_Position(); }

  private:
    bool m_Actif = false;
    std::unique_ptr<CDibMark> m_Marque;
    int m_Etat = 0;
};

// A tool's cross: a hidden icon mark on the image, drawn with its hot spot (12, 10) on its place.
std::unique_ptr<CDibMark> CroixOutil(int icone, CDib* image);

// A measurement tool's model: the measured image, the tool's fixed marks, a
// mark pair for two-point measuring and a pick zone; it reports what the
// mouse finds through its page's interface. The page never owns it.
class CDibMesure
{
  public:
    CDibMesure(CDib* image, bool possedeImage, CDibMesureInterface* interface);
    CDibMesure(const CDibMesure&) = delete;
    CDibMesure& operator=(const CDibMesure&) = delete;
    virtual ~CDibMesure();

    // The image the viewer shows.
    virtual CDib* Donne_pDib() { return m_pDib; }

    bool EstDibOK() const;
    int Donne_Largeur() const;
    int Donne_Hauteur() const;
    void Affecte_Interface(CDibMesureInterface* interface) { m_pInterface = interface; }
    CDibMesureInterface* Donne_Interface() const { return m_pInterface; }
    void Affecte_Titre(const std::string& titre) { m_Titre = titre; }
    const std::string& Donne_Titre() const { return m_Titre; }
    double Donne_Valeur() const { return m_Valeur; }
    void Affecte_Valeur(double valeur) { m_Valeur = valeur; }

    int Donne_NbMarques() const { return static_cast<int>(m_vMarques.size()); }
    // Null outside the list.
    CDibMark* Donne_Marque(int i) const;

    // The pair, active and placing from nothing.
    void ResetMarks();
    void DesactivePaire();
    void EtatSuivantPaire() { m_Paire.EtatSuivant(); }
    bool EstPaireActive() const { return m_Paire.EstActif(); }
    CDibMarkPair& Donne_Paire() { return m_Paire; }
    // Only while the pair is active.
    bool MoveCurrentMark(int x, int y);
    void DrawMarks(QPainter& painter, QPoint p1, QPoint p2) const;
    // Reports the pixel under the pair's current mark, the first mark's place and the distance.
    void OnMouseMoveImage();

    void ActiveZone();
    void FigeZone();
    bool EstZoneActive() const { return m_Zone.EstActif(); }
    CDibMarkZone& Donne_Zone() { return m_Zone; }
    // Only while the zone is active.
    bool MoveZone(int x, int y);
    // Reports the zone's pixel and keeps its colour; a fixed zone keeps the texts of its place.
    void OnCursorInfo();
    // R | G << 8 | B << 16.
    std::uint32_t Donne_Couleur() const { return m_Couleur; }

  protected:
    // Another image to measure: the viewer, the pair and the pick zone read it from now on.
    void Affecte_Dib(CDib* image);

    std::vector<CDibMark*> m_vMarques; // the tool's own marks, not owned

  private:
    void ReporteTaille() const;

    std::unique_ptr<CDib> m_ImagePossedee;
    CDibMarkPair m_Paire;
    CDibMarkZone m_Zone;
    CDibMesureInterface* m_pInterface;
    std::string m_Titre;
    double m_Valeur = 0.0;
    CDib* m_pDib;
    std::uint32_t m_Couleur = 0;
};
