// Paints the pictures of the diagnostic media as PNG files: the sample of each film (a strip of
// frames, an APS cartridge or a mounted slide, with the film's name) and the two small pictures
// (a cartridge, a strip). paint_media_pictures [--no-names] FOLDER writes FOLDER/<id>.png; with
// --no-names the samples are the films alone, for a page that labels them itself.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstring>

namespace
{

// Shape of a sample: selects the drawing in Echantillon, and for the two strips also the number of
// frames and the perforations.
enum class Forme
{
    Bande135,
    Bande120,
    Cartouche,
    Diapo,
    Mire,
};

// One sample to paint. The id becomes the file name, so it has to be unique in the table or a
// later picture overwrites an earlier one. The film colour has no effect on a Mire, which brings
// its own colours.
struct SImage
{
    int id;
    Forme forme;
    const char* nom;
    QColor film;
};

const QColor kCouleur(190, 120, 60);
const QColor kNoirBlanc(90, 90, 90);

// One sample picture for each picture id the media table names.
const SImage kEchantillons[] = {
    {236, Forme::Mire, "Color Target", kCouleur},
    {326, Forme::Bande135, "BW Focus CoeffG", kNoirBlanc},
    {244, Forme::Bande135, "BW Calibration Long", kNoirBlanc},
    {240, Forme::Bande135, "BW Calibration 3 Exposures", kNoirBlanc},
    {310, Forme::Bande135, "BW Calibration 3 Exposures", kNoirBlanc},
    {253, Forme::Bande135, "Color 3 Exposures", kCouleur},
    {249, Forme::Bande135, "Color Clean new", kCouleur},
    {257, Forme::Bande135, "Color Target 36 Exposures", kCouleur},
    {278, Forme::Bande135, "Color unexposed 24 Exposures", QColor(220, 150, 90)},
    {248, Forme::Bande135, "Color Target (interface 0.8mm to top)", kCouleur},
    {315, Forme::Bande135, "Linearity and saturation control", kCouleur},
    {322, Forme::Bande135, "SurEx Prescan Compensation", kCouleur},
    {243, Forme::Cartouche, "APS Color Target", kCouleur},
    {245, Forme::Cartouche, "APS BW Calibration Long", kNoirBlanc},
    {242, Forme::Cartouche, "APS BW Calibration 3 Exposures", kNoirBlanc},
    {241, Forme::Bande135, "Out of cartridge Color", kCouleur},
    {254, Forme::Cartouche, "APS Cartridge Color", kCouleur},
    {280, Forme::Cartouche, "APS Color unexposed", QColor(220, 150, 90)},
    {239, Forme::Bande120, "120 Color Target", kCouleur},
    {237, Forme::Bande120, "120 BW Calibration Long", kNoirBlanc},
    {238, Forme::Bande120, "120 BW Calibration 3 Exposures", kNoirBlanc},
    {251, Forme::Bande120, "120 Exposed Color 3 Exposures", kCouleur},
    {250, Forme::Bande120, "120 Exposed Color 10 Exposures", kCouleur},
    {281, Forme::Bande120, "120 Unexposed Color", QColor(220, 150, 90)},
    {265, Forme::Diapo, "Color slide", kCouleur},
    {264, Forme::Diapo, "BW calibration slide", kNoirBlanc},
};

// Paints a strip as a dark ground with lighter frames on it. Integer division sets the frame
// places: 220 pixels and 4 frames give (220 - 8) / 4 = 53 for each place, of which 49 are painted,
// so 4 pixels of ground separate neighbours.
void Bande(QPainter& p, const QRect& zone, const QColor& film, int vues, bool perforations)
{
    p.fillRect(zone, film.darker(160));
    // The wider margin leaves room for the holes: a height of 70 gives 11 with perforations and 5
    // without.
    const int marge = perforations ? zone.height() / 6 : zone.height() / 12;
    const int largeur = (zone.width() - 8) / vues;
    for (int i = 0; i < vues; ++i)
        p.fillRect(zone.left() + 4 + i * largeur + 2, zone.top() + marge + 2, largeur - 4,
                   zone.height() - 2 * marge - 4, film);
    if (!perforations)
        return;
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    for (int x = zone.left() + 3; x + 4 < zone.right(); x += 9)
    {
        p.drawRect(x, zone.top() + 2, 4, marge - 4);
        // bottom() is the last row inside the rectangle, one less than top + height, so the 3
        // leaves the same 2 rows of ground under these holes as above the upper ones.
        p.drawRect(x, zone.bottom() - marge + 3, 4, marge - 4);
    }
}

// Paints the body over the left two thirds and a tongue of film, half as high, over the right
// third. The tongue comes last because it overlaps the body's right edge.
void Cartouche(QPainter& p, const QRect& zone, const QColor& film)
{
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(40, 40, 40));
    p.drawRoundedRect(zone.adjusted(0, 0, -zone.width() / 3, 0), 6, 6);
    const QRect sortie(zone.right() - zone.width() / 3, zone.top() + zone.height() / 4, zone.width() / 3,
                       zone.height() / 2);
    p.fillRect(sortie, film);
}

