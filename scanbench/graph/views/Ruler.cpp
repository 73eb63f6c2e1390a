/*
 * Draws a chart's horizontal and vertical rulers: a grey bevelled band, numbered ticks with
 * smaller steps marked halfway between them, and the axis label. SetRange and SetTexts store what
 * the next Draw uses. Draw works on whatever painter and rectangle it is given, with sizes taken
 * from the painter's resolution, so paintEvent is just one of its possible callers. Both Draw
 * methods follow the same steps with the axes exchanged, so a change to one usually belongs in the
 * other.
 */
#include "graph/Ruler.h"

#include "graph/AxisScale.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace
{

const QColor LIGHT_GREY(192, 192, 192);
// Its measured width tells RulerTickCount how much room a number takes; the text itself is never
// drawn.
constexpr const char* TICK_COUNT_SAMPLE = "9.99 ";
// Added to the label only when measuring, to reserve room beyond the bare label.
constexpr const char* RESERVE_SUFFIX = "-10";

// The result can be off in the last digits, which is harmless for placing marks; the tick texts
// are made from the tick values instead.
double PowerOfTen(int exponent)
{
    return std::exp(exponent * std::log(10.0));
}

QPen CosmeticPen(const QColor& colour)
{
    QPen pen(colour);
    // Width 0 is a cosmetic pen in Qt: one pixel wide whatever the painter's scaling.
    pen.setWidth(0);
    return pen;
}

// A ruler's scale over its range, opened when both ends are equal.
CAxisScale RulerScale(double pixel0, double pixel1, double min, double max)
{
    // Works on this function's copies, so the ruler's stored range stays as it was set.
    WidenDegenerateRange(min, max);
    return CAxisScale(pixel0, pixel1, min, max);
}

} // namespace

int PainterDpiX(const QPainter* painter)
{
    return painter && painter->device() ? painter->device()->logicalDpiX() : 96;
}

int PainterDpiY(const QPainter* painter)
{
    return painter && painter->device() ? painter->device()->logicalDpiY() : 96;
}

FRuler::FRuler(QWidget* parent) : QWidget(parent)
{
    // Qt then doesn't erase the background before painting, so Draw has to fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void FRuler::SetRange(double min, double max, BOOL repaint)
{
    m_Min = min;
    m_Max = max;
    // Paints before returning. Without the flag the new range shows at the next paint.
    if (repaint)
        QWidget::repaint();
}

void FRuler::SetTexts(const char* label, const char* tooltip)
{
    m_Label = label ? label : "";
    m_Tooltip = tooltip ? tooltip : "";
    setToolTip(QString::fromStdString(m_Tooltip));
}

void FRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Draw(&painter, 0, 0, width(), height());
}

QFont FRuler::RulerFont(int dotsPerInch)
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setStyleHint(QFont::Serif, QFont::PreferQuality);
    font.setFixedPitch(false);
    // A size in pixels doesn't depend on a device, so TextWidth can measure the font without a
    // painter.
    font.setPixelSize(RulerMetrics::ForResolution(dotsPerInch).fontHeight);
    return font;
}

int FRuler::TextWidth(const QFont& font, const char* text)
{
    return QFontMetrics(font).horizontalAdvance(QString::fromUtf8(text));
}

int FRuler::CountFor(int dotsPerInch, int length) const
{
    return RulerTickCount(length, TextWidth(RulerFont(dotsPerInch), TICK_COUNT_SAMPLE));
}

int FHRuler::Thickness(QPainter* painter) const
{
    // The thickness runs down the page, hence the vertical resolution; FVRuler uses the horizontal
    // one.
    return RulerMetrics::ForResolution(PainterDpiY(painter)).thickness;
}

int FHRuler::TickCount(QPainter* painter, int left, int, int right, int) const
{
    // The scale starts after a corner as long as the ruler is thick: from 0 to 320 with a
    // thickness of 20, 300 pixels are left for ticks.
    return CountFor(PainterDpiY(painter), right - left - Thickness(painter));
}

