// The game functions whose order the start-up and shutdown tests of the game check (their linker names are
// listed in tests/cmake/CallTrace.cmake).
#include "CallTrace.h"

// Lists wrappers that note calls to the game's start-up, update, drawing and shutdown functions
// under readable names. Each entry gives the return type, the mangled linker name, the label for
// the log, and the parameters with the arguments to pass on. Methods called on an object take it
// as an explicit first parameter. The types declared here need no definition because only pointers
// to them are passed through.
class ParticleSystemManager;
struct Screen;

// In the mangled name 21 is the length of the function's name and the final i its int parameter. A
// changed signature therefore changes the linker name, and the entry has to follow.
CALLTRACE_WRAP(void, _Z21Material_ResetCurrenti, "Material_ResetCurrent", (int a), (a))
CALLTRACE_WRAP(void, _Z10Video_Initv, "Video_Init", (), ())
CALLTRACE_WRAP(void, _ZN8GameData4InitEPKc, "GameData::Init", (const char* a), (a))
CALLTRACE_WRAP(void, _ZN21ParticleSystemManager4InitEii, "ParticleSystemManager::Init",
               (ParticleSystemManager * p, int a, int b), (p, a, b))
CALLTRACE_WRAP(void, _ZN6Replay4InitEv, "Replay::Init", (), ())
CALLTRACE_WRAP(void, _ZN13ScreenManager4InitEv, "ScreenManager::Init", (), ())
CALLTRACE_WRAP(bool, _ZN13ScreenManager9AddScreenEP6Screen, "ScreenManager::AddScreen", (Screen * a), (a))
CALLTRACE_WRAP(void, _ZN13GameInterface4InitEv, "GameInterface::Init", (), ())
CALLTRACE_WRAP(bool, _ZN13ScreenManager14SetFirstScreenEPKc, "ScreenManager::SetFirstScreen", (const char* a), (a))

CALLTRACE_WRAP(bool, _ZN5Model4DrawEPKt, "Model::Draw", (void* self, const unsigned short* a), (self, a))
CALLTRACE_WRAP(void, _ZN13GameInterface6UpdateEf, "GameInterface::Update", (float a), (a))

CALLTRACE_WRAP(void, _ZN13ScreenManager6DeinitEv, "ScreenManager::Deinit", (), ())
CALLTRACE_WRAP(void, _ZN6Replay6DeinitEv, "Replay::Deinit", (), ())
CALLTRACE_WRAP(void, _ZN13GameInterface6DeinitEv, "GameInterface::Deinit", (), ())
CALLTRACE_WRAP(void, _ZN21ParticleSystemManager6DeinitEv, "ParticleSystemManager::Deinit", (ParticleSystemManager * p),
               (p))

// The update step.
CALLTRACE_WRAP(void, _ZN13ScreenManager6UpdateEf, "ScreenManager::Update", (float dt), (dt))
CALLTRACE_WRAP(void, _ZN21ParticleSystemManager6UpdateEv, "ParticleSystemManager::Update", (ParticleSystemManager * p),
               (p))
CALLTRACE_WRAP(void, _ZN8GameData6DeinitEv, "GameData::Deinit", (), ())
