// The object manager: the object types of one object-properties file and a fixed table of objects made from
// them, placed from a placement file or added and removed at run time; it updates and draws them and tests a
// point (the cursor) against them.
#pragma once

#include "Object.h"
#include "Types.h"

#include <cstddef>

class TyndoIniLine;

class ObjectManager
{
  public:
    int32 maxObjects;
    ObjectType* types; // owned, in file order
    int32 typeCount;
    Object* lastCollided;
    Object** objects; // maxObjects slots, owned; NULL = free

    void Init(const char* pPropertiesFile, const char* pPlacementFile, int32 maxDynamicObjects);
    void Deinit();
    void Clear();
    // With a point, the collision test follows the updates.
    void Update(float dt, const Vector* pPoint, int32 flag);
    void Draw();
    Object* AddObject(const char* pTypeName, const char* pName);
    void RemoveObject(Object* pObject);
    Object* FindObject(const char* pName);
    ObjectType* GetObjectType(const char* pName);
    Object* GetLastCollided();
    void CheckCollision(const Vector* pPoint, int32 flag);
    void LoadObjectProperties(const char* pFileName);
    void LoadObjectPlacement(const char* pFileName);
};

// Reads a property file of one type a section, for the object and button managers: allocates the zeroed types
// (each begins with its name of OBJECT_TEXT_SIZE bytes), names each from its section and hands it every key line
// that follows. A repeated section name is a warning with pRepeatedFormat and the name.
typedef void (*PropertyFile_FieldFn)(void* pType, const TyndoIniLine* pLine);
void* PropertyFile_ReadTypes(const char* pFileName, size_t typeSize, PropertyFile_FieldFn readField,
                             const char* pRepeatedFormat, int32* pCount);
static_assert(offsetof(ObjectType, name) == 0, "a type begins with its name");
