#include "pages/CalibrationFilmPageVue.h"

#include "shell/ControlId.h"
#include "shell/DibMark.h"
#include "shell/QzmImage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace
{

// Stretched over the whole frame: the hatch shows where no picture is.
constexpr unsigned MODE_DESSIN = CQzmImage::DESSIN_ETIRE | CQzmImage::IMAGE_BITMAP;

// One film's frame: the picture drawn over a red diagonal-cross hatch, in one off-screen transfer.
class CCadreFilm : public QWidget
{
  public:
    explicit CCadreFilm(const QPixmap& image) { m_Image.SetImage(image, CQzmImage::IMAGE_BITMAP); }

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

// The room of one film on the page: its frame, as large as the room allows with the picture's own
// proportions, centred. The page grows with the window; the frame keeps the film's shape, so the
// picture stretched over it is never distorted.
class CPlaceFilm : public QWidget
{
  public:
    explicit CPlaceFilm(int bitmap)
    {
        const QPixmap image(CDibMark::CheminRessource(bitmap, false));
        if (!image.isNull())
            m_Proportions = image.size();
        m_pCadre = new CCadreFilm(image);
        m_pCadre->setParent(this);
        setMinimumSize(MINIMUM.width(), MINIMUM.width() * m_Proportions.height() / m_Proportions.width());
        QSizePolicy regle(QSizePolicy::Expanding, QSizePolicy::Preferred);
        regle.setHeightForWidth(true);
        setSizePolicy(regle);
    }

    QWidget* Donne_Cadre() const { return m_pCadre; }
    QSize sizeHint() const override { return m_Proportions; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largeur) const override
    {
        return largeur * m_Proportions.height() / m_Proportions.width();
    }

  protected:
    void resizeEvent(QResizeEvent*) override
    {
        const QSize cadre = m_Proportions.scaled(size(), Qt::KeepAspectRatio);
        m_pCadre->setGeometry(
            QRect(QPoint((width() - cadre.width()) / 2, (height() - cadre.height()) / 2), cadre));
    }

  private:
    static constexpr QSize MINIMUM{160, 80};
    // A picture that did not load keeps the frame at the films' usual 2:1.
    QSize m_Proportions{2, 1};
    CCadreFilm* m_pCadre;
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
        auto* film = new CPlaceFilm(cadre.bitmap);
        SetControlId(*film->Donne_Cadre(), cadre.controle);
        // The label right under its film, the two in the middle of their cell.
        auto* case_ = new QVBoxLayout;
        case_->addStretch(1);
        case_->addWidget(film);
        auto* nom = new QLabel(cadre.nom);
        nom->setAlignment(Qt::AlignHCenter);
        case_->addWidget(nom);
        case_->addStretch(1);
        grille->addLayout(case_, rang / COLONNES, rang % COLONNES);
        ++rang;
    }
}

CCalibrationFilmPageVue::~CCalibrationFilmPageVue() = default;

QWidget* CCalibrationFilmPageVue::Donne_Cadre(int controle) const
{
    return FindControl(*this, controle);
}
