#pragma once

#include "platform/win_types.h"

class GraphModel;

// The change notices a chart sends to its plot panel, then to its point view
// bar, synchronously. The record lives on the sender's stack during the call.
inline constexpr UINT WM_GRAPHNOTIFY = 50000;

inline constexpr int GN_POINTADDED = 1;
inline constexpr int GN_POINTREMOVED = 2;
inline constexpr int GN_POINTCHANGED = 3;
inline constexpr int GN_CURVEADDED = 4;
inline constexpr int GN_CURVEREMOVED = 5;
inline constexpr int GN_CURVECLEARED = 6;
inline constexpr int GN_VIEWCHANGED = 8;
inline constexpr int GN_AXISFORMAT = 9;
inline constexpr int GN_REFRESH = 10;
inline constexpr int GN_LISTRESUME = 11;
inline constexpr int GN_LISTFREEZE = 12;

// Display-mode flags of the plot panel.
inline constexpr int GM_AUTOEXTEND = 0x01;
inline constexpr int GM_POINTMARKS = 0x02;
inline constexpr int GM_TRACEMOUSE = 0x04;
inline constexpr int GM_AXIS = 0x08;
inline constexpr int GM_SCATTER = 0x10;
inline constexpr int GM_DEFAULT = GM_AUTOEXTEND | GM_POINTMARKS | GM_AXIS;

inline constexpr int AXIS_Y = 0;
inline constexpr int AXIS_X = 1;

// Codes 1 to 6.
struct GRAPH_NOTICE
{
    int curve = 0; // -1 in code 6: every curve
    int point = 0;
    int reserved = 0;
    BOOL redraw = FALSE;
    GraphModel* sender = nullptr;
};

// Code 8.
struct GRAPH_VIEW_NOTICE
{
    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;
    int mode = 0;
    BOOL redraw = FALSE;
    GraphModel* sender = nullptr;
};

// Code 9.
struct GRAPH_AXIS_NOTICE
{
    int axis = 0;
    BOOL redraw = FALSE;
    GraphModel* sender = nullptr;
};

// A window of the chart that follows its notices (plot panel, point view bar).
// lParam points to the record of the code; code 10 carries the flags
// themselves, codes 11 and 12 nothing.
class GraphNoticeReceiver
{
  public:
    virtual ~GraphNoticeReceiver() = default;
    virtual void OnGraphNotify(WPARAM code, LPARAM lParam) = 0;
};
