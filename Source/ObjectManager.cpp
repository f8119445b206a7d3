/*
 * Keeps a flat table of object slots and the list of types those objects are made from. Init reads
 * the types first, then either allocates empty slots or lets the placement file size and fill the
 * table, because each placed line is checked against the types. From then on updating, drawing,
 * lookup and the point test are plain walks over the slots that skip free ones. The walks also
 * test the table pointer, so a manager whose loading failed does nothing instead of crashing.
 * Deinit undoes it all.
 */
#include "ObjectManager.h"

#include "Assert.h"
#include "FileSys.h"
#include "Heap.h"
#include "Str.h"
#include "TyndoIni.h"

#include <cstring>

// A macro rather than a function, so that __FILE__ and __LINE__ name the place that raised the
// warning.
#define OBJECTMANAGER_WARN(message) Assert_Fail("WARNING", (message), __FILE__, __LINE__)

// Values of a placement line: the type name, then position, rotation and scale (three floats each).
#define OBJECT_PLACEMENT_VALUES 10

// Wipes the members without freeing what they point to, so a manager that owns memory has to go
// through Deinit instead. The plain memset works only while the class has no virtual methods and
// no members with constructors.
void ObjectManager::Clear()
{
    std::memset(this, 0, sizeof(*this));
}

// Starts with Clear, so calling it on a loaded manager without Deinit loses the old table and
// types. With neither a placement file nor room for dynamic objects there is nothing to manage,
// and it returns before reading the types.
void ObjectManager::Init(const char* pPropertiesFile, const char* pPlacementFile, int32 maxDynamicObjects)
{
    Clear();
    if (!pPlacementFile && maxDynamicObjects < 1)
    {
        OBJECTMANAGER_WARN(
            "Object placement filename missing and the maximum dynamic object count is set at zero or less");
        return;
    }
    LoadObjectProperties(pPropertiesFile);
    // Set before the placement is loaded, which adds its own line count on top of this number.
    maxObjects = maxDynamicObjects;
    if (pPlacementFile)
    {
        LoadObjectPlacement(pPlacementFile);
        return;
    }
    objects = (Object**)Heap_MemAlloc(sizeof(Object*) * maxObjects);
    if (!objects)
    {
        OBJECTMANAGER_WARN("Error allocating object array");
        return;
    }
    // A zeroed slot is a free one; AddObject and the walks depend on that.
    std::memset(objects, 0, sizeof(Object*) * maxObjects);
}

void ObjectManager::Deinit()
{
    // Objects go before the types, so the type list still exists while each Destroy runs.
    for (int32 i = 0; objects && i < maxObjects; i++)
    {
        if (objects[i])
        {
            objects[i]->Destroy();
            Heap_MemFree(objects[i]);
        }
    }
    if (objects)
        Heap_MemFree(objects);
    if (types)
        Heap_MemFree(types);
    // Leaves both pointers NULL and the counts 0, so a second Deinit finds nothing to free.
    Clear();
}

// Opens the file for a reader; false (after the warning) without a name or without the file.
static bool ObjectManager_Open(TyndoIni* pIni, const char* pFileName)
{
    if (!pFileName)
    {
        OBJECTMANAGER_WARN("Filename is NULL");
        return false;
    }
    if (!pIni->Open(pFileName))
    {
        OBJECTMANAGER_WARN(Str_Printf("Could not open file '%s'", pFileName));
        return false;
    }
    return true;
}

// Returns a block that the caller owns and frees with Heap_MemFree, or NULL with a count of 0.
// Types lie typeSize bytes apart in file order, which lets one reader serve different type structs
// as long as each begins with its name.
void* PropertyFile_ReadTypes(const char* pFileName, size_t typeSize, PropertyFile_FieldFn readField,
                             const char* pRepeatedFormat, int32* pCount)
{
    *pCount = 0;
    TyndoIni ini;
    if (!ObjectManager_Open(&ini, pFileName))
        return NULL;
    const int32 count = ini.nmbrOfSections;
    // A file without sections still gets room for one type, so NULL means failure and not an empty
    // file.
    const size_t size = typeSize * (count > 0 ? count : 1);
    uint8* pTypes = (uint8*)Heap_MemAlloc(size);
    if (!pTypes)
    {
        OBJECTMANAGER_WARN("Could not allocate memory");
        return NULL;
    }
    std::memset(pTypes, 0, size);
    *pCount = count;

    // Index of the type being filled; -1 until the first section line.
    int32 current = -1;
    for (int32 i = 0; i < ini.GetNmbrOfLines(); i++)
    {
        TyndoIniLine* pLine = ini.GetLine(i);
        // The bound keeps the writes inside the block, which was sized from the section count.
        if (pLine->GetSection() && current + 1 < count)
        {
            current++;
            char* pName = (char*)(pTypes + typeSize * current);
            // A name that is too long is not copied, so the type keeps its empty zeroed name; its
            // fields are still read, and the types after it keep their places.
            if (std::strlen(pLine->GetSection()) > OBJECT_TEXT_LENGTH)
                OBJECTMANAGER_WARN(Str_Printf("Section name is too long. Maximum of %d characters. Line: %d",
                                              OBJECT_TEXT_LENGTH, pLine->GetLineNumber()));
            else
                std::strcpy(pName, pLine->GetSection());
            // A repeated name is reported but its type stays in the list. GetObjectType searches
            // from the front, so the earlier one is found.
            for (int32 earlier = 0; earlier < current; earlier++)
            {
                if (FileSys_CompareNames((const char*)(pTypes + typeSize * earlier), pName) == 0)
                    OBJECTMANAGER_WARN(Str_Printf(pRepeatedFormat, pName));
            }
        }
        if (!pLine->GetKey())
            continue;
        // A key before the first section has no type to go to.
        if (current < 0)
            OBJECTMANAGER_WARN(Str_Printf("Invalid field. Line: %d", pLine->GetLineNumber()));
        else
            readField(pTypes + typeSize * current, pLine);
    }
    return pTypes;
}

