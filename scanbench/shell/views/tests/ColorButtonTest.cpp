/*
 * Checks the colour button by its state after mouse clicks and by the pixels it draws. The fixture
 * builds buttons with a known palette, sends them synthetic enter and leave events, and grabs them
 * as images. The state tests cover radio ranges, check boxes and push buttons. The others compare
 * single pixels at fixed places with colours worked out from the palette, so a change in the
 * button's geometry moves the points they must probe.
 */
#include "shell/ColorButton.h"
#include "shell/ControlId.h"

#include "viewtest/GrabToPng.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace
{

const QColor kFace(100, 150, 200);
const QColor kLight(120, 180, 240); // face x 1.2
const QColor kDim(60, 90, 120);     // face x 0.6
const QColor kShadow(10, 20, 30);
// Not part of the palette that make sets, so the button has to supply this colour itself.
const QColor kAccent(70, 130, 180);

class ColorButtonTest : public ::testing::Test
{
  protected:
    // The button belongs to the parent widget, which deletes it at the end of the test. Without
    // further calls it is a push button; Init, Affecte_Type or Affecte_Couleur turn it into
    // another kind.
    CColorButton* make(const QString& text, int id, QSize size = QSize(80, 30))
    {
        auto* button = new CColorButton(text, &parent);
        SetControlId(*button, id);
        QPalette palette = button->palette();
        palette.setColor(QPalette::Button, kFace);
        palette.setColor(QPalette::Dark, kShadow);
        button->setPalette(palette);
        button->resize(size);
        return button;
    }

    static void enter(CColorButton& button)
    {
        // Sent directly, so the hover state does not depend on where the real mouse pointer is.
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&button, &event);
    }

    static void leave(CColorButton& button)
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(&button, &event);
    }

    // The button as drawn, through its PNG grab.
    static QImage look(CColorButton& button, const char* label)
    {
        // PNG is lossless, so the pixels read back can be compared exactly.
        const auto file = viewtest::grab_to_png(button, label);
        EXPECT_FALSE(file.empty());
        return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
    }

    QWidget parent;
};

TEST_F(ColorButtonTest, ClickingARadioButtonUnchecksOnlyTheColourButtonsOfItsRange)
{
    std::vector<CColorButton*> group;
    for (int id = 100; id <= 103; ++id)
    {
        // Id 102 is inside the range but is left for the plain button below.
        if (id == 102)
            continue;
        group.push_back(make("radio", id));
        group.back()->Init(100, 103);
        // All start checked, a state clicking would not give, so that each button the click
        // unchecks can be seen.
        group.back()->Affecte_Etat(1);
    }
    auto* plain = new QPushButton("plain", &parent);
    SetControlId(*plain, 102);
    plain->setCheckable(true);
    plain->setChecked(true);
    CColorButton* outside = make("outside", 200);
    outside->Affecte_Etat(1);
    parent.show();

    std::vector<int> stateAtClick;
    // Records the state at the moment of the signal, since the final state alone would not show
    // which came first.
    QObject::connect(group[0], &QAbstractButton::clicked,
                     [&] { stateAtClick.push_back(group[0]->Donne_Etat()); });
    // Starts from 0, so the recorded 1 can only come from the click.
    group[0]->Affecte_Etat(0);
    QTest::mouseClick(group[0], Qt::LeftButton);

    EXPECT_EQ(stateAtClick, std::vector<int>{1}) << "the state is set before the click is announced";
    EXPECT_EQ(group[0]->Donne_Etat(), 1);
    EXPECT_EQ(group[1]->Donne_Etat(), 0);
    EXPECT_EQ(group[2]->Donne_Etat(), 0);
    EXPECT_TRUE(plain->isChecked()) << "plain buttons in the range are left alone";
    EXPECT_EQ(outside->Donne_Etat(), 1);
}

TEST_F(ColorButtonTest, CheckBoxTogglesAndPushButtonKeepsNoState)
{
    CColorButton* check = make("check", 10);
    check->Affecte_Type(CColorButton::TypeCase);
    CColorButton* push = make("push", 11);
    parent.show();
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(check->Donne_Etat(), 1);
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(check->Donne_Etat(), 0);
    QTest::mouseClick(push, Qt::LeftButton);
    EXPECT_EQ(push->Donne_Etat(), 0);
    EXPECT_FALSE(push->EstEnfonce());
}

// One case of the push button's look: the conditions to set up and the colour expected at three
// depths from the top left corner. The name labels both the image and the test.
struct PushLook
{
    const char* name;
    bool enabled;
    bool over;
    bool pressed;
    QColor corner; // (0, 0)
    QColor ring;   // (2, 2)
    QColor inside; // (4, 4)
};

class ColorButtonPushLookTest : public ColorButtonTest, public ::testing::WithParamInterface<PushLook>
{
};

TEST_P(ColorButtonPushLookTest, PushButtonLooks)
{
    const PushLook& c = GetParam();
    CColorButton* button = make("OK", 1);
    button->setEnabled(c.enabled);
    parent.show();
    // The mouse enters before it presses, as a real one would; the pressed case has both flags
    // set.
    if (c.over)
        enter(*button);
    if (c.pressed)
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(40, 15));
    const QImage image = look(*button, c.name);
    EXPECT_EQ(QColor(image.pixel(0, 0)), c.corner);
    EXPECT_EQ(QColor(image.pixel(2, 2)), c.ring);
    EXPECT_EQ(QColor(image.pixel(4, 4)), c.inside);
    // Released after the checks, so the mouse button does not stay down for the next case.
    if (c.pressed)
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(40, 15));
}

