// Byte-pair decoding of packed archive members: packets of at most 2,048 decoded bytes, each with a table in
// which some byte values stand for a pair of bytes (pairs may nest). Every size is checked against the packet
// and the destination, so a damaged member gives false, never a write or read outside its buffers.
#pragma once

#include "Types.h"

#define BYTEPAIR_PACKET_SIZE 2048
#define BYTEPAIR_HEADER_SIZE 4

// Packet header word (little-endian).
#define BYTEPAIR_LENGTH_MASK 0x3FFFu // bits 0-13: packet bytes, header included
#define BYTEPAIR_DECODED_SHIFT 14    // bits 14-27: decoded bytes
#define BYTEPAIR_FORM_SHIFT 28       // bits 28-29: table form
#define BYTEPAIR_LAST_PACKET 0x40000000u

enum BytePairForm
{
    BYTEPAIR_FORM_STORED = 0,
    BYTEPAIR_FORM_BITMAP = 1,
    BYTEPAIR_FORM_RUNLENGTH = 2,
    BYTEPAIR_FORM_PLAIN = 3,
};

// Decodes the one packet at pSrc (srcSize bytes readable there) into pDest (destSize bytes writable). A
// decoded length above 2,048 is a fatal check; any other fault gives false. Writes stay within the packet's
// decoded length and, when the output lies in the same buffer before the packet's end (in place), below every
// coded byte not yet read.
bool BytePair_DecodePacket(const uint8* pSrc, int32 srcSize, uint8* pDest, int32 destSize);

// The reference for BytePair_DecodePacket: the same answer and bytes, one byte at a time through a stack of
// pending codes. Also used where the output overlaps the packet in a way a member decode never makes.
bool BytePair_DecodePacketExact(const uint8* pSrc, int32 srcSize, uint8* pDest, int32 destSize);

// Decodes a whole member of srcSize packed bytes into exactly destSize bytes: the packets' decoded lengths
// must add up to destSize and the last packet must be marked. pSrc may equal pDest (in place; the buffer then
// holds destSize bytes and the packed bytes may not be more than that). A packet claiming more than 2,048
// decoded bytes is the same fatal check as in BytePair_DecodePacket; any other fault gives false.
bool BytePair_Decode(const void* pSrc, int32 srcSize, void* pDest, int32 destSize);

// Reads a packet header: false when fewer than 4 bytes are there or the packet length is below 4 or past srcSize.
bool BytePair_ReadHeader(const uint8* pSrc, int32 srcSize, int32* pPacketLength, int32* pDecodedLength, int32* pForm,
                         bool* pbLast);

// Temporary blocks made by in-place decodes so far (for tests).
int32 BytePair_GetNmbrOfTempBlocks();
