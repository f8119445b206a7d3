// The modal question box: a "confirmationbox" picture over a darkened screen, a few buttons (typically no and
// yes), the voice line that asks the question and each button's hover and activation lines. Its owner keeps it
// open, updates and draws it and reads the index of the button released in it. The box and its buttons live in
// the interface shell's managers.
#pragma once

#include "Types.h"
#include "Vector.h"

class Button;
class Object;

#define CONFIRMATION_NAME_SIZE 32

// Built by the owner; the box takes its arrays over at Init and frees them at Deinit.
struct ConfirmationDesc
{
    Vector boxPosition;
    char (*buttonNames)[CONFIRMATION_NAME_SIZE]; // type names; each button is also named by its type name
    Vector* buttonPositions;
    int32* hoverVoices;  // sound ids of the hover lines (button voice slot 2), 0 none
    int32* selectVoices; // of the activation lines (slot 1), 0 none
    int32 boxVoice;      // the question, 0 none
    int32 count;

    // Allocates the four arrays for count buttons, no voices.
    void Alloc(int32 nmbrOfButtons);
    // The front end's usual question: the box at (200, 175), "No" at (250, 200) and "Yes" at (340, 200), with
    // their hover lines; no other voice.
    void AllocNoYes(int32 noHoverVoice, int32 yesHoverVoice);
    void Free();
};

class Confirmation
{
  public:
    uint8 initialised;
    ConfirmationDesc desc;
    int32 result; // the released box button, -1 none
    Button** buttons;
    Object* box;
    uint8 boxVoiceQueued;

    Confirmation();
    void Clear();
    void Init(const ConfirmationDesc* pDesc);
    void Deinit();
    // Queues the question once no line plays, and takes the button released in the shell's manager.
    void Update(float dt);
    // The darkened screen, the box and its buttons.
    void Draw();
    int32 GetResult();
    void SetVoicePlayed(bool bPlayed);
    bool IsVoicePlayed();
};
