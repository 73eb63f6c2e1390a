#include "graph/GraphPropertyPages.h"

#include "graph/GraphWnd.h"

#include "QtColor.h"

#include "platform/message_box.h"
#include "toolbase/FonctionsChaines.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>
#include <cstdlib>

namespace
{

constexpr const char* NOT_A_NUMBER = "Please enter a number.";
constexpr const char* NOT_AN_INTEGER = "Please enter an integer.";

QLineEdit* Edit(QWidget* parent)
{
    return new QLineEdit(parent);
}

bool ReadDouble(QLineEdit* edit, double* value)
{
    const std::string text = edit->text().trimmed().toStdString();
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0')
    {
        platform::message_box(NOT_A_NUMBER, "", MB_OK | MB_ICONWARNING);
        edit->setFocus();
        return false;
    }
    *value = parsed;
    return true;
}

bool ReadInt(QLineEdit* edit, int* value)
{
    const std::string text = edit->text().trimmed().toStdString();
    int parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
    {
        platform::message_box(NOT_AN_INTEGER, "", MB_OK | MB_ICONWARNING);
        edit->setFocus();
        return false;
    }
    *value = parsed;
    return true;
}

bool ReadPrecision(QLineEdit* edit, int* value)
{
    int parsed = 0;
    if (!ReadInt(edit, &parsed))
        return false;
    if (parsed < 0 || parsed > CAxisPropertyPage::MAX_PRECISION)
    {
        ShowRangeRefusal(0, CAxisPropertyPage::MAX_PRECISION);
        edit->setFocus();
        return false;
    }
    *value = parsed;
    return true;
}

QString Number(double value)
{
    return QString::number(value, 'g', 17);
}

} // namespace

void ShowRangeRefusal(int min, int max)
{
    platform::message_box(FormateTexte("Please enter an integer between %d and %d.", min, max), "",
                          MB_OK | MB_ICONWARNING);
}

