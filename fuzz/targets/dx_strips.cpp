#include "image_input.h"
#include "records/dx_call.h"

#include "filmcode/DxInterface.h"

// Edge strips and their descriptors handed to the barcode decoder, with the
// film type and interface limit the driver sets.

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    FuzzImage strip(input.take<ImageHeader>());
    const auto call = input.take<DxCall>();
    strip.fill(input.rest());

    DX_HANDLE context = DX_create_context(strip.image());
    if (!context)
        return 0;
    DX_set_film_type(context, call.filmType % 3 == 2 ? 7 : call.filmType % 3);
    DX_set_interface_max(context, call.interfaceMax);
    DX_find_and_decode(context);
    SDxCode code{};
    DX_get_barcode(context, &code);
    DX_get_barcode(context, nullptr);
    if (DX_destroy_context(context) != DX_OK)
        fuzz_finding("a created context could not be destroyed");
    return 0;
}
