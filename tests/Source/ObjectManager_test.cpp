/*
 * Checks how an object manager builds its types from a property file, fills its table from a
 * placement file, and then adds, removes, hits and draws objects. Files go into the scratch folder
 * first, then the scratch starts the engine modules, then Init reads the files; Deinit has to run
 * while those modules are still up. A failed condition ends the process with exit code 1, so
 * faults are tested in a child process and leave the parent's manager as it was. The sample data
 * tests at the end load the shell's own files, and the last one reads drawn pixels back.
 */
#include "ObjectManager.h"

#include "ButtonManager.h"
#include "FileSys.h"
#include "Material.h"
#include "ObjectTestScratch.h"
#include "ObjectTypeWriter.h"
#include "Str.h"
#include "Texture.h"
#include "View.h"

#include <D3D8Test.h>
#include <gtest/gtest.h>

#include <string>

namespace
{
// One type for each behaviour under test: "box" can be hit, "coin" is collected when hit, and
// "scenery" is neither and is left out of the manager's own drawing. The fixture writes pictures
// for the first two only.
const char* const PROPERTIES = "[box]\n"
                               "dataType material\n"
                               "filename box\n"
                               "settings screenspace collidable\n"
                               "[coin]\n"
                               "dataType material\n"
                               "filename coin\n"
                               "settings screenspace collectable\n"
                               "[scenery]\n"
                               "dataType material\n"
                               "filename scenery\n"
                               "settings screenspace manualdraw\n";

// Each line holds a name, a type and nine numbers: position, rotation and scale, three each. The
// second line has commas to show that they separate as well as spaces do, and the blank line and
// second section show where reading has to end.
const char* const PLACEMENT = "[Objects]\n"
                              "first box 10 20 0.5 0.1 0.2 0.3 1 2 3\n"
                              "second coin, 30, 40, 0, 0, 0, 0, 1, 1, 1\n"
                              "third scenery 0 0 0 0 0 0 1 1 1\n"
                              "\n"
                              "[Other]\n"
                              "fourth box 0 0 0 0 0 0 1 1 1\n";

// The manager is declared after the scratch and so is destroyed before it. TearDown runs earlier
// still, which lets Deinit release its objects before the scratch's destructor stops the modules
// they use.
class ObjectManagerTest : public ::testing::Test
{
  protected:
    ObjectTestScratch scratch;
    ObjectManager manager;

    void SetUp() override
    {
        scratch.WritePicture("box", 16, 16);
        scratch.WritePicture("coin", 8, 8);
        scratch.Write("props.ini", PROPERTIES);
        scratch.Write("place.ini", PLACEMENT);
        scratch.Start();
    }
    void TearDown() override { manager.Deinit(); }
};
} // namespace

TEST_F(ObjectManagerTest, PlacementFillsTheFirstSlotsAndAddsItsCountToTheCapacity)
{
    manager.Init("props.ini", "place.ini", 15);
    // The 15 asked for are slots on top of the placed objects: 15 + 3 lines under [Objects] = 18.
    EXPECT_EQ(18, manager.maxObjects);
    const char* const names[] = {"first", "second", "third"};
    for (int32 i = 0; i < 3; i++)
    {
        ASSERT_NE(nullptr, manager.objects[i]);
        EXPECT_STREQ(names[i], manager.objects[i]->GetName());
    }
    // Slot 3 is the first free one, because "fourth" stands under another section and is not
    // placed.
    EXPECT_EQ(nullptr, manager.objects[3]);
    EXPECT_EQ(nullptr, manager.FindObject("fourth"));
    // Stored as "first": the lookup ignores case.
    const Object* pFirst = manager.FindObject("FIRST");
    EXPECT_EQ(10.0f, pFirst->positions[0].x);
    EXPECT_EQ(0.5f, pFirst->positions[0].z);
    EXPECT_EQ(0.2f, pFirst->rotations[0].y);
    EXPECT_EQ(3.0f, pFirst->scales[0].z);
    // The position 10 plus the 16 pixels of the box picture's width, at an x scale of 1.
    EXPECT_EQ(26.0f, pFirst->worldMax.x);
}

