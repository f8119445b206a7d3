// The picture loader on arbitrary bytes: every header field, colour map and row order, a file that ends
// anywhere.
#include "FuzzSupport.h"
#include "Image.h"
#include "Str.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    Fuzz_ServeFile("fuzz.tga", pData, size);
    Image image;
    image.Init("fuzz");
    if (image.initialised)
        image.Deinit();
    Str_ResetCursor();
    return 0;
}
