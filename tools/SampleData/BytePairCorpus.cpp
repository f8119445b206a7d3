/*
 * Generates repeatable test data of three kinds from a small random number generator. One
 * generator is created per call and passed by reference through the helpers, so every draw shifts
 * all that follow: adding, removing or moving a draw changes the rest of the output. The makers
 * append whole lines, sections or strips until the wanted size is reached and then cut the result
 * to exactly that size, so the last item may be incomplete.
 */
#include "BytePairCorpus.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// A linear congruential generator whose state wraps at 32 bits.
struct CorpusRandom
{
    uint32_t seed;
    uint32_t Next()
    {
        seed = seed * 214013u + 2531011u;
        // The lowest bits of such a generator repeat with short periods, so they are dropped.
        return seed >> 8;
    }
    // Gives 0 to n - 1; n must be greater than 0.
    int Below(int n) { return (int)(Next() % (uint32_t)n); }
    // Gives 0 up to 65535 / 65536, so it never reaches 1.
    float Unit() { return (float)(Next() & 0xFFFF) / 65536.0f; }
    // Low ranks far more often than high ones, as words in prose are.
    int Ranked(int n)
    {
        // Squaring pulls the rank down: with n = 100, u = 0.5 gives 25, so half of the draws fall
        // in the first quarter of the list. As u stays below 1, the result stays below n for lists
        // of this size.
        float u = Unit();
        return (int)((float)n * u * u);
    }
};

// The order matters, because Ranked picks early words more often. Every word must start with a
// lower-case letter for the capital at the start of a sentence to come out right.
const char* const WORDS[] = {
    "the",      "skater",  "and",      "of",      "to",      "a",        "in",          "ice",        "is",
    "you",      "that",    "it",       "for",     "on",      "with",     "as",          "your",       "this",
    "be",       "at",      "by",       "not",     "are",     "from",     "or",          "have",       "an",
    "they",     "which",   "one",      "spin",    "jump",    "all",      "can",         "her",        "will",
    "there",    "their",   "when",     "up",      "out",     "so",       "time",        "into",       "more",
    "show",     "music",   "level",    "next",    "press",   "button",   "routine",     "costume",    "choose",
    "crowd",    "judges",  "practice", "perfect", "landing", "glide",    "speed",       "turn",       "left",
    "right",    "trick",   "point",    "score",   "rink",    "location", "difficulty",  "beginner",   "advanced",
    "replay",   "profile", "save",     "load",    "menu",    "select",   "again",       "great",      "well",
    "done",     "try",     "keep",     "balance", "arms",    "blade",    "edge",        "forward",    "backward",
    "camel",    "axel",    "lutz",     "salchow", "spiral",  "sequence", "performance", "exhibition", "tour",
    "complete", "props",   "colour",   "place",   "around",  "before",   "after",       "while",      "every",
    "first",    "second",  "third",    "last",    "long",    "short",    "graceful",    "smooth",     "quick",
};
const int NMBR_OF_WORDS = (int)(sizeof(WORDS) / sizeof(WORDS[0]));

const char* const INI_NAMES[] = {"button", "prop",  "bench", "lamp",   "flag",  "banner", "tree", "snowman",
                                 "camera", "light", "rink",  "cursor", "panel", "arrow",  "star", "rose"};
const char* const INI_KEYS[] = {"model",   "texture",   "position", "rotation", "scale", "colour",
                                "visible", "collision", "sound",    "fadeTime", "type",  "layer"};