// Without a placement file the capacity is just the number given to Init, so three adds fill the
// table.
TEST_F(ObjectManagerTest, RemovedSlotIsReusedAndTheTableNeverGrows)
{
    manager.Init("props.ini", NULL, 3);
    Object* pObjects[3];
    for (int32 i = 0; i < 3; i++)
        pObjects[i] = manager.AddObject("box", std::to_string(i).c_str());
    // Removing from the middle leaves a hole. The later objects stay where they are, and the next
    // add takes the hole instead of a slot at the end.
    manager.RemoveObject(pObjects[1]);
    EXPECT_EQ(nullptr, manager.objects[1]);
    Object* pNew = manager.AddObject("coin", "new");
    EXPECT_EQ(pNew, manager.objects[1]);
    // The table is full again, and one more object is fatal instead of making it larger.
    EXPECT_EXIT(manager.AddObject("box", "more"), ::testing::ExitedWithCode(1),
                "Maximum object count reached. Could not add object");
}

TEST_F(ObjectManagerTest, LastHitInTableOrderWinsAndCollectablesAreCollectedOnce)
{
    manager.Init("props.ini", NULL, 8);
    // All three objects share this corner. Each box covers 10 to 26 on both axes, so the point
    // (15, 15) lies in both; the scenery comes last in the table but is not collidable, which
    // leaves "high" as the last hit.
    const Vector at = {10, 10, 0, 0};
    Object* pLow = manager.AddObject("box", "low");
    Object* pHigh = manager.AddObject("box", "high");
    Object* pScenery = manager.AddObject("scenery", "scenery");
    for (Object* pObject : {pLow, pHigh, pScenery})
        pObject->SetSubObjectPosition(&at, 0);
    const Vector point = {15, 15, 0, 0};
    manager.Update(1.0f / 60.0f, &point, 0);
    EXPECT_EQ(pHigh, manager.GetLastCollided());
    // A NULL point makes Update skip the hit test, so the earlier result stays. CheckCollision
    // itself treats NULL as fatal.
    manager.Update(1.0f / 60.0f, NULL, 0);
    EXPECT_EQ(pHigh, manager.GetLastCollided());

    Object* pCoin = manager.AddObject("coin", "coin");
    const Vector far = {100, 100, 0, 0};
    pCoin->SetSubObjectPosition(&far, 0);
    // Inside the 8 x 8 coin, which covers 100 to 108, and far from the boxes.
    const Vector onCoin = {104, 104, 0, 0};
    manager.CheckCollision(&onCoin, 0);
    EXPECT_EQ(pCoin, manager.GetLastCollided());
    EXPECT_TRUE(pCoin->collected);
    // Collecting hides the coin, and a hidden object is not hit. That is why the same point finds
    // nothing the second time, and why the last hit is then cleared instead of kept.
    EXPECT_FALSE(pCoin->IsVisible());
    manager.CheckCollision(&onCoin, 0);
    EXPECT_EQ(nullptr, manager.GetLastCollided());
    // A removed object is no longer the last one hit.
    manager.CheckCollision(&point, 0);
    // The manager keeps a pointer to the last object hit, so removal has to clear it or it would
    // point at a dead object.
    manager.RemoveObject(pHigh);
    EXPECT_EQ(nullptr, manager.GetLastCollided());
    // With "high" gone, "low" is the only box left under the point.
    manager.CheckCollision(&point, 0);
    EXPECT_EQ(pLow, manager.GetLastCollided());
}

TEST_F(ObjectManagerTest, DrawSkipsHiddenAndManualDrawObjects)
{
    manager.Init("props.ini", NULL, 8);
    manager.AddObject("box", "shown");
    manager.AddObject("box", "hidden")->SetVisible(false);
    manager.AddObject("scenery", "manual");
    // Empties the log so that the count below covers this one Draw call.
    D3D8Test_ClearLogs();
    manager.Draw();
    EXPECT_EQ(1u, ObjectTestScratch::Draws());
    // The hidden object uses the same material, so it is the draw count that shows it was skipped;
    // the name rules out the scenery.
    EXPECT_STREQ("box", Material_GetCurrent(0)->name);
}