// Adapts the typed reader to the void pointer signature that PropertyFile_ReadTypes calls.
static void ObjectManager_ReadField(void* pType, const TyndoIniLine* pLine)
{
    ObjectType_ReadField((ObjectType*)pType, pLine);
}

void ObjectManager::LoadObjectProperties(const char* pFileName)
{
    types = (ObjectType*)PropertyFile_ReadTypes(pFileName, sizeof(ObjectType), ObjectManager_ReadField,
                                                "Object '%s' is already an object type", &typeCount);
}

// The line at index while it is still one of the section's object lines: they end at the first line without a
// key, which is also every line that opens a section.
static TyndoIniLine* ObjectManager_PlacementLine(TyndoIni* pIni, int32 index)
{
    TyndoIniLine* pLine = pIni->GetLine(index);
    if (!pLine || !pLine->GetKey() || pLine->GetSection())
        return NULL;
    return pLine;
}

// The index of the first object line after the "Objects" section line, or -1 (after the warning).
static int32 ObjectManager_FindPlacement(TyndoIni* pIni)
{
    TyndoIniLine* pSection = pIni->FindSection("Objects");
    if (!pSection)
    {
        OBJECTMANAGER_WARN("Could not find section 'Objects'");
        return -1;
    }
    // The lines lie in one array, so the pointer difference is the section line's index; with the
    // section at index 4 the first object line is 5.
    return (int32)(pSection - pIni->GetLine(0)) + 1;
}

// Runs over the section twice: once to count the lines and size the table, once to create the
// objects. A faulty line is reported and skipped, and the rest still load.
void ObjectManager::LoadObjectPlacement(const char* pFileName)
{
    TyndoIni ini;
    if (!ObjectManager_Open(&ini, pFileName))
        return;
    const int32 first = ObjectManager_FindPlacement(&ini);
    if (first < 0)
        return;
    int32 count = 0;
    while (ObjectManager_PlacementLine(&ini, first + count))
        count++;
    // Placed and dynamic objects share one table: 12 lines and 5 dynamic objects give 17 slots. A
    // skipped line leaves its slot free for AddObject.
    maxObjects += count;
    // Room for at least one pointer, so an empty section is not taken for a failed allocation. The
    // walks are still bounded by maxObjects.
    objects = (Object**)Heap_MemAlloc(sizeof(Object*) * (maxObjects > 0 ? maxObjects : 1));
    if (!objects)
    {
        OBJECTMANAGER_WARN("Error allocating object array");
        return;
    }
    std::memset(objects, 0, sizeof(Object*) * (maxObjects > 0 ? maxObjects : 1));

    for (int32 i = first; TyndoIniLine* pLine = ObjectManager_PlacementLine(&ini, i); i++)
    {
        const int32 lineNumber = pLine->GetLineNumber();
        if (pLine->GetNmbrOfValues() < OBJECT_PLACEMENT_VALUES)
        {
            OBJECTMANAGER_WARN(
                Str_Printf("Object data field is invalid. Not enough data elements. Line: %d", lineNumber));
            continue;
        }
        if (std::strlen(pLine->GetKey()) > OBJECT_TEXT_LENGTH)
        {
            OBJECTMANAGER_WARN(Str_Printf("Field name is too large. Maximum size of %d characters. Line: %d",
                                          OBJECT_TEXT_LENGTH, lineNumber));
            continue;
        }
        const char* pTypeName = NULL;
        if (!pLine->ReadString(0, &pTypeName))
        {
            OBJECTMANAGER_WARN(Str_Printf("Field contains incorrect or missing field data. Line: %d", lineNumber));
            continue;
        }
        // AddObject checks the type too, but this warning can give the line number.
        if (!GetObjectType(pTypeName))
        {
            OBJECTMANAGER_WARN(Str_Printf("Object type is not part of object properties. Line: %d", lineNumber));
            continue;
        }
        Object* pObject = AddObject(pTypeName, pLine->GetKey());
        if (!pObject)
        {
            OBJECTMANAGER_WARN("Could not add object");
            continue;
        }
        float values[OBJECT_PLACEMENT_VALUES - 1] = {};
        // Value 0 is the type name, so float v is value v + 1: 1 to 3 position, 4 to 6 rotation, 7
        // to 9 scale. A bad float is reported, yet the object stays in the table.
        for (int32 v = 0; v < OBJECT_PLACEMENT_VALUES - 1; v++)
        {
            if (!pLine->ReadFloat(v + 1, &values[v]))
                OBJECTMANAGER_WARN(Str_Printf("Field contains incorrect or missing field data. Line: %d", lineNumber));
        }
        const Vector position = {values[0], values[1], values[2], 0.0f};
        const Vector rotation = {values[3], values[4], values[5], 0.0f};
        const Vector scale = {values[6], values[7], values[8], 0.0f};
        pObject->SetSubObjectPosition(&position, 0);
        pObject->SetSubObjectRotation(&rotation, 0);
        pObject->SetSubObjectScale(&scale, 0);
    }
}

