#include "pages/CalibrationFilmPageVue.h"

#include "shell/ControlId.h"
#include "shell/DibMark.h"
#include "shell/QzmImage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace
{

// Stretched over the whole frame: the hatch shows where no picture is.
constexpr unsigned MODE_DESSIN = CQzmImage::DESSIN_ETIRE | CQzmImage::IMAGE_BITMAP;

// One film's frame: the picture drawn over a red diagonal-cross hatch, in one off-screen transfer.
class CCadreFilm : public QWidget
{
  public:
    explicit CCadreFilm(int bitmap)
    {
        setMinimumSize(160, 80);
        m_Image.SetImage(QPixmap(CDibMark::CheminRessource(bitmap, false)), CQzmImage::IMAGE_BITMAP);
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPixmap dessin(size());
        dessin.fill(Qt::white);
        {
            QPainter memoire(&dessin);
            const unsigned c = CCalibrationFilmPage::COULEUR_HACHURES;
            memoire.fillRect(dessin.rect(), QBrush(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF),
                                                   Qt::DiagCrossPattern));
            m_Image.Draw(memoire, 0, 0, width(), height(), MODE_DESSIN);
        }
        QPainter(this).drawPixmap(0, 0, dessin);
    }

  private:
    CQzmImage m_Image;
};

} // namespace

CCalibrationFilmPageVue::CCalibrationFilmPageVue(QWidget* parent)
    : CPropertyPageMsg(CCalibrationFilmPage::IDD, parent)
{
    setWindowTitle("Calibration Films");
    auto* grille = new QGridLayout(this);
    constexpr int COLONNES = 5;
    int rang = 0;
    for (const CCalibrationFilmPage::SCadre& cadre : CCalibrationFilmPage::Cadres())
    {
        auto* film = new CCadreFilm(cadre.bitmap);
        SetControlId(*film, cadre.controle);
        auto* case_ = new QVBoxLayout;
        case_->addWidget(film, 1);
        auto* nom = new QLabel(cadre.nom);
        nom->setAlignment(Qt::AlignHCenter);
        case_->addWidget(nom);
        grille->addLayout(case_, rang / COLONNES, rang % COLONNES);
        ++rang;
    }
}

CCalibrationFilmPageVue::~CCalibrationFilmPageVue() = default;

QWidget* CCalibrationFilmPageVue::Donne_Cadre(int controle) const
{
    return FindControl(*this, controle);
}