void Diapo(QPainter& p, const QRect& zone, const QColor& film)
{
    // The mount is a square with the zone's shorter side, centred across the width: a zone of 220
    // by 70 gives 70 by 70, with a window of 42 by 36.
    const int cote = std::min(zone.width(), zone.height());
    const QRect cadre(zone.center().x() - cote / 2, zone.top(), cote, cote);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(235, 235, 225));
    p.drawRect(cadre);
    p.fillRect(cadre.adjusted(cote / 5, cote / 4, -cote / 5, -cote / 4), film);
}

// The film drawn in the top band; the name, when written, under it.
constexpr int HAUTEUR_FILM = 90;
// The text box in Echantillon covers rows 84 to 115 and has to fit in here.
constexpr int HAUTEUR_AVEC_NOM = 120;

QImage Echantillon(const SImage& image, bool avecNom)
{
    QImage dessin(240, avecNom ? HAUTEUR_AVEC_NOM : HAUTEUR_FILM, QImage::Format_RGB32);
    dessin.fill(QColor(250, 250, 245));
    QPainter p(&dessin);
    const QRect zone(10, 10, 220, 70);
    switch (image.forme)
    {
    case Forme::Bande135:
        Bande(p, zone, image.film, 4, true);
        break;
    case Forme::Bande120:
        Bande(p, zone, image.film, 2, false);
        break;
    case Forme::Cartouche:
        Cartouche(p, zone, image.film);
        break;
    case Forme::Diapo:
        Diapo(p, zone, image.film);
        break;
    case Forme::Mire:
        // A colour target: six patches on a strip.
        p.fillRect(zone, QColor(60, 40, 30));
        // Hues step by 60 degrees; the sixth patch ends at 8 + 5 * 35 + 30 = 213, inside the
        // zone's 220.
        for (int i = 0; i < 6; ++i)
            p.fillRect(zone.left() + 8 + i * 35, zone.top() + 12, 30, zone.height() - 24,
                       QColor::fromHsv(i * 60, 160, 200));
        break;
    }
    if (avecNom)
    {
        // Bande leaves the painter without a pen, and text is drawn with the pen, so it has to be
        // set again here.
        p.setPen(Qt::black);
        p.drawText(QRect(0, 84, 240, 32), Qt::AlignCenter | Qt::TextWordWrap, image.nom);
    }
    return dessin;
}

QImage Petite(bool cartouche)
{
    QImage dessin(64, 32, QImage::Format_RGB32);
    dessin.fill(QColor(250, 250, 245));
    QPainter p(&dessin);
    if (cartouche)
        Cartouche(p, QRect(4, 4, 56, 24), kCouleur);
    else
        Bande(p, QRect(2, 4, 60, 24), kCouleur, 2, true);
    return dessin;
}

} // namespace

int main(int argc, char** argv)
{
    const bool avecNoms = !(argc == 3 && std::strcmp(argv[1], "--no-names") == 0);
    // Checked before the application object exists, since that removes the arguments it recognises
    // from argc and argv.
    if (argc != (avecNoms ? 2 : 3))
    {
        std::fprintf(stderr, "usage: paint_media_pictures [--no-names] FOLDER\n");
        return 2;
    }
    // The names are drawn in text: fonts need the application object (offscreen is enough).
    QGuiApplication application(argc, argv);
    const QDir dossier(QString::fromLocal8Bit(argv[argc - 1]));
    // Creates the folder with its parents and also succeeds when it is already there.
    if (!dossier.mkpath("."))
        return 1;
    bool ok = true;
    // The save stands before "&& ok" so that one failure does not keep the remaining pictures from
    // being written.
    for (const SImage& image : kEchantillons)
        ok = Echantillon(image, avecNoms).save(dossier.filePath(QString("%1.png").arg(image.id))) && ok;
    // Neither 252 nor 246 is in the table, so these two overwrite no sample.
    ok = Petite(true).save(dossier.filePath("252.png")) && ok;
    ok = Petite(false).save(dossier.filePath("246.png")) && ok;
    return ok ? 0 : 1;
}
