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
    size_t mapSize = ((size_t)length + 7) / 8;
    pConverted = (uint8*)Heap_MemAlloc(mapSize > 0 ? mapSize : 1);
    std::memset(pConverted, 0, mapSize > 0 ? mapSize : 1);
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
        if (pConverted[i >> 3] & (1 << (i & 7)))
            return Fail("!converted", Str_Printf("offset field at %u overlaps one read before", (unsigned)field));
    }
    for (uint32 i = field; i < field + 4; i++)
        pConverted[i >> 3] |= (uint8)(1 << (i & 7));
    *pOffset = ReadUInt32(field);
    return true;
}

bool ImageFixup::CheckTable(uint32 offset, int64 count, uint32 size, const char* pWhat)
{
    if (count < 0)
        return Fail("count >= 0", Str_Printf("%s: negative count %lld", pWhat, (long long)count));
    if (count == 0)
        return true;
    if (bZeroIsNull && offset == 0)
        return Fail("offset != 0", Str_Printf("%s: no offset for %lld records", pWhat, (long long)count));
    // count is below 2^31 and size small, so the product fits.
    if (!Inside(offset, (uint64)count * size))
        return Fail("offset + count * size <= length",
                    Str_Printf("%s: %lld records of %u bytes at %u lie outside the file (%d bytes)", pWhat,
                               (long long)count, (unsigned)size, (unsigned)offset, length));
    return true;
}

bool ImageFixup::CheckName(uint32 offset, const char* pWhat)
{
    if (bZeroIsNull && offset == 0)
        return Fail("offset != 0", Str_Printf("%s: no name", pWhat));
    if ((int64)offset > lastNul)
        return Fail("offset <= lastNul", Str_Printf("%s: the name at %u is not ended inside the file (%d bytes)", pWhat,
                                                    (unsigned)offset, length));
    return true;
}

void ImageFixup::Read(uint32 at, void* pOut, uint32 size) const
{
    if (Inside(at, size))
        std::memcpy(pOut, pImage + at, size);
    else
        std::memset(pOut, 0, size);
}