void ObjectManager::Update(float dt, const Vector* pPoint, int32 flag)
{
    for (int32 i = 0; objects && i < maxObjects; i++)
    {
        if (objects[i])
            objects[i]->Update(dt);
    }
    // Without a point the previous collision result stands, since CheckCollision is what resets
    // it.
    if (pPoint)
        CheckCollision(pPoint, flag);
}

void ObjectManager::Draw()
{
    for (int32 i = 0; objects && i < maxObjects; i++)
    {
        if (objects[i] && !objects[i]->HasSetting(OBJECT_SETTING_MANUALDRAW))
            objects[i]->Draw();
    }
}

// Takes the first free slot, so a removed object's place is reused and the update and draw order
// need not be the order of adding. The table does not grow; when it is full the result is NULL.
Object* ObjectManager::AddObject(const char* pTypeName, const char* pName)
{
    if (!GetObjectType(pTypeName))
    {
        OBJECTMANAGER_WARN(Str_Printf("Object type '%s' does not exist", pTypeName ? pTypeName : "(null)"));
        return NULL;
    }
    if (FindObject(pName))
    {
        OBJECTMANAGER_WARN("Cannot add two objects with the same name");
        return NULL;
    }
    for (int32 i = 0; objects && i < maxObjects; i++)
    {
        if (objects[i])
            continue;
        Object* pObject = (Object*)Heap_MemAlloc(sizeof(Object));
        if (!pObject)
        {
            OBJECTMANAGER_WARN("Error allocating object");
            return NULL;
        }
        objects[i] = pObject;
        pObject->Create(this, pTypeName, pName);
        return pObject;
    }
    OBJECTMANAGER_WARN("Maximum object count reached. Could not add object");
    return NULL;
}

void ObjectManager::RemoveObject(Object* pObject)
{
    if (!pObject)
    {
        OBJECTMANAGER_WARN("Can not remove a NULL pointer");
        return;
    }
    // Searches by address before touching the object, so a pointer from elsewhere is reported and
    // not freed.
    for (int32 i = 0; objects && i < maxObjects; i++)
    {
        if (objects[i] != pObject)
            continue;
        // GetLastCollided hands this pointer out, so it must not outlive the object.
        if (lastCollided == pObject)
            lastCollided = NULL;
        pObject->Release();
        if (pObject)
            Heap_MemFree(pObject);
        objects[i] = NULL;
        return;
    }
    OBJECTMANAGER_WARN("Object pointer is not owned by this object manager");
}

// Names are compared by FileSys_CompareNames, as are the type names. A NULL name finds nothing,
// and so does a manager without a table.
Object* ObjectManager::FindObject(const char* pName)
{
    for (int32 i = 0; objects && pName && i < maxObjects; i++)
    {
        if (objects[i] && FileSys_CompareNames(objects[i]->name, pName) == 0)
            return objects[i];
    }
    return NULL;
}

ObjectType* ObjectManager::GetObjectType(const char* pName)
{
    for (int32 i = 0; pName && i < typeCount; i++)
    {
        if (FileSys_CompareNames(types[i].name, pName) == 0)
            return &types[i];
    }
    return NULL;
}

Object* ObjectManager::GetLastCollided()
{
    return lastCollided;
}

// The walk does not stop at the first hit, so of several objects under the point the one in the
// highest slot wins. No hit leaves lastCollided NULL. Just the winner is marked collected, and
// only if its type allows it.
void ObjectManager::CheckCollision(const Vector* pPoint, int32 flag)
{
    if (!pPoint)
    {
        OBJECTMANAGER_WARN("Position pointer is NULL");
        return;
    }
    lastCollided = NULL;
    for (int32 i = 0; objects && i < maxObjects; i++)
    {
        if (objects[i] && objects[i]->Collides(pPoint, flag))
            lastCollided = objects[i];
    }
    if (lastCollided && lastCollided->HasSetting(OBJECT_SETTING_COLLECTABLE))
        lastCollided->SetCollected(true);
}
