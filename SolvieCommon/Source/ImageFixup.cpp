/*
 * Guards reads from a binary image that the caller keeps in memory. The constructor scans the
 * image once for its last zero byte and allocates a bitmap, and the name and overlap checks answer
 * from those two. A failed check goes through Fail, which raises a fatal report and then returns
 * false for the loader to pass on. The bitmap comes from the engine heap and is released in the
 * destructor.
 */
#include "ImageFixup.h"

#include "Assert.h"
#include "Heap.h"
#include "Str.h"

#include <cstdio>
#include <cstring>

ImageFixup::ImageFixup(const uint8* pImageIn, int32 lengthIn, const char* pPrefix, bool bZeroIsNullIn)
    : pImage(pImageIn), length(lengthIn > 0 && pImageIn ? lengthIn : 0), bZeroIsNull(bZeroIsNullIn), lastNul(-1)
{
    std::snprintf(prefix, sizeof(prefix), "%s", pPrefix ? pPrefix : "");
    // Rounded up to whole bytes: 9 image bytes need (9 + 7) / 8 = 2 map bytes.
    size_t mapSize = ((size_t)length + 7) / 8;
    pConverted = (uint8*)Heap_MemAlloc(mapSize > 0 ? mapSize : 1);
    std::memset(pConverted, 0, mapSize > 0 ? mapSize : 1);
    // Any name that starts at or before the last NUL must end inside the image, so CheckName needs
    // one comparison and no scan.
    for (int64 i = (int64)length - 1; i >= 0; i--)
    {
        if (pImage[i] == 0)
        {
            lastNul = i;
            break;
        }
    }
}

ImageFixup::~ImageFixup()
{
    Heap_MemFree(pConverted);
}

bool ImageFixup::Fail(const char* pCondition, const char* pMessage)
{
    Assert_Fail(pCondition, Str_Printf("%s: %s", prefix, pMessage), __FILE__, __LINE__);
    return false;
}

bool ImageFixup::ReadOffset(uint32 field, uint32* pOffset)
{
    *pOffset = 0;
    if (!Inside(field, 4))
        return Fail("field + 4 <= length",
                    Str_Printf("offset field at %u lies outside the file (%d bytes)", (unsigned)field, length));
    for (uint32 i = field; i < field + 4; i++)
    {
        // All four bits are tested before one is set, so a refused field leaves the map unchanged.
        // A field at 6 marks bytes 6 to 9; a later one at 8 is refused.
        if (pConverted[i >> 3] & (1 << (i & 7)))
            return Fail("!converted", Str_Printf("offset field at %u overlaps one read before", (unsigned)field));
    }
    for (uint32 i = field; i < field + 4; i++)
        pConverted[i >> 3] |= (uint8)(1 << (i & 7));
    *pOffset = ReadUInt32(field);
    return true;
}

// Reports "<what>: <fault>", the fault already formatted.
bool ImageFixup::FailAbout(const char* pCondition, const char* pWhat, int32 i, int32 j, int32 k, const char* pFault)
{
    char what[96];
    std::snprintf(what, sizeof(what), pWhat, i, j, k);
    return Fail(pCondition, Str_Printf("%s: %s", what, pFault));
}

bool ImageFixup::CheckTable(uint32 offset, int64 count, uint32 size, const char* pWhat, int32 i, int32 j, int32 k)
{
    if (count < 0)
        return FailAbout("count >= 0", pWhat, i, j, k, Str_Printf("negative count %lld", (long long)count));
    // Tested before the zero offset, so an empty table may have offset 0.
    if (count == 0)
        return true;
    if (bZeroIsNull && offset == 0)
        return FailAbout("offset != 0", pWhat, i, j, k, Str_Printf("no offset for %lld records", (long long)count));
    // count is below 2^31 and size small, so the product fits.
    if (!Inside(offset, (uint64)count * size))
        return FailAbout("offset + count * size <= length", pWhat, i, j, k,
                         Str_Printf("%lld records of %u bytes at %u lie outside the file (%d bytes)", (long long)count,
                                    (unsigned)size, (unsigned)offset, length));
    return true;
}

bool ImageFixup::CheckName(uint32 offset, const char* pWhat, int32 i, int32 j, int32 k)
{
    if (bZeroIsNull && offset == 0)
        return FailAbout("offset != 0", pWhat, i, j, k, "no name");
    // With no NUL in the image lastNul is -1 and every offset fails.
    if ((int64)offset > lastNul)
        return FailAbout(
            "offset <= lastNul", pWhat, i, j, k,
            Str_Printf("the name at %u is not ended inside the file (%d bytes)", (unsigned)offset, length));
    return true;
}

void ImageFixup::Read(uint32 at, void* pOut, uint32 size) const
{
    if (Inside(at, size))
        std::memcpy(pOut, pImage + at, size);
    else
        std::memset(pOut, 0, size);
}
