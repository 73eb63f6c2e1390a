/*
 * Paints test frames from a recipe and takes a frame through the library's C interface. A run
 * creates a context on the frame's two images, applies the settings one by one until one is
 * refused, then removes the defects and fetches their count. Once created, the context is
 * destroyed whether or not a step failed.
 */
#include "SpkFixture.h"

namespace spktest
{

defectpainter::PaintedFrame paintFrame(const SpkRecipe& recipe)
{
    defectpainter::FrameLook look;
    look.padInfraredRows = recipe.padded;
    defectpainter::PaintedFrame frame(recipe.width, recipe.height, recipe.shiftX, recipe.shiftY, look);
    defectpainter::DamagePlan plan;
    plan.dustCount = recipe.dust;
    plan.scratchCount = recipe.scratches;
    plan.seed = recipe.seed;
    plan.margin = 20;
    defectpainter::paintDamage(frame, plan);
    return frame;
}

int32_t runSpk(defectpainter::PaintedFrame& frame, const SpkRun& run, int32_t* count)
{
    ALGImage rgb = frame.colourDescriptor();
    ALGImage ir = frame.infraredDescriptor();
    SPK_HANDLE context = SPK_create_context(&rgb, &ir);
    if (!context)
        return SPK_ERR_CONTEXT;
    int32_t code = SPK_set_config_file_path(context, run.folder.c_str());
    if (code == SPK_OK)
        code = SPK_set_media_type(context, run.mediaType);
    if (code == SPK_OK)
        code = SPK_set_film_aging(context, run.aging);
    if (code == SPK_OK)
        code = SPK_set_resolution(context, run.resolution);
    // Without a result image of its own, the run repairs the frame's colour planes in place.
    if (code == SPK_OK && run.result)
        code = SPK_set_result_image(context, run.result);
    if (code == SPK_OK)
        code = SPK_find_and_remove_defects(context);
    // After a failure count keeps the value the caller gave it.
    if (code == SPK_OK && count)
        SPK_get_defect_count(context, count);
    SPK_destroy_context(context);
    return code;
}

} // namespace spktest