TEST_F(ObjectManagerTest, AddingAndRemovingRefuseWhatTheManagerDoesNotHave)
{
    manager.Init("props.ini", NULL, 4);
    manager.AddObject("box", "Name");
    // Built outside the manager, so its address is in none of the slots.
    Object stranger;
    // The lambdas capture nothing, which lets them convert to plain function pointers; the manager
    // and the stranger come in as arguments.
    const struct
    {
        const char* what;
        void (*call)(ObjectManager* pManager, Object* pStranger);
        const char* message;
    } cases[] = {
        {"same name in other letters", [](ObjectManager* p, Object*) { p->AddObject("coin", "nAME"); },
         "Cannot add two objects with the same name"},
        {"missing type", [](ObjectManager* p, Object*) { p->AddObject("ghost", "x"); },
         "Object type 'ghost' does not exist"},
        {"NULL object", [](ObjectManager* p, Object*) { p->RemoveObject(NULL); }, "Can not remove a NULL pointer"},
        {"stranger", [](ObjectManager* p, Object* pStranger) { p->RemoveObject(pStranger); },
         "Object pointer is not owned by this object manager"},
        {"NULL point", [](ObjectManager* p, Object*) { p->CheckCollision(NULL, 0); }, "Position pointer is NULL"},
    };
    // Each call runs in its own child, so every case starts from a manager that holds just "Name".
    // The message is a regular expression, hence the escaped brackets.
    for (const auto& c : cases)
        EXPECT_EXIT(c.call(&manager, &stranger), ::testing::ExitedWithCode(1),
                    std::string("Failed Condition: \\(WARNING\\)\n") + c.message)
            << c.what;
}