// Hovering lightens the face only when enabled: disabled_hover expects the same three colours as
// disabled. Pressing swaps the black corner for the face colour and turns the inside white.
INSTANTIATE_TEST_SUITE_P(Looks, ColorButtonPushLookTest,
                         ::testing::Values(PushLook{"rest", true, false, false, Qt::black, kFace, kFace},
                                           PushLook{"hover", true, true, false, Qt::black, kLight, kLight},
                                           PushLook{"pressed", true, true, true, kFace, kAccent, Qt::white},
                                           PushLook{"disabled", false, false, false, kDim, kFace, kFace},
                                           PushLook{"disabled_hover", false, true, false, kDim, kFace,
                                                    kFace}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColorButtonTest, LeavingRemovesTheHighlightAtOnce)
{
    CColorButton* button = make("OK", 1);
    parent.show();
    enter(*button);
    EXPECT_EQ(QColor(look(*button, "over").pixel(4, 4)), kLight);
    // No event loop runs between the leave event and the grab, so the highlight must go without
    // waiting for a timer.
    leave(*button);
    EXPECT_FALSE(button->EstSurvole());
    EXPECT_EQ(QColor(look(*button, "left").pixel(4, 4)), kFace);
}

TEST_F(ColorButtonTest, RadioBoxShowsItsStateInTheFrameColour)
{
    CColorButton* radio = make("Radio", 5, QSize(160, 30));
    radio->Init(5, 6);
    parent.show();
    // The box is as wide as the font is high and starts 16 pixels from the left, centred in the
    // height of 30. For a font height of 16 its centre is x = 16 + 8 = 24 and y = 7 + 8 = 15.
    const int box = QFontMetrics(radio->font()).height();
    const QPoint centre(16 + box / 2, (30 - box) / 2 + box / 2);
    EXPECT_EQ(QColor(look(*radio, "off").pixel(centre)), kFace);
    radio->Affecte_Etat(1);
    EXPECT_EQ(QColor(look(*radio, "on").pixel(centre)), kShadow);
    enter(*radio);
    const QImage over = look(*radio, "on_over");
    EXPECT_EQ(QColor(over.pixel(centre)), kAccent);
    EXPECT_EQ(QColor(over.pixel(2, 2)), kLight) << "the whole item lights up";
}

// The rightmost column holding a dark pixel, -1 without one.
int DerniereColonneSombre(const QImage& image)
{
    // Scans from the right, so the first hit is the answer. The threshold of 80 keeps the
    // background out: kFace has a grey level of 140.
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 80)
                return x;
    return -1;
}

TEST_F(ColorButtonTest, ARadioOrCheckBoxAtItsSizeHintShowsItsWholeLabel)
{
    const QString label = "Garbage ( no index )";
    for (int type : {int(CColorButton::TypeRadio), int(CColorButton::TypeCase)})
    {
        CColorButton* button = make(label, 20 + type);
        // The range holds the button's own id alone, so it has no neighbour to uncheck.
        if (type == CColorButton::TypeRadio)
            button->Init(20 + type, 20 + type);
        else
            button->Affecte_Type(type);
        button->resize(button->sizeHint());
        parent.show();
        // The label alone in the same font, from the left edge.
        const QFontMetrics metrics(button->font());
        // The 20 extra pixels keep the reference label from being cut at its right edge.
        QImage seul(metrics.horizontalAdvance(label) + 20, metrics.height(), QImage::Format_RGB32);
        seul.fill(Qt::white);
        {
            QPainter painter(&seul);
            painter.setFont(button->font());
            painter.setPen(Qt::black);
            painter.drawText(seul.rect(), Qt::AlignLeft | Qt::AlignVCenter, label);
        }
        // The text starts after 16 pixels of margin, the box and 8 more: at 40 for a font height
        // of 16. If the size hint were too narrow, the last dark column would fall short of the
        // sum expected below.
        const int debutTexte = metrics.height() + 24;
        EXPECT_NEAR(DerniereColonneSombre(
                        look(*button, type == CColorButton::TypeRadio ? "radio_label" : "box_label")),
                    debutTexte + DerniereColonneSombre(seul), 1)
            << type;
    }
}

TEST_F(ColorButtonTest, SwatchShowsItsColourLightenedUnderTheMouse)
{
    CColorButton* swatch = make("", 7, QSize(40, 40));
    // Red is in the lowest byte: 0x50 is 80, 0x0A is 10 and 0xC8 is 200. Setting a colour is
    // enough to make the button a swatch.
    swatch->Affecte_Couleur(0x00C80A50); // red 80, green 10, blue 200
    EXPECT_EQ(swatch->Donne_Type(), CColorButton::TypeCouleur);
    parent.show();
    const QImage rest = look(*swatch, "rest");
    EXPECT_EQ(QColor(rest.pixel(4, 4)), QColor(Qt::black)) << "front square frame";
    EXPECT_EQ(QColor(rest.pixel(8, 8)), QColor(80, 10, 200));
    EXPECT_EQ(QColor(rest.pixel(30, 30)), QColor(Qt::white)) << "back square";
    enter(*swatch);
    // Each component times 1.2: 80 gives 96, 10 gives 12 and 200 gives 240.
    EXPECT_EQ(QColor(look(*swatch, "over").pixel(8, 8)), QColor(96, 12, 240));
}

} // namespace