void FHRuler::Draw(QPainter* painter, int left, int top, int right, int bottom) const
{
    const int dpi = PainterDpiY(painter);
    const RulerMetrics metrics = RulerMetrics::ForResolution(dpi);
    const int t = metrics.thickness;
    painter->save();
    painter->fillRect(QRect(left, top, right - left, bottom - top), LIGHT_GREY);
    // From here right and bottom are the last pixels inside the rectangle, which the lines below
    // need: a width of 200 from 0 ends at 199.
    --right;
    --bottom;
    painter->setPen(CosmeticPen(Qt::black));
    painter->drawLine(left + t, bottom, right, bottom);
    painter->drawLine(right, bottom, right, top);
    painter->setPen(CosmeticPen(Qt::white));
    painter->drawLine(right, top, left + t, top);
    painter->drawLine(left + t, top, left + t, bottom);

    // A band too thin or too short gets no ticks or text. With t = 20 and left and top at 0,
    // bottom must be at least 19 and right above 25.
    if (top - 1 + t <= bottom && t + 5 < right - left)
    {
        const QFont font = RulerFont(dpi);
        painter->setFont(font);
        const QFontMetrics fm = painter->fontMetrics();
        const int reserve =
            fm.horizontalAdvance(QString::fromStdString(m_Label + RESERVE_SUFFIX)) + metrics.labelRoom;
        const CAxisScale scale = RulerScale(left + t, right, m_Min, m_Max);
        const AxisTicks ticks = scale.GetTicks(TickCount(painter, left, top, right, bottom));
        const int textTop = bottom - static_cast<int>(fm.ascent() * 1.1);
        painter->setPen(CosmeticPen(Qt::black));
        // A line's end pixel stays blank, as on the screen the rulers were drawn for.
        const auto mark = [&](int x) { painter->drawLine(x, bottom, x, bottom - metrics.tickLength + 1); };
        for (int i = 0; i < ticks.Count(); ++i)
        {
            const int x = static_cast<int>(TruncatePixel(ticks.pixels[i]));
            // The step is in units of the power of ten, so the value is brought to them first. A
            // value of 1500 with exponent 3 gives 1.5; a step of 0.5 then puts the half marks at
            // 1.25 and 1.75, that is 1250 and 1750.
            const double rescaled = ticks.values[i] * PowerOfTen(-ticks.exponent);
            mark(x);
            const QString text = QString::fromStdString(RulerTickText(ticks.values[i], ticks.exponent));
            const int half = fm.horizontalAdvance(text) / 2;
            // A number that would reach into the corner or the label's room is left out, but its
            // tick stays.
            if (left + t < x - half && x + half < right - reserve)
                painter->drawText(QPoint(x - half, textTop + fm.ascent()), text);
            // Both sides are tried so that the stretches before the first tick and after the last
            // get their marks too; Contains drops those off the scale.
            for (double side : {-ticks.step / 2, ticks.step / 2})
            {
                const double pixel = scale.ValueToPixel(PowerOfTen(ticks.exponent) * (rescaled + side));
                if (scale.Contains(pixel))
                    mark(static_cast<int>(TruncatePixel(pixel)));
            }
        }
        painter->drawText(QPoint(right - reserve - 1, textTop + fm.ascent()),
                          QString::fromStdString(RulerAxisLabel(m_Label, ticks.exponent)));
    }
    painter->restore();
}

int FVRuler::Thickness(QPainter* painter) const
{
    return RulerMetrics::ForResolution(PainterDpiX(painter)).thickness;
}

int FVRuler::TickCount(QPainter* painter, int, int top, int, int bottom) const
{
    return CountFor(PainterDpiX(painter), bottom - top - Thickness(painter));
}

void FVRuler::Draw(QPainter* painter, int left, int top, int right, int bottom) const
{
    const int dpi = PainterDpiX(painter);
    const RulerMetrics metrics = RulerMetrics::ForResolution(dpi);
    const int t = metrics.thickness;
    painter->save();
    painter->fillRect(QRect(left, top, right - left, bottom - top), LIGHT_GREY);
    --right;
    --bottom;
    painter->setPen(CosmeticPen(Qt::black));
    painter->drawLine(left, bottom, right, bottom);
    painter->drawLine(right, bottom, right, top + t);
    painter->setPen(CosmeticPen(Qt::white));
    painter->drawLine(right, top + t, left, top + t);
    painter->drawLine(left, top + t, left, bottom);

    if (t + 5 < bottom - top && left - 1 + t <= right)
    {
        const QFont font = RulerFont(dpi);
        painter->setFont(font);
        const QFontMetrics fm = painter->fontMetrics();
        const int reserve =
            fm.horizontalAdvance(QString::fromStdString(m_Label + RESERVE_SUFFIX)) + metrics.labelRoom;
        // Pixels grow downwards, so the scale starts at the bottom to put the minimum there.
        const CAxisScale scale = RulerScale(bottom, top + t, m_Min, m_Max);
        const AxisTicks ticks = scale.GetTicks(TickCount(painter, left, top, right, bottom));
        painter->setPen(CosmeticPen(Qt::black));
        const auto mark = [&](int y) { painter->drawLine(right, y, right - metrics.tickLength + 1, y); };
        // Text reading upwards from (x, y): its top towards the left.
        const auto upwards = [&](int x, int y, const QString& text)
        {
            painter->save();
            // The move comes before the turn; the other way round, x and y would be measured along
            // the turned axes.
            painter->translate(x, y);
            painter->rotate(-90);
            painter->drawText(QPoint(0, fm.ascent()), text);
            painter->restore();
        };
        for (int i = 0; i < ticks.Count(); ++i)
        {
            const int y = static_cast<int>(TruncatePixel(ticks.pixels[i]));
            const double rescaled = ticks.values[i] * PowerOfTen(-ticks.exponent);
            mark(y);
            const QString text = QString::fromStdString(RulerTickText(ticks.values[i], ticks.exponent));
            const int half = fm.horizontalAdvance(text) / 2;
            // Upward text starts at its lower end, so it begins half its length below the tick to
            // be centred on it.
            if (y + half < bottom && y - half > top + t + reserve)
                upwards(right - fm.ascent(), y + half, text);
            for (double side : {-ticks.step / 2, ticks.step / 2})
            {
                const double pixel = scale.ValueToPixel(PowerOfTen(ticks.exponent) * (rescaled + side));
                if (scale.Contains(pixel))
                    mark(static_cast<int>(TruncatePixel(pixel)));
            }
        }
        // The label starts at the lower end of its reserved room and reads up towards the corner.
        upwards(right - fm.height(), top + t + 1 + reserve,
                QString::fromStdString(RulerAxisLabel(m_Label, ticks.exponent)));
    }
    painter->restore();
}
