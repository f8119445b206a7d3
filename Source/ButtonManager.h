// The button manager: the button types of one button-properties file, a fixed table of buttons and the object
// manager of their state pictures. Each update it tests the cursor against the pictures, updates every button,
// keeps the focused button and the update's events (released, selected, deselected).
#pragma once

#include "Button.h"
#include "Types.h"

class ObjectManager;

// Seconds after a release before the released button is reported (so it is reported in the next update).
#define BUTTONMANAGER_RELEASE_DELAY 0.005f

class ButtonManager
{
  public:
    int32 maxButtons;
    ButtonType* types; // owned, in file order
    int32 typeCount;
    Button* focused;
    Button* released;   // activated (not selectable)
    Button* selected;   // a selectable button that became selected
    Button* deselected; // one that became unselected
    float releaseTimer;
    int32 buttonCount;
    ObjectManager* objectManager; // owned; the state objects
    Button** buttons;             // maxButtons slots, owned; NULL = free

    void Init(const char* pButtonPropertiesFile, const char* pObjectPropertiesFile, int32 maxButtonsIn);
    void Deinit();
    void Update(float dt);
    void Draw();
    Button* AddButton(const char* pTypeName, const char* pName);
    void RemoveButton(Button* pButton);
    void RemoveAllButtons();
    Button* FindButton(const char* pName);
    ButtonType* GetButtonType(const char* pName);
    void SetFocus(Button* pButton);
    Button* GetFocusedButton();
    Button* GetReleasedButton();
    Button* GetSelectedButton();
    Button* GetDeselectedButton();
    void DeselectGroup(int32 group, Button* pExcept);
    void SetGroupInactive(int32 group, bool bInactive);
    void SetReleasedEvent(Button* pButton);
    void SetSelectedEvent(Button* pButton);
    void SetDeselectedEvent(Button* pButton);

  private:
    void LoadButtonProperties(const char* pFileName);
    int32 FindSlot(const Button* pButton);
};