CGraphPropertyPage::CGraphPropertyPage()
    : CPropertyPage("General"), m_EditX1(Edit(this)), m_EditX2(Edit(this)), m_EditY1(Edit(this)),
      m_EditY2(Edit(this)), m_CheckPointMarks(new QCheckBox("Point marks", this)),
      m_CheckMouse(new QCheckBox("Mouse coordinates", this)), m_CheckAxis(new QCheckBox("Axis", this))
{
    auto* range = new QGroupBox("Coordinates range", this);
    auto* grid = new QGridLayout(range);
    grid->addWidget(new QLabel("x1 =", range), 0, 0);
    grid->addWidget(m_EditX1, 0, 1);
    grid->addWidget(new QLabel("x2 =", range), 0, 2);
    grid->addWidget(m_EditX2, 0, 3);
    grid->addWidget(new QLabel("y1 =", range), 1, 0);
    grid->addWidget(m_EditY1, 1, 1);
    grid->addWidget(new QLabel("y2 =", range), 1, 2);
    grid->addWidget(m_EditY2, 1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(range);
    layout->addWidget(m_CheckPointMarks);
    layout->addWidget(m_CheckMouse);
    layout->addWidget(m_CheckAxis);
    layout->addStretch();
}

void CGraphPropertyPage::OnSetActive()
{
    m_EditX1->setText(Number(m_x1));
    m_EditX2->setText(Number(m_x2));
    m_EditY1->setText(Number(m_y1));
    m_EditY2->setText(Number(m_y2));
    m_CheckPointMarks->setChecked(m_PointMarks);
    m_CheckMouse->setChecked(m_MouseCoordinates);
    m_CheckAxis->setChecked(m_Axis);
}

bool CGraphPropertyPage::OnKillActive()
{
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    if (!ReadDouble(m_EditX1, &x1) || !ReadDouble(m_EditX2, &x2) || !ReadDouble(m_EditY1, &y1) ||
        !ReadDouble(m_EditY2, &y2))
        return false;
    m_x1 = x1;
    m_x2 = x2;
    m_y1 = y1;
    m_y2 = y2;
    m_PointMarks = m_CheckPointMarks->isChecked();
    m_MouseCoordinates = m_CheckMouse->isChecked();
    m_Axis = m_CheckAxis->isChecked();
    return true;
}

CAxisPropertyPage::CAxisPropertyPage()
    : CPropertyPage("Axis"), m_EditXTitle(Edit(this)), m_EditXUnit(Edit(this)), m_EditXPrecision(Edit(this)),
      m_EditYTitle(Edit(this)), m_EditYUnit(Edit(this)), m_EditYPrecision(Edit(this))
{
    auto* layout = new QVBoxLayout(this);
    const auto group = [&](const char* caption, QLineEdit* title, QLineEdit* unit, QLineEdit* precision)
    {
        auto* box = new QGroupBox(caption, this);
        auto* form = new QFormLayout(box);
        form->addRow("Title", title);
        form->addRow("UOM", unit);
        form->addRow("Precision", precision);
        layout->addWidget(box);
    };
    group("X Axis", m_EditXTitle, m_EditXUnit, m_EditXPrecision);
    group("Y Axis", m_EditYTitle, m_EditYUnit, m_EditYPrecision);
    layout->addStretch();
}

void CAxisPropertyPage::OnSetActive()
{
    m_EditXTitle->setText(QString::fromStdString(m_XTitle));
    m_EditXUnit->setText(QString::fromStdString(m_XUnit));
    m_EditXPrecision->setText(QString::number(m_XPrecision));
    m_EditYTitle->setText(QString::fromStdString(m_YTitle));
    m_EditYUnit->setText(QString::fromStdString(m_YUnit));
    m_EditYPrecision->setText(QString::number(m_YPrecision));
}

bool CAxisPropertyPage::OnKillActive()
{
    int xPrecision = 0;
    int yPrecision = 0;
    if (!ReadPrecision(m_EditXPrecision, &xPrecision) || !ReadPrecision(m_EditYPrecision, &yPrecision))
        return false;
    m_XTitle = m_EditXTitle->text().toStdString();
    m_XUnit = m_EditXUnit->text().toStdString();
    m_XPrecision = xPrecision;
    m_YTitle = m_EditYTitle->text().toStdString();
    m_YUnit = m_EditYUnit->text().toStdString();
    m_YPrecision = yPrecision;
    return true;
}

CGraphPropsComboBox::CGraphPropsComboBox(CGraphicsPropertyPage* page, QWidget* parent)
    : CGraphComboBox(parent), m_Page(page)
{
}

const CGraphProps* CGraphPropsComboBox::CurveForItem(int item) const
{
    const int copy = CurveAt(item);
    if (copy < 0 || copy >= static_cast<int>(m_Page->m_Copies.size()))
        return nullptr;
    return m_Page->m_Copies[copy].get();
}

CGraphicsPropertyPage::CGraphicsPropertyPage(GraphModel& chart)
    : CPropertyPage("Graphs"), m_List(new CGraphPropsComboBox(this, this)), m_EditTitle(Edit(this)),
      m_ButtonColor(new QPushButton("Color", this)), m_ButtonTitle(new QPushButton("Title", this)),
      m_ButtonHide(new QPushButton("Hide", this)), m_ButtonShowAll(new QPushButton("Show all", this))
{
    int pos = -1;
    for (const CGraphProps* curve = chart.GetFirstCurve(&pos); curve; curve = chart.GetNextCurve(&pos))
    {
        auto copy = CGraphProps::CopyForEditing(*curve);
        copy->SetIndex(pos);
        m_Copies.push_back(std::move(copy));
    }
    m_EditTitle->setReadOnly(true);
    auto* buttons = new QHBoxLayout();
    for (QPushButton* button : {m_ButtonColor, m_ButtonTitle, m_ButtonHide, m_ButtonShowAll})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_List);
    layout->addWidget(m_EditTitle);
    layout->addLayout(buttons);
    layout->addStretch();
    connect(m_List, &QComboBox::currentIndexChanged, this, &CGraphicsPropertyPage::OnSelectionChanged);
    connect(m_ButtonColor, &QPushButton::clicked, this, &CGraphicsPropertyPage::OnColor);
    connect(m_ButtonTitle, &QPushButton::clicked, this, &CGraphicsPropertyPage::OnTitle);
    connect(m_ButtonHide, &QPushButton::clicked, this, &CGraphicsPropertyPage::OnHide);
    connect(m_ButtonShowAll, &QPushButton::clicked, this, &CGraphicsPropertyPage::OnShowAll);
}

