// Sound files for fixtures and the sample data: tones as 16-bit PCM, written as WAV (PCM of 8, 16 or 24 bits, or
// 32-bit float) or as Ogg Vorbis (libvorbisenc); and the sample data's sound bank and music track.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SoundTone
{
    double frequency = 440.0; // Hz; 0 gives a constant level
    int frames = 44100;
    int rate = 44100;
    int channels = 1;
    double amplitude = 0.5; // of full scale
    int fadeFrames = 0;     // linear fade in and out
};

// Interleaved frames; every channel carries the same tone.
std::vector<int16_t> SoundWriter_Tone(const SoundTone& tone);

// A RIFF WAV file of the frames: integer PCM of 8, 16 or 24 bits, or 32-bit float; the extensible format header
// when asked.
std::vector<uint8_t> SoundWriter_Wav(const std::vector<int16_t>& pcm, int channels, int rate, int bitsPerSample = 16,
                                     bool bFloat = false, bool bExtensible = false);
// An Ogg Vorbis file of the frames at a VBR quality (-0.1 .. 1.0); the same frames give the same bytes.
std::vector<uint8_t> SoundWriter_Ogg(const std::vector<int16_t>& pcm, int channels, int rate, float quality = 0.3f);

// The sample data's sounds, as the game finds them: the screens' banks and the show's (their sections, each with
// the sample file written beside it) and the front end's music track.
struct SoundSampleClip
{
    const char* name;
    const char* extension; // ".wav" or ".ogg"
    SoundTone tone;
    bool bLoop = false; // the bank's "loop" key
};
extern const char* const SOUND_SAMPLE_BANK;        // "EN_im_sounds"
extern const char* const SOUND_SAMPLE_INGAME_BANK; // "EN_ig_sounds"
extern const char* const SOUND_SAMPLE_MUSIC;       // "SolvieoniceIntro"
const std::vector<SoundSampleClip>& SoundWriter_SampleClips();
// Every bank of the sample data, the intro screen's first; a clip may stand in more than one bank.
struct SoundSampleBank
{
    const char* name;
    std::vector<SoundSampleClip> clips;
};
const std::vector<SoundSampleBank>& SoundWriter_SampleBanks();
// The show's bank: the skater's effect sounds, the commentator's lines, the pause and try-again lines and the
// applause.
const std::vector<SoundSampleClip>& SoundWriter_IngameClips();
