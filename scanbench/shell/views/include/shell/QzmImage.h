#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRgb>

#include <variant>

class QPainter;

// A bitmap or an icon drawn into a rectangle: stretched or centred, with
// a transparent colour, in the disabled look or in grey.
class CQzmImage
{
  public:
    // Image flags.
    static constexpr unsigned IMAGE_ICONE = 0x1;
    static constexpr unsigned IMAGE_BITMAP = 0x2;
    static constexpr unsigned IMAGE_PROPRE = 0x4;
    // Draw flags.
    static constexpr unsigned DESSIN_TRANSPARENT = 0x10;
    static constexpr unsigned DESSIN_ETIRE = 0x20;
    static constexpr unsigned DESSIN_CENTRE = 0x40;
    static constexpr unsigned DESSIN_INACTIF = 0x80;
    static constexpr unsigned DESSIN_GRIS = 0x100;
    // The transparent colour before it is known.
    static constexpr QRgb COULEUR_INCONNUE = 0xff000000;

    using Image = std::variant<std::monostate, QPixmap, QIcon>;

    CQzmImage() = default;
    virtual ~CQzmImage() = default;

    // False, the old image kept, when an image is given and the flags name
    // both or neither of icon and bitmap.
    bool SetImage(Image image, unsigned flags);
    void Draw(QPainter& painter, int x, int y, int width, int height, unsigned drawFlags);
    // Returns the previous colour.
    QRgb SetTransparentColor(QRgb colour);

    int Donne_Largeur() const { return m_Taille.width(); }
    int Donne_Hauteur() const { return m_Taille.height(); }
    unsigned Donne_Drapeaux() const { return m_Drapeaux; }
    bool EstVide() const { return m_Source.isNull(); }

  private:
    QImage Prepare(unsigned drawFlags, const QPalette& palette);

    QImage m_Source;
    unsigned m_Drapeaux = 0;
    unsigned m_DrapeauxDessin = 0;
    QSize m_Taille;
    QRgb m_Transparent = COULEUR_INCONNUE;
};
