// The flat interface never lets an exception or a null context through.
#include "filmcode/DxInterface.h"

#include "ContexteDx.h"

#include "algframe/Guarded.h"

#include <memory>
#include <new>

namespace
{

// The cast does no check at run time, so the handle must come from DX_create_context and not yet
// be destroyed.
dx::CContexteDx* context(DX_HANDLE handle)
{
    return static_cast<dx::CContexteDx*>(handle);
}

} // namespace

extern "C"
{

    DX_HANDLE DX_create_context(const ALGImage* strip)
    {
        try
        {
            auto created = std::make_unique<dx::CContexteDx>();
            // Every refusal becomes a null handle, so the caller does not learn the code; created
            // frees the context on this path.
            if (created->takeImage(strip) != DX_OK)
                return nullptr;
            // Ownership passes to the caller, who gives it back through DX_destroy_context.
            return created.release();
        }
        catch (...)
        {
            // Reached, for instance, when memory for the context or its pixel copy runs out.
            return nullptr;
        }
    }

    int32_t DX_verify_context(DX_HANDLE handle)
    {
        return alg::guarded<dx::CContexteDx>(handle, DX_ERR_CONTEXT,
                                             [](dx::CContexteDx& c) { return c.verify(); });
    }

    // Like the interface limit and the debug mode, the film type has to be set before
    // DX_find_and_decode, after which these calls are refused.
    int32_t DX_set_film_type(DX_HANDLE handle, int32_t filmType)
    {
        return alg::guarded<dx::CContexteDx>(handle, DX_ERR_CONTEXT,
                                             [&](dx::CContexteDx& c) { return c.setFilmType(filmType); });
    }

    int32_t DX_set_interface_max(DX_HANDLE handle, int32_t interfaceMax)
    {
        return alg::guarded<dx::CContexteDx>(
            handle, DX_ERR_CONTEXT, [&](dx::CContexteDx& c) { return c.setInterfaceMax(interfaceMax); });
    }

    int32_t DX_set_debug(DX_HANDLE handle, int32_t debug)
    {
        return alg::guarded<dx::CContexteDx>(handle, DX_ERR_CONTEXT,
                                             [&](dx::CContexteDx& c) { return c.setDebug(debug); });
    }

    int32_t DX_set_callback(DX_HANDLE handle, int32_t kind, void* function)
    {
        return alg::guarded<dx::CContexteDx>(
            handle, DX_ERR_CONTEXT, [&](dx::CContexteDx& c) { return c.setCallback(kind, function); });
    }

    // May be called again on the same handle; the new decode replaces the earlier result.
    int32_t DX_find_and_decode(DX_HANDLE handle)
    {
        return alg::guarded<dx::CContexteDx>(handle, DX_ERR_CONTEXT,
                                             [](dx::CContexteDx& c) { return c.findAndDecode(); });
    }

    int32_t DX_get_barcode(DX_HANDLE handle, SDxCode* result)
    {
        // Tested ahead of the handle, so two null arguments give DX_ERR_NULL_RESULT.
        if (!result)
            return DX_ERR_NULL_RESULT;
        return alg::guarded<dx::CContexteDx>(handle, DX_ERR_CONTEXT,
                                             [&](dx::CContexteDx& c) { return c.getBarcode(result); });
    }

    int32_t DX_destroy_context(DX_HANDLE handle)
    {
        if (!handle)
            return DX_OK;
        // Takes ownership back, so the context is deleted on return and the handle must not be
        // used again.
        std::unique_ptr<dx::CContexteDx> owned(context(handle));
        owned->clear();
        return DX_OK;
    }

} // extern "C"
