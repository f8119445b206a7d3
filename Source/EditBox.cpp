/*
 * Turns the keys typed since the last update into a short line of text and draws it with a
 * blinking cursor. Init copies the description and allocates the buffer, which Deinit frees;
 * everything that touches the text needs that buffer. Update edits it through Append, which
 * enforces the width limit, while the callers enforce the character limit. The text is kept
 * terminated at its length after each edit, as measuring and drawing rely on it.
 */
#include "EditBox.h"

#include "Assert.h"
#include "Font.h"
#include "GameInterface.h"
#include "Heap.h"
#include "Input.h"
#include "VNSound_FMod.h"

#include <cstring>

#define EDITBOX_KEY_BACKSPACE 8
#define EDITBOX_KEY_ENTER 13
#define EDITBOX_KEY_SHIFT 16
#define EDITBOX_KEY_SPACE 32
#define EDITBOX_CURSOR "|"

void EditBox::Init(const EditBoxDesc* pDesc)
{
    desc = *pDesc;
    ASSERT(desc.font != NULL, "An edit box needs a font");
    ASSERT(desc.maxCharacters >= 0, "An edit box cannot hold fewer than no characters");
    text = (char*)Heap_MemAlloc((size_t)desc.maxCharacters + 1);
    WARNING(text != NULL, "Could not allocate memory");
    text[0] = '\0';
    length = 0;
    active = 0;
    done = 0;
    blinkTimer = 0.0f;
    glitterTrail.position = {0.0f, 0.0f, 0.0f, 0.0f};
    GlitterTrail::InitSystemNameEntry();
    glitterTrail.Create();
}

void EditBox::Deinit()
{
    if (text)
        Heap_MemFree(text);
    text = NULL;
    glitterTrail.Release();
}

// Drops the text pointer without freeing it, so it belongs before Init or after Deinit. The
// glitter trail is left as it is.
void EditBox::Clear()
{
    std::memset(&desc, 0, sizeof(desc));
    text = NULL;
    length = 0;
    active = 0;
    done = 0;
    blinkTimer = 0.0f;
}

// The caller must have checked length < maxCharacters, because the character and its terminator
// are written before the width is measured. With a limit of 8 the buffer has 9 bytes, and the last
// character fills index 7 and the terminator index 8. A character that makes the text too wide is
// taken off again.
bool EditBox::Append(char c)
{
    text[length++] = c;
    text[length] = '\0';
    if (desc.maxWidth > 0 && desc.font->GetTextWidth(text) > (float)desc.maxWidth)
    {
        text[--length] = '\0';
        return false;
    }
    return true;
}

void EditBox::Update(float dt)
{
    if (!active)
        return;
    const bool bShift = Input_GetValue(INPUT_PORT_KEYBOARD, EDITBOX_KEY_SHIFT) != 0;
    for (const uint8* pKey = Input_GetTypedKeys(INPUT_PORT_KEYBOARD); *pKey; pKey++)
    {
        const int32 key = *pKey;
        if (key == EDITBOX_KEY_ENTER)
            done = 1;
        else if (key == EDITBOX_KEY_BACKSPACE)
        {
            if (length > 0)
                text[--length] = '\0';
        }
        else if (key == EDITBOX_KEY_SPACE)
        {
            // Spaces only between words, and without glitter.
            if (length < desc.maxCharacters && length > 0 && text[length - 1] != ' ')
                Append(' ');
        }
        else if (key >= 0x60 && key <= 0x7B)
            continue; // the numeric keypad and the function keys
        else if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        {
            if (length >= desc.maxCharacters)
                continue;
            // Letter keys arrive as capital codes: 65 without Shift becomes 65 - 65 + 97 = 97,
            // 'a'. Digits ignore Shift.
            char c = (char)key;
            if (key >= 'A' && !bShift)
                c = (char)(key - 'A' + 'a');
            if (Append(c))
                BurstGlitter(false);
        }
    }
    // With 0.5 seconds hidden and 0.5 shown, the cursor appears once the timer passes 0.5 and the
    // cycle restarts after it passes 1.0.
    if (blinkTimer <= desc.cursorHideTime + desc.cursorShowTime)
        blinkTimer += dt;
    else
        blinkTimer = 0.0f;
}

void EditBox::Draw()
{
    const uint32 colour = Colour_PackRGBA128(desc.colour);
    if (length > 0)
        desc.font->DrawText(text, desc.position.x, desc.position.y, 1.0f, 1.0f, FONT_JUSTIFY_LEFT, colour);
    if (active && blinkTimer > desc.cursorHideTime)
        desc.font->DrawText(EDITBOX_CURSOR, desc.position.x + desc.font->GetTextWidth(text), desc.position.y, 1.0f,
                            1.0f, FONT_JUSTIFY_CENTRE, colour);
}

void EditBox::SetActive(bool b)
{
    // Deactivating also sets done, so an inactive box reports itself as done. The text stays.
    active = b;
    done = !b;
}

bool EditBox::IsActive()
{
    return active != 0;
}

void EditBox::SetText(const char* pText)
{
    // Only the character limit applies here: neither the width limit nor the filter for typed keys
    // is checked.
    length = 0;
    if (pText)
        while (length < desc.maxCharacters && pText[length])
        {
            text[length] = pText[length];
            length++;
        }
    text[length] = '\0';
}

const char* EditBox::GetText()
{
    return text;
}

void EditBox::SetDone(bool b)
{
    done = b;
}

bool EditBox::IsDone()
{
    return done != 0;
}

void EditBox::BurstGlitter(bool bWholeText)
{
    const int32 sample = Sound_FindSound(EDITBOX_GLITTER_SAMPLE);
    if (sample > 0)
        Sound_PlayV(sample, EDITBOX_GLITTER_VOLUME, EDITBOX_GLITTER_VOLUME);
    // Without bWholeText the loop runs once, for the last character; on an empty text it starts at
    // -1 and does nothing.
    for (int32 i = bWholeText ? 0 : length - 1; i >= 0 && i < length; i++)
    {
        const char own[2] = {text[i], '\0'};
        const char held = text[i];
        // Cutting the text here measures the part before the character: for 'b' in "abc" that is
        // the width of "a", plus half the width of "b" to reach its centre. The character must be
        // put back before the next pass.
        text[i] = '\0'; // the text before it
        const float before = desc.font->GetTextWidth(text);
        text[i] = held;
        const float x = desc.position.x + before + desc.font->GetTextWidth(own) * 0.5f;
        const float y = desc.position.y + desc.font->GetHeight() * 0.5f;
        GameInterface::GetView()->ScreenToWorld(x, y, CHARACTERPARTICLES_DEPTH, &glitterTrail.position);
        glitterTrail.Burst();
    }
}

uint32 Colour_PackRGBA128(const float rgba[4])
{
    uint32 colour = 0;
    // {1, 0.5, 0, 1} gives the bytes 128, 64, 0, 128, or 0x80004080. The mask keeps eight bits, so
    // a channel of 2.0 would wrap to 0.
    for (int32 i = 0; i < 4; i++)
        colour |= ((uint32)(int32)(rgba[i] * 128.0f) & 0xffu) << (8 * i);
    return colour;
}
