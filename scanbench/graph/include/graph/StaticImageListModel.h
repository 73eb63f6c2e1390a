#pragma once

#include "rasterlib/Dib.h"

#include "platform/Rect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One photo of the thumbnail strip.
struct ImageListItem
{
    static constexpr int PAS_DE_NUMERO = 255;

    std::unique_ptr<CDib> image;
    bool marque = false;
    CRect place;                       // in the composed image, rows counted from its bottom
    int premierNumero = PAS_DE_NUMERO; // -1, -2, -3: the lead-in marks "00", "X", "XX"
    bool demi = false;                 // the first number is the half position ("A"), not the second
    int premierIndex = 0;
    int secondNumero = PAS_DE_NUMERO;
    int secondIndex = 0;
    float format = 0.0f; // width / height of the photo frame; 0: none

    // "XXA(005) /  1(006)": both frame numbers with their three-digit indexes.
    std::string Libelle() const;
};

// Everything of the thumbnail strip but its painting: the photos and their
// marks, the composed image of labelled thumbnails, the zones of the control,
// the view position and how the mouse, timers and wheel move it.
class StaticImageListModel
{
  public:
    enum Zone
    {
        ZoneAucune,
        ZoneFlecheHaut,
        ZoneFlecheBas,
        ZoneM,
        ZoneR,
        ZoneZ,
        ZoneVue,
    };

    static constexpr int TIMER_BAS = 1025;
    static constexpr int TIMER_HAUT = 1026;
    static constexpr int PERIODE_TIMER_MS = 20;
    static constexpr int MARGE = 8;
    // A wheel event within this delay of the one two events back turns faster.
    static constexpr std::uint64_t DELAI_ROUE_RAPIDE_MS = 500;

    StaticImageListModel();
    ~StaticImageListModel();

    void AddImage(std::unique_ptr<CDib> image);
    void SetImageNumbers(int i, int premier, bool demi, int second, int premierIndex, int secondIndex);
    void SetImageFormat(int i, int a, int b);
    void SetImageMark(int i, bool marque);
    void RemoveAllImages();

    int GetCount() const { return static_cast<int>(m_Items.size()); }
    const ImageListItem& Item(int i) const { return m_Items.at(static_cast<std::size_t>(i)); }

    // Builds the composed image for a strip w0 pixels wide; false (traced) when
    // the thumbnails would have no size.
    bool PrepareImages(int largeur);
    const CDib* Composee() const { return m_Composee.get(); }
    // Columns of thumbnails: 4 - size mode, one less for landscape photos.
    int Colonnes() const;
    // Mean height / width of the photos (1.5 when none has a size).
    double Proportion() const;

    // The control's zones for a client of W x H.
    void Dimensionne(int largeur, int hauteur);
    const CRect& Zone(int zone) const;
    int ZoneEn(int x, int y) const;

    // Builds the composed image when it is missing or stale, then gives the
    // rows of it shown in the view area: top and height, counted from its top.
    bool PreparePourVue();
    int PremiereLigneVisible() const;

    bool OnMouseMove(int x, int y);
    void OnLButtonDown(int x, int y);
    // True when the M button was released over it.
    bool OnLButtonUp(int x, int y);
    // The item double-clicked, -1 for none.
    int OnLButtonDblClk(int x, int y);
    // One tick of a scrolling timer; false when the timer must stop.
    bool OnTimer(int id);
    // The delta left after the division; the view moved when it changed.
    int OnMouseWheel(int delta, bool* moved = nullptr);

    // The item under a point of the view area, -1 for none.
    int ItemEn(int x, int y) const;

    int Donne_Position() const { return m_Position; }
    int Donne_PositionMax() const { return m_PositionMax; }
    int Donne_Mode() const { return m_Mode; }
    bool Donne_Rotation() const { return m_Rotation; }
    bool Capture() const { return m_Capture; }
    bool Enfonce() const { return m_Enfonce; }
    bool Survole(int zone) const;
    bool TimerActif(int id) const { return id == TIMER_BAS ? m_TimerBas : m_TimerHaut; }
    bool AReconstruire() const { return m_Reconstruire; }

  private:
    bool MetSurvols(int x, int y);
    void Defile(int pas);

    std::unique_ptr<CDib> m_Composee;
    bool m_Enfonce = false;
    bool m_SurvolBas = false;
    bool m_SurvolHaut = false;
    int m_Position = 0;
    int m_PositionMax = 0;
    std::vector<ImageListItem> m_Items;
    CRect m_Vue;
    bool m_Reconstruire = false;
    int m_Mode = 0;
    bool m_SurvolZ = false;
    bool m_SurvolR = false;
    bool m_Rotation = false;
    bool m_SurvolM = false;
    bool m_Capture = false;
    bool m_TimerBas = false;
    bool m_TimerHaut = false;
    CRect m_Zones[7];
    // Tick counts of the last two wheel events, the latest first.
    std::uint64_t m_Roue[2] = {0, 0};
    int m_NombreRoue = 0;
};