TEST(ObjectManagerDeathTest, PlacementFaultsNameTheirLine)
{
    // One character more than the 32 a name may have.
    const std::string tooLong(33, 'n');
    const struct
    {
        const char* what;
        std::string placement;
        const char* message;
    } cases[] = {
        {"no section", "[Things]\na box 0 0 0 0 0 0 1 1 1\n", "Could not find section 'Objects'"},
        {"nine values", "[Objects]\na box 0 0 0 0 0 0 1 1\n",
         "Object data field is invalid. Not enough data elements. Line: 1"},
        {"long name", "[Objects]\na box 0 0 0 0 0 0 1 1 1\n" + tooLong + " box 0 0 0 0 0 0 1 1 1\n",
         "Field name is too large. Maximum size of 32 characters. Line: 2"},
        {"unknown type", "[Objects]\na box 0 0 0 0 0 0 1 1 1\nb ghost 0 0 0 0 0 0 1 1 1\n",
         "Object type is not part of object properties. Line: 2"},
        {"not a number", "[Objects]\na box 0 0 zero 0 0 0 1 1 1\n",
         "Field contains incorrect or missing field data. Line: 1"},
        {"repeated name", "[Objects]\na box 0 0 0 0 0 0 1 1 1\nA box 0 0 0 0 0 0 1 1 1\n",
         "Cannot add two objects with the same name"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Init itself is what fails, so the files, the modules and the manager are all set up
        // inside the child. A dynamic count of 0 is accepted here because a placement file is
        // given.
        EXPECT_EXIT(
            {
                ObjectTestScratch scratch;
                scratch.Write("props.ini", PROPERTIES);
                scratch.Write("place.ini", c.placement);
                scratch.Start();
                ObjectManager manager;
                manager.Init("props.ini", "place.ini", 0);
            },
            ::testing::ExitedWithCode(1), std::string("Failed Condition: \\(WARNING\\)\n") + c.message);
    }
}

namespace
{
// Adds an object of every type of the manager; every picture must be its own file (a missing one would be drawn
// with a borrowed one).
void AddEveryType(ObjectManager* pManager, const char* pFile)
{
    for (int32 i = 0; i < pManager->typeCount; i++)
    {
        const ObjectType* pType = &pManager->types[i];
        SCOPED_TRACE(std::string(pFile) + ": " + pType->name);
        Object* pObject = pManager->AddObject(pType->name, pType->name);
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_NE(nullptr, pObject);
        // The material array is indexed by the frame number itself, from begin to end inclusive.
        // It is null for an object without frame materials, which skips the loop.
        for (int32 frame = pType->materialFrameBegin; pObject->frameMaterials && frame <= pType->materialFrameEnd;
             frame++)
        {
            const Texture* pTexture = pObject->frameMaterials[frame]->pTexture;
            EXPECT_TRUE(FileSys_Exists(Str_Printf("%s.tga", pTexture->name), NULL) ||
                        FileSys_Exists(Str_Printf("%s.wtx", pTexture->name), NULL))
                << "frame " << frame << " shows " << pTexture->name;
        }
    }
}
} // namespace

TEST(ObjectManagerSampleData, ShellFilesLoadEveryTypeWithItsOwnPictures)
{
    ObjectTestScratch scratch;
    scratch.WriteSampleData();
    ASSERT_TRUE(scratch.Start());
    // Room for one object of every type, and one button of every type.
    const int32 pictureCount =
        (int32)(ObjectTypeWriter_ShellFilePictures().size() + ObjectTypeWriter_ShellModels().size());
    const int32 buttonCount = (int32)ObjectTypeWriter_ShellFileButtons().size();
    ObjectManager objects;
    // The capacity equals the number of types expected, so adding one object of each fills the
    // table to its last slot.
    objects.Init(OBJECT_TYPE_WRITER_SHELL_OBJECTS, NULL, pictureCount);
    EXPECT_EQ(pictureCount, objects.typeCount);
    AddEveryType(&objects, OBJECT_TYPE_WRITER_SHELL_OBJECTS);
    objects.Deinit();

    ButtonManager buttons;
    buttons.Init(OBJECT_TYPE_WRITER_SHELL_BUTTONS, OBJECT_TYPE_WRITER_SHELL_BUTTON_OBJECTS, buttonCount);
    EXPECT_EQ(buttonCount, buttons.typeCount);
    EXPECT_EQ((int32)ObjectTypeWriter_ShellFileButtonPictures().size(), buttons.objectManager->typeCount);
    for (int32 i = 0; i < buttons.typeCount; i++)
        EXPECT_NE(nullptr, buttons.AddButton(buttons.types[i].name, buttons.types[i].name)) << buttons.types[i].name;
    // The next step fills the button manager's own object table, so the buttons are taken out of
    // it first.
    buttons.RemoveAllButtons();
    AddEveryType(buttons.objectManager, OBJECT_TYPE_WRITER_SHELL_BUTTON_OBJECTS);
    buttons.Deinit();
}

TEST(ObjectManagerSampleData, ShellPicturesShowTheirColoursWhereTheShellPutsThem)
{
    ObjectTestScratch scratch;
    scratch.WriteSampleData();
    if (!scratch.Start(true))
        GTEST_SKIP() << "no display";
    ObjectManager objects;
    // No placement file is given, so the objects start without their shell positions and the table
    // below supplies them.
    objects.Init(OBJECT_TYPE_WRITER_SHELL_OBJECTS, NULL, 150);
    // Where the shell places them, and a point of each backdrop tile that no border covers.
    const struct
    {
        const char* name;
        float x, y;
        int sampleX, sampleY;
    } places[] = {
        {"backdrop_01_00", 0, 0, 100, 100},      {"backdrop_01_01", 256, 0, 356, 100},
        {"backdrop_01_02", 0, 256, 150, 300},    {"backdrop_01_03", 256, 256, 400, 400},
        {"backdrop_01_04", 512, 0, 560, 100},    {"backdrop_01_05", 512, 256, 560, 300},
        {"border_01_00", 0, 0, -1, -1},          {"border_01_01", 0, 256, -1, -1},
        {"border_01_02", 256, 256, -1, -1},      {"border_01_03", 512, 384, -1, -1},
        {"mouse_cursor_01", 300, 200, 306, 206},
    };
    for (const auto& place : places)
    {
        const Vector position = {place.x, place.y, 0, 0};
        objects.AddObject(place.name, place.name)->SetSubObjectPosition(&position, 0);
    }
    pd3dDevice->BeginScene();
    View_Clear(0, 0, 0, 0xFF);
    // Drawn one by one in table order: the backdrop tiles, the borders over them, and the cursor
    // on top.
    for (const auto& place : places)
        objects.FindObject(place.name)->Draw();
    pd3dDevice->EndScene();
    RenderTest_SavePicture("shell_pictures");
    for (const auto& place : places)
    {
        // A sample of -1 marks a border, which is drawn but not read back.
        if (place.sampleX < 0)
            continue;
        uint32 fill = 0;
        for (const ObjectTypeWriterPicture& picture : ObjectTypeWriter_ShellPictures())
            if (std::string(picture.name) == place.name)
                fill = picture.fill;
        const DWORD pixel = D3D8Test_ReadPixel(place.sampleX, place.sampleY);
        // The pixel comes back as 0xAARRGGBB while the picture's fill has red in its low byte, so
        // red and blue change places: 0xFF3C78C8 gives 0xC8783C. Alpha is dropped here and masked
        // off the fill below.
        const uint32 read = ((pixel >> 16) & 255) | (pixel & 0xFF00) | ((pixel & 255) << 16);
        EXPECT_EQ(fill & 0xFFFFFF, read) << place.name;
    }
    objects.Deinit();
}
