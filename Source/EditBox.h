// One-line keyboard text entry of the name-entry and replay screens: letters, digits and single spaces typed on
// the keyboard, Backspace and Enter, a limit in characters and in drawn width, a blinking cursor and a glitter
// burst for each accepted character. Also the colour packer of the front end's text.
#pragma once

#include "CharacterParticles.h"
#include "Types.h"
#include "Vector.h"

class Font;

#define EDITBOX_GLITTER_SAMPLE "glitter"
#define EDITBOX_GLITTER_VOLUME 127

// Filled by the owner; the box keeps a copy.
struct EditBoxDesc
{
    Font* font;
    Vector position; // left end of the text in screen pixels (x, y)
    float colour[4]; // text and cursor, 0 to 1 a channel
    int32 maxCharacters;
    int32 maxWidth;       // font units; 0 or less: no limit
    float cursorHideTime; // seconds hidden at the start of each blink cycle
    float cursorShowTime; // seconds shown after that
};

class EditBox
{
  public:
    EditBoxDesc desc;
    char* text; // maxCharacters + 1, owned
    int32 length;
    uint8 active;
    uint8 done;
    float blinkTimer;
    GlitterTrail glitterTrail;

    void Init(const EditBoxDesc* pDesc);
    void Deinit();
    void Clear();
    // Typing and the blink, only while active.
    void Update(float dt);
    void Draw();
    // Also clears done when activating.
    void SetActive(bool b);
    bool IsActive();
    // NULL empties the text; a longer text is cut to the character limit.
    void SetText(const char* pText);
    const char* GetText();
    void SetDone(bool b);
    bool IsDone();
    // The glitter sample, and a burst at every character or only at the last one.
    void BurstGlitter(bool bWholeText);

  private:
    // Appends a character unless the width limit refuses it; true when kept.
    bool Append(char c);
};

// A colour of 0..1 channels as the front end's text word: bytes red, green, blue, alpha from the lowest, each
// channel x 128 (1.0 is full intensity).
uint32 Colour_PackRGBA128(const float rgba[4]);