void CGraphicsPropertyPage::OnSetActive()
{
    if (m_Filled)
        return;
    m_Filled = true;
    const QSignalBlocker blocker(m_List);
    for (std::size_t i = 0; i < m_Copies.size(); ++i)
        m_List->AddCurveItem(static_cast<int>(i));
    m_List->setCurrentIndex(m_Copies.empty() ? -1 : 0);
}

CGraphProps* CGraphicsPropertyPage::SelectedCopy() const
{
    const int copy = m_List->CurveAt(m_List->currentIndex());
    if (copy < 0 || copy >= static_cast<int>(m_Copies.size()))
        return nullptr;
    return m_Copies[copy].get();
}

void CGraphicsPropertyPage::UpdateHideCaption()
{
    if (const CGraphProps* copy = SelectedCopy())
        m_ButtonHide->setText(copy->IsVisible() ? "Hide" : "Show");
}

void CGraphicsPropertyPage::OnSelectionChanged(int item)
{
    if (item < 0 || item >= m_List->count())
        return;
    UpdateHideCaption();
    if (const CGraphProps* copy = SelectedCopy())
    {
        m_TitleText = copy->GetTitle();
        m_EditTitle->setText(QString::fromStdString(m_TitleText));
    }
}

void CGraphicsPropertyPage::OnColor()
{
    CGraphProps* copy = SelectedCopy();
    if (!copy)
        return;
    const QColor chosen = QColorDialog::getColor(ToQColor(copy->GetColor()), this);
    if (!chosen.isValid())
        return;
    copy->SetColor(ToColorRef(chosen));
    m_List->repaint();
}

void CGraphicsPropertyPage::OnTitle()
{
    CGraphProps* copy = SelectedCopy();
    if (!copy)
        return;
    CGraphTitlePrompt prompt(this);
    prompt.m_Text = copy->GetTitle();
    if (prompt.DoModal() != IDOK)
        return;
    copy->SetTitle(prompt.m_Text);
    m_List->repaint();
    m_TitleText = prompt.m_Text;
    m_EditTitle->setText(QString::fromStdString(m_TitleText));
}

void CGraphicsPropertyPage::OnHide()
{
    CGraphProps* copy = SelectedCopy();
    if (!copy)
        return;
    copy->SetVisible(!copy->IsVisible());
    UpdateHideCaption();
}

void CGraphicsPropertyPage::OnShowAll()
{
    if (!SelectedCopy())
        return;
    for (auto& copy : m_Copies)
        copy->SetVisible(TRUE);
    UpdateHideCaption();
}

void CGraphicsPropertyPage::ApplyTo(GraphModel& chart) const
{
    for (const auto& copy : m_Copies)
        if (CGraphProps* curve = chart.GetCurve(copy->GetIndex()))
            curve->CopyDisplayProps(*copy);
}

CGraphTitlePrompt::CGraphTitlePrompt(QWidget* parent) : QDialog(parent), m_Edit(new QLineEdit(this))
{
    setWindowTitle("Title");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_Edit);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CGraphTitlePrompt::DoModal()
{
    m_Edit->setText(QString::fromStdString(m_Text));
    if (exec() != QDialog::Accepted)
        return IDCANCEL;
    m_Text = m_Edit->text().toStdString();
    return IDOK;
}
