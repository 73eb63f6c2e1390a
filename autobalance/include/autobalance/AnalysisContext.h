#pragma once

#include "giainterface/GIAInterface.h"

class CGestionnaireAnalyse;

// Implements the thirteen callbacks of the record a host hands to the driver: each
// checks its arguments, translates the driver's record for the library manager,
// calls one of its operations and translates the answer back. It holds no state of
// its own; the record stays valid while the analysis manager that owns it lives.
class CAnalysisContext
{
  public:
    CAnalysisContext() = default;
    CAnalysisContext(const CAnalysisContext& other) = default;
    CAnalysisContext& operator=(const CAnalysisContext& other) = default;
    virtual ~CAnalysisContext();

    void SetGestionnaireAnalyse(CGestionnaireAnalyse* manager) { m_pGestionnaire = manager; }
    bool GetIAInterface(_GIAInterface& out);
    bool IsOrderOpened(bool& out) const;

  private:
    static bool cbOpenOrder(void* context, GIAOpenOrderParam* param);
    static bool cbCloseOrder(void* context, GIACloseOrderParam* param);
    static bool cbOpenFilm(void* context, GIAOpenFilmParam* param);
    static bool cbCloseFilm(void* context, GIACloseFilmParam* param);
    static bool cbAddImage(void* context, ALGImage* image, GIAAddImageParam* param);
    static bool cbProcessAnalysis(void* context, GIAProcessAnalysis* param);
    static bool cbGetAnalysedPhotoInfo(void* context, int index, GIAPhotoInfo* info);
    static bool cbRenderScan(void* context, int index, ALGImage* scan, GIAScanRenderParam* param,
                             ALGImage* output, GIAScanRenderInfo* info);
    static bool cbRenderPrescan(void* context, int index, GIAPrescanRenderParam* param, ALGImage* output);
    static bool cbUnrenderedPrescan(void* context, int index, ALGImage* output);
    static bool cbGetAnalysisInfo(void* context, GIAAnalysisInfo* info);
    static bool cbIsOrderOpened(void* context, bool* opened);
    static bool cbSetSpotParam(void* context, int value, GIASpotParam* param);

    bool OpenOrder(GIAOpenOrderParam* param);
    bool CloseOrder(GIACloseOrderParam* param);
    bool OpenFilm(GIAOpenFilmParam* param);
    bool CloseFilm(GIACloseFilmParam* param);
    bool AddImage(ALGImage* image, GIAAddImageParam* param);
    bool ProcessAnalysis(GIAProcessAnalysis* param);
    bool GetAnalysedPhotoInfo(int index, GIAPhotoInfo* info);
    bool RenderScan(int index, ALGImage* scan, GIAScanRenderParam* param, ALGImage* output,
                    GIAScanRenderInfo* info);
    bool RenderPrescan(int index, GIAPrescanRenderParam* param, ALGImage* output);
    bool UnrenderedPrescan(int index, ALGImage* output);
    bool GetAnalysisInfo(GIAAnalysisInfo* info);
    bool SetSpotParam(int value, GIASpotParam* param);

    CGestionnaireAnalyse* m_pGestionnaire = nullptr;
};
