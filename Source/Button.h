// Buttons: the front end's mouse buttons. Six state pictures of which one is shown, hover, press and release
// driven by the mouse, optional selection (toggles and radio groups), three voice lines, a pulsing scale while
// focused and a flash. Made by a button manager from the types of a button-properties file.
#pragma once

#include "Object.h"
#include "Types.h"
#include "Vector.h"

class ButtonManager;
class ObjectManager;
class TyndoIniLine;

// The states, which are also the indexes of the state objects.
#define BUTTON_STATE_NORMAL 0
#define BUTTON_STATE_FOCUSED 1
#define BUTTON_STATE_PRESSED 2
#define BUTTON_STATE_SELECTED 3
#define BUTTON_STATE_FOCUSED_SELECTED 4
#define BUTTON_STATE_DISABLED 5
#define BUTTON_NMBR_OF_STATES 6

// Voice slots: the first activation's line, every later activation's line, the hover line.
#define BUTTON_VOICE_FIRST 0
#define BUTTON_VOICE_ACTIVATE 1
#define BUTTON_VOICE_HOVER 2
#define BUTTON_NMBR_OF_VOICES 3

// The sample every activation plays, and its volume on each side.
#define BUTTON_PRESS_SOUND "buttonpress"
#define BUTTON_PRESS_VOLUME 127

struct ButtonType
{
    char name[OBJECT_TEXT_SIZE];
    char stateObjectTypes[BUTTON_NMBR_OF_STATES][OBJECT_TEXT_SIZE]; // "NULL": the state has no object
    uint8 selectable;
    int32 group; // radio group
    uint8 effectScaleEnabled;
    float effectScaleSize; // largest scale of the pulse
    float effectScaleTime; // seconds of each half of the pulse
};

// Sets the type's field named by the line's key; every fault is a warning naming the line.
void ButtonType_ReadField(ButtonType* pType, const TyndoIniLine* pLine);

class Button
{
  public:
    char name[OBJECT_TEXT_SIZE];
    char typeName[OBJECT_TEXT_SIZE];
    ButtonType type;
    uint8 firstVoicePlayed;
    int32 voices[BUTTON_NMBR_OF_VOICES]; // sound ids, 0 none
    uint8 justCreated;                   // until the end of the first update
    uint8 focused;
    uint8 selected;
    uint8 disabled;
    uint8 visible;
    uint8 inactive; // ignores the mouse
    int32 state;
    uint8 pressLatch; // a press that began away from every button
    Object* pressedObject;
    float scale;
    float scaleTimer;
    uint8 scaleDirection;
    Object* stateObjects[BUTTON_NMBR_OF_STATES];
    ObjectManager* objectManager;
    ButtonManager* buttonManager;
    uint8 flashing;
    float flashTimer;
    int32 flashState;

    void Create(ButtonManager* pManager, ObjectManager* pObjects, const char* pTypeName, const char* pName);
    void CreateStateObjects();
    void Destroy();
    void Update(float dt);
    void Draw();
    void SetPosition(const Vector* pPosition);
    Vector* GetPosition();
    void SetScale(const Vector* pScale);
    void SetState(int32 newState);
    int32 GetState();
    void Focus();
    void Unfocus();
    void SetDisabled(bool bDisabled);
    bool IsDisabled();
    void SetSelected(bool bSelected);
    bool IsSelected();
    void SetVisible(bool bVisible);
    bool IsVisible();
    void SetFlashing(bool bFlashing);
    void SetInactive(bool bInactive);
    void SetFirstVoicePlayed(bool bPlayed);
    void SetVoice(int32 slot, int32 soundId);
    int32 GetVoice(int32 slot);
    int32 GetGroup();
    void SetViewClipEnabled(bool bEnabled);
    Object* GetStateObject(int32 stateIndex);
    bool OwnsObject(Object* pObject);

  private:
    // Shows the state's object when there is one and the button is visible.
    void ChangeState(int32 newState);
    int32 RestingState();
    void Activate();
    void UpdateScale(float dt);
    void UpdateFlash(float dt);
};