void Corpus_Append(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

std::vector<uint8_t> Corpus_Text(size_t size, CorpusRandom& random)
{
    std::vector<uint8_t> out;
    // The line being filled. It is carried from one sentence to the next and reaches the output
    // only when it is full or a paragraph ends.
    std::string line;
    int sentences = 0;
    while (out.size() < size)
    {
        int nmbrOfWords = 4 + random.Below(14);
        for (int w = 0; w < nmbrOfWords; w++)
        {
            std::string word = WORDS[random.Ranked(NMBR_OF_WORDS)];
            if (w == 0)
                word[0] = (char)(word[0] - 'a' + 'A');
            if (w + 1 == nmbrOfWords)
                word += random.Below(8) == 0 ? "!" : ".";
            else if (random.Below(9) == 0)
                word += ",";
            // The 1 stands for the space before the word. A line of 70 characters cannot take
            // "ice" (70 + 3 + 1 = 74), so it is written out and the word starts the next one.
            if (line.size() + word.size() + 1 > 72)
            {
                Corpus_Append(out, line + "\r\n");
                line.clear();
            }
            line += line.empty() ? word : " " + word;
        }
        // The divisor, 3 to 7, is drawn anew for each sentence while the count runs on, so
        // paragraphs vary in length. Sentence 12, for example, ends one if the draw gives 3, 4 or
        // 6.
        if (++sentences % (3 + random.Below(5)) == 0)
        {
            Corpus_Append(out, line + "\r\n\r\n");
            line.clear();
        }
    }
    out.resize(size);
    return out;
}

std::string Corpus_Number(CorpusRandom& random, int decimals)
{
    char text[32];
    // The shift by 0.3 makes about three in ten values negative. The range is -150 to just under
    // 350, which fits the buffer easily at the few decimals used here.
    float value = (random.Unit() - 0.3f) * (float)(1 + random.Below(500));
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}

std::vector<uint8_t> Corpus_Ini(size_t size, CorpusRandom& random)
{
    std::vector<uint8_t> out;
    int section = 0;
    while (out.size() < size)
    {
        const char* pName = INI_NAMES[random.Below(16)];
        char head[96];
        // The running number keeps section names distinct although the base names repeat, as in
        // "[bench_00]" and "[lamp_01]".
        std::snprintf(head, sizeof(head), "// %s %d\r\n[%s_%02d]\r\n", pName, section, pName, section);
        Corpus_Append(out, head);
        section++;
        int nmbrOfKeys = 3 + random.Below(8);
        for (int k = 0; k < nmbrOfKeys; k++)
        {
            // The index selects both the key and the form of its value, so the branches below
            // depend on the order of INI_KEYS. A key can occur more than once in a section.
            int key = random.Below(12);
            std::string line = std::string(INI_KEYS[key]) + " = ";
            // The first two keys name files: "model = bench_7.mdl" or "texture = bench_7.tga".
            if (key <= 1)
                line += std::string(pName) + "_" + std::to_string(random.Below(40)) + (key == 0 ? ".mdl" : ".tga");
            else if (key <= 4)
                line += Corpus_Number(random, 3) + ", " + Corpus_Number(random, 3) + ", " + Corpus_Number(random, 3);
            else if (key == 5)
                line += std::to_string(random.Below(129)) + ", " + std::to_string(random.Below(129)) + ", " +
                        std::to_string(random.Below(129)) + ", 128";
            else if (key == 6)
                line += random.Below(3) ? "on" : "off";
            else
                line += Corpus_Number(random, random.Below(3));
            Corpus_Append(out, line + "\r\n");
        }
        Corpus_Append(out, "\r\n");
    }
    out.resize(size);
    return out;
}

// Appends the float's bytes in the byte order of the host.
void Corpus_Float(std::vector<uint8_t>& out, float value)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    out.insert(out.end(), bytes, bytes + 4);
}

// Appends the lowest bytes of the value, low byte first; higher ones are dropped.
void Corpus_Word(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back((uint8_t)(value >> (8 * i)));
}

// Strips of a smooth surface: per strip a count, the vertex records (position, normal, uv, colour) and the
// strip's indices.
std::vector<uint8_t> Corpus_Mesh(size_t size, CorpusRandom& random)
{
    std::vector<uint8_t> out;
    while (out.size() < size)
    {
        // At least 4 columns and 2 rows, so the divisions by width - 1 and rows - 1 below cannot
        // be by zero. At most 16 x 7 = 112 vertices, so every index fits in two bytes.
        int width = 4 + random.Below(13), rows = 2 + random.Below(6);
        float scale = 0.5f + random.Unit() * 20.0f, phase = random.Unit() * 6.28f;
        // One colour for the whole surface, plain white in about two of three cases, which gives
        // the packer repeated bytes.
        uint32_t colour = random.Below(3) ? 0xFFFFFFFFu : 0xFF000000u | (random.Next() & 0xFFFFFF);
        Corpus_Word(out, (uint32_t)(width * rows), 4);
        for (int r = 0; r < rows; r++)
        {
            for (int c = 0; c < width; c++)
            {
                float u = (float)c / (float)(width - 1), v = (float)r / (float)(rows - 1);
                float x = (u - 0.5f) * scale, z = (v - 0.5f) * scale;
                float y = std::sin(u * 3.0f + phase) * std::cos(v * 2.0f) * scale * 0.2f;
                float nx = -std::cos(u * 3.0f + phase) * 0.6f, nz = std::sin(v * 2.0f) * 0.4f;
                // The normal's upward part is 1 before scaling, so the length is at least 1 and
                // safe to divide by.
                float length = std::sqrt(nx * nx + nz * nz + 1.0f);
                // Eight floats and the colour make a record of 36 bytes.
                for (float value : {x, y, z, nx / length, 1.0f / length, nz / length, u, v})
                    Corpus_Float(out, value);
                Corpus_Word(out, colour, 4);
            }
        }
        // Each pair of neighbouring rows gives one zigzag of indices: with width 4 the first is 0,
        // 4, 1, 5, 2, 6, 3, 7.
        for (int r = 0; r + 1 < rows; r++)
        {
            for (int c = 0; c < width; c++)
            {
                Corpus_Word(out, (uint32_t)(r * width + c), 2);
                Corpus_Word(out, (uint32_t)((r + 1) * width + c), 2);
            }
        }
    }
    out.resize(size);
    return out;
}
} // namespace

const char* BytePairCorpus_Name(int kind)
{
    static const char* const NAMES[BYTEPAIR_CORPUS_KINDS] = {"text", "ini", "mesh"};
    return kind >= 0 && kind < BYTEPAIR_CORPUS_KINDS ? NAMES[kind] : "?";
}

std::vector<uint8_t> BytePairCorpus_Make(int kind, size_t size, uint32_t seed)
{
    CorpusRandom random = {seed};
    if (kind == BYTEPAIR_CORPUS_INI)
        return Corpus_Ini(size, random);
    if (kind == BYTEPAIR_CORPUS_MESH)
        return Corpus_Mesh(size, random);
    // Any kind other than the two above gives text.
    return Corpus_Text(size, random);
}
