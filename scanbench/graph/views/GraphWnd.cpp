#include "graph/GraphWnd.h"

#include "graph/GraphFrame.h"
#include "graph/GraphPropertyPages.h"

#include "rasterlib/Dib.h"

#include <QImage>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cstring>

CGraphWnd::CGraphWnd(int maxCurves) : QWidget(nullptr), GraphModel(maxCurves)
{
    // The frame's parts leave gaps (round the point list's dock): the window's colour fills them.
    setAutoFillBackground(true);
}

CGraphWnd::~CGraphWnd()
{
    // The inner windows go first: they read the curves while they are destroyed.
    SetFrameLink(nullptr);
    delete m_Frame;
    m_Frame = nullptr;
    delete m_AxisPage;
    delete m_GraphsPage;
}

BOOL CGraphWnd::Create(const char* title, const CRect* rect, QWidget* parent, UINT id, DWORD style,
                       int frameOption)
{
    AssertWindowThread();
    if (m_Frame)
        return FALSE;
    m_FrameOption = frameOption;
    m_Id = id;
    setParent(parent);
    setWindowTitle(title ? title : "");
    if (rect)
        setGeometry(rect->left, rect->top, rect->Width(), rect->Height());
    m_Frame = new CGraphFrame(this, m_FrameOption);
    m_Frame->setGeometry(0, 0, width(), height());
    SetFrameLink(m_Frame);
    m_Frame->show();
    if (style & WS_VISIBLE)
        show();
    return TRUE;
}

void CGraphWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_Frame)
        m_Frame->setGeometry(0, 0, event->size().width(), event->size().height());
}

std::unique_ptr<CDib> CGraphWnd::CreateDib(int width, int height)
{
    AssertWindowThread();
    if (width < 1 || height < 1)
        return nullptr;
    width = std::min(width, MAX_WIDTH_DIB);
    height = std::min(height, MAX_HEIGHT_DIB);
    auto dib = std::make_unique<CDib>(width, height, 24);
    if (!dib->IsOK())
        return nullptr;
    // A new bitmap's pixels are whatever the memory held. A chart never created is black (all bytes zero);
    // otherwise the frame paints every pixel (its rulers and plot fill their parts before drawing on them),
    // so only the rows' padding, which no painting reaches, is cleared.
    const std::size_t pitch = static_cast<std::size_t>(dib->Pitch());
    if (!m_Frame)
    {
        std::memset(dib->GetBits(), 0, pitch * static_cast<std::size_t>(height));
        return dib;
    }
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    if (pitch > row)
        for (int y = 0; y < height; ++y)
            std::memset(dib->GetBits() + static_cast<std::size_t>(y) * pitch + row, 0, pitch - row);

    // Painted straight into the bitmap's rows, whose layout is the image format's, then turned upright:
    // the bitmap's rows run from the bottom. No second picture to fill and copy.
    QImage image(dib->GetBits(), width, height, dib->Pitch(), QImage::Format_BGR888);
    if (image.isNull())
        return nullptr;
    // A picture has the screen's layout at the screen's usual resolution.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    {
        QPainter painter(&image);
        const CRect all(0, 0, width, height);
        DrawTo(&painter, &all);
    }
    dib->Miroir_Horizontal();
    return dib;
}

void CGraphWnd::DrawTo(QPainter* painter, const CRect* rect)
{
    AssertWindowThread();
    if (!m_Frame || !painter || !rect)
        return;
    m_Frame->Print(painter, *rect);
}

void CGraphWnd::AddPropertyPages(CPropertySheet* sheet)
{
    delete m_AxisPage;
    delete m_GraphsPage;
    m_AxisPage = new CAxisPropertyPage();
    const CGraphAxisFormat& x = *GetAxisFormat(AXIS_X);
    const CGraphAxisFormat& y = *GetAxisFormat(AXIS_Y);
    m_AxisPage->m_XTitle = x.GetName();
    m_AxisPage->m_XUnit = x.GetUnit();
    m_AxisPage->m_XPrecision = x.GetDecimals();
    m_AxisPage->m_YTitle = y.GetName();
    m_AxisPage->m_YUnit = y.GetUnit();
    m_AxisPage->m_YPrecision = y.GetDecimals();
    m_GraphsPage = new CGraphicsPropertyPage(*this);
    sheet->AddPage(m_AxisPage);
    sheet->AddPage(m_GraphsPage);
}

void CGraphWnd::OnPropertiesClosed(int result)
{
    if (result == IDOK)
    {
        if (m_AxisPage)
        {
            SetAxisFormat(m_AxisPage->m_XTitle.c_str(), m_AxisPage->m_XUnit.c_str(), m_AxisPage->m_XPrecision,
                          AXIS_X, FALSE);
            SetAxisFormat(m_AxisPage->m_YTitle.c_str(), m_AxisPage->m_YUnit.c_str(), m_AxisPage->m_YPrecision,
                          AXIS_Y, FALSE);
        }
        if (m_GraphsPage)
            m_GraphsPage->ApplyTo(*this);
    }
    delete m_AxisPage;
    delete m_GraphsPage;
}
