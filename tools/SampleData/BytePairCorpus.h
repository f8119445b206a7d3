// Member-like data for measuring and testing the byte-pair decoder: prose, INI files and mesh-like binary,
// made from a seed so that every run packs the same. Each kind packs about as well as the archives' own
// members of that kind do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum BytePairCorpusKind
{
    BYTEPAIR_CORPUS_TEXT = 0, // translation-like prose, CRLF lines
    BYTEPAIR_CORPUS_INI = 1,  // sections of keys with names and numbers, comments
    BYTEPAIR_CORPUS_MESH = 2, // vertex records of floats (position, normal, uv), colours and strip indices
    BYTEPAIR_CORPUS_KINDS = 3,
};

const char* BytePairCorpus_Name(int kind);
std::vector<uint8_t> BytePairCorpus_Make(int kind, size_t size, uint32_t seed = 1);
