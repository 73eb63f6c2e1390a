#pragma once

#include "graph/RulerMetrics.h"

#include "platform/win_types.h"

#include <QFont>
#include <QWidget>

#include <string>

class QPainter;

// A ruler beside the plot: grey band with round ticks, one-decimal labels in
// units of 10^e and the axis label "unit*e". Every length comes from the
// resolution of the device it is drawn on.
class FRuler : public QWidget
{
    Q_OBJECT
  public:
    explicit FRuler(QWidget* parent);

    void SetRange(double min, double max, BOOL repaint);
    void SetTexts(const char* label, const char* tooltip);
    double GetMin() const { return m_Min; }
    double GetMax() const { return m_Max; }
    const std::string& GetLabel() const { return m_Label; }
    const std::string& GetTooltip() const { return m_Tooltip; }

    virtual int Thickness(QPainter* painter) const = 0;
    // How many labels fit along the ruler drawn at that place.
    virtual int TickCount(QPainter* painter, int left, int top, int right, int bottom) const = 0;
    virtual void Draw(QPainter* painter, int left, int top, int right, int bottom) const = 0;

  protected:
    void paintEvent(QPaintEvent* event) override;
    // The serif ruler font, height (1/6)/1.13 inch at that resolution.
    static QFont RulerFont(int dotsPerInch);
    static int TextWidth(const QFont& font, const char* text);
    int CountFor(int dotsPerInch, int length) const;

    double m_Min = 0.0;
    double m_Max = 10.0;
    std::string m_Label;
    std::string m_Tooltip;
};

class FHRuler : public FRuler
{
    Q_OBJECT
  public:
    using FRuler::FRuler;
    int Thickness(QPainter* painter) const override;
    int TickCount(QPainter* painter, int left, int top, int right, int bottom) const override;
    void Draw(QPainter* painter, int left, int top, int right, int bottom) const override;
};

class FVRuler : public FRuler
{
    Q_OBJECT
  public:
    using FRuler::FRuler;
    int Thickness(QPainter* painter) const override;
    int TickCount(QPainter* painter, int left, int top, int right, int bottom) const override;
    void Draw(QPainter* painter, int left, int top, int right, int bottom) const override;
};

// Resolution of what a painter draws on (96 without a device).
int PainterDpiX(const QPainter* painter);
int PainterDpiY(const QPainter* painter);
