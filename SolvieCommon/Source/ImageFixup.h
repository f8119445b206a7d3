// Checks for reading prebuilt images (".anm", ".was"): their records hold byte offsets from the start of the
// file, which the loaders turn into pointers of this build. Every offset, count and name is checked against the
// image before it is used; each failure is a fatal check naming the file. A check returns false when it fails
// (it returns while an earlier report is showing), so the loader stops before it reads outside the image.
#pragma once

#include "Types.h"

class ImageFixup
{
  public:
    // pPrefix names the operation and the file in every message ("Animation::Create: walk.anm"). With
    // bZeroIsNull an offset of 0 stands for no target, so a target that is read may not be at 0.
    ImageFixup(const uint8* pImage, int32 length, const char* pPrefix, bool bZeroIsNull);
    ~ImageFixup();
    ImageFixup(const ImageFixup&) = delete;
    ImageFixup& operator=(const ImageFixup&) = delete;

    // The offset stored in the 4 bytes at `field`. In a good image every offset field is turned into a pointer
    // once; a field read as an offset a second time means that two records overlap, and is refused.
    bool ReadOffset(uint32 field, uint32* pOffset);
    // `count` records of `size` bytes from `offset` lie inside the image (count 0 always does). pWhat names them
    // in a message, as a format of up to three numbers (formatted only when the check fails).
    bool CheckTable(uint32 offset, int64 count, uint32 size, const char* pWhat, int32 i = 0, int32 j = 0, int32 k = 0);
    // A name at `offset`: inside the image and ended by a NUL before the image's end.
    bool CheckName(uint32 offset, const char* pWhat, int32 i = 0, int32 j = 0, int32 k = 0);
    // Reports a fault of the image's contents: the condition and "<prefix>: <message>".
    bool Fail(const char* pCondition, const char* pMessage);

    // Plain reads of fields whose table was checked; outside the image they read 0.
    template <typename T> T ReadAs(uint32 at) const
    {
        T value;
        Read(at, &value, sizeof(value));
        return value;
    }
    int32 ReadInt32(uint32 at) const { return ReadAs<int32>(at); }
    uint32 ReadUInt32(uint32 at) const { return ReadAs<uint32>(at); }
    int16 ReadInt16(uint32 at) const { return ReadAs<int16>(at); }
    uint16 ReadUInt16(uint32 at) const { return ReadAs<uint16>(at); }
    uint8 ReadUInt8(uint32 at) const { return ReadAs<uint8>(at); }
    float ReadFloat(uint32 at) const { return ReadAs<float>(at); }

    const uint8* GetImage() const { return pImage; }
    int32 GetLength() const { return length; }
    const char* GetPrefix() const { return prefix; }

  private:
    bool Inside(uint64 at, uint64 size) const { return at + size <= (uint64)length; }
    void Read(uint32 at, void* pOut, uint32 size) const;
    bool FailAbout(const char* pCondition, const char* pWhat, int32 i, int32 j, int32 k, const char* pFault);

    const uint8* pImage;
    int32 length;
    bool bZeroIsNull;
    int64 lastNul;     // -1 when the image holds no NUL
    uint8* pConverted; // one bit per byte: part of an offset field already read
    char prefix[96];
};
