/*
 * Tests single objects: how property keys become fields of a type, where an object is hit, how its
 * frames, flashing and scrolling advance, and what it draws. The fixture writes a property file,
 * starts the engine modules and puts a manager over the file; a test then adds objects by type
 * name and looks at their fields or at the logged draw calls. Bad data and misuse end the process,
 * so those tests do their whole set-up in a child process. The ObjectPictures tests draw for real,
 * read pixels back, and are skipped without a display.
 */
#include "Object.h"

#include "GameData.h"
#include "ImageWriter.h"
#include "Material.h"
#include "MdlShapes.h"
#include "ObjectManager.h"
#include "ObjectTestScratch.h"
#include "StandIns.h"
#include "System.h"
#include "View.h"

#include <D3D8Test.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// One update at the 60 Hz refresh rate that the scratch sets.
const float DT = 1.0f / 60.0f;

// Unlike a fixture that prepares everything in SetUp, this one lets the test write its pictures
// and models first and then call Start with the properties it needs. The manager is declared after
// the scratch, so it goes first.
class ObjectTest : public ::testing::Test
{
  protected:
    ObjectTestScratch scratch;
    ObjectManager manager;
    // Stays false when a test ends before Start is through, so that TearDown does not call Deinit
    // on a manager that was not initialised.
    bool bInitialised = false;

    // Writes the properties (and placement, when given) and starts the manager over them.
    void Start(const std::string& properties, int32 maxObjects = 8, const std::string& placement = "")
    {
        // The files have to be in the folder before the manager's Init reads them, and the modules
        // have to run before Init as well.
        scratch.Write("props.ini", properties);
        if (!placement.empty())
            scratch.Write("place.ini", placement);
        scratch.Start();
        // An empty placement means no placement file, which Init takes as NULL; maxObjects is then
        // the whole capacity.
        manager.Init("props.ini", placement.empty() ? NULL : "place.ini", maxObjects);
        bInitialised = true;
    }
    void TearDown() override
    {
        if (bInitialised)
            manager.Deinit();
    }
    // Sets sub-object 0, the one index that is valid even for a type whose sub-objects are not
    // modifiable.
    Object* AddAt(const char* typeName, const char* name, float x, float y, float z = 0.0f)
    {
        Object* pObject = manager.AddObject(typeName, name);
        const Vector position = {x, y, z, 0.0f};
        pObject->SetSubObjectPosition(&position, 0);
        return pObject;
    }
};

// The plain screen picture many tests share. Those that do not depend on its size leave out
// pic.tga, and the object can still be added.
const char* const PICTURE = "[picture]\n"
                            "dataType material\n"
                            "filename pic\n"
                            "settings screenspace collidable\n";

// A model of rigid one-quad sub-objects on matrix 0, with its box given.
MdlWriterModel BoxedModel(int16_t nmbrOfSubObjects, int16_t nmbrOfMatrices, const Vector& boxMinimum,
                          const Vector& boxSize)
{
    // The box is passed in separately from the quads and need not enclose them, so a test can tell
    // that an object's bounds come from the box.
    MdlWriterModel model;
    model.nmbrOfMatrices = nmbrOfMatrices;
    for (int16_t i = 0; i < nmbrOfSubObjects; i++)
    {
        MdlWriterSubObject sub;
        sub.name = "part" + std::to_string(i);
        // The strip's material is called "skin", the name that the alias test gives as its target.
        sub.strips.push_back({"skin", {MdlShape_Quad({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1})}});
        model.subObjects.push_back(sub);
    }
    model.bBox = true;
    // The file holds the box as a minimum and a size, each with a fourth component that is zero
    // here.
    const float minimum[4] = {boxMinimum.x, boxMinimum.y, boxMinimum.z, 0.0f};
    const float size[4] = {boxSize.x, boxSize.y, boxSize.z, 0.0f};
    std::copy(minimum, minimum + 4, model.boxMinimum);
    std::copy(size, size + 4, model.boxSize);
    return model;
}

void FlushDestroyedModels()
{
    // Runs several rounds so that the callers can expect the model instance count to be back at
    // zero. Removing an object alone is not relied on for that.
    for (int32 i = 0; i < 3; i++)
        Model_FlushDestroyed();
}
} // namespace

TEST_F(ObjectTest, EveryKeyIsReadIntoItsField)
{
    // The longest name that is accepted; the fault test below shows that 33 characters are
    // refused.
    const std::string longName(32, 'n');
    // The key in capitals, the commas among spaces and the second settings line are deliberate:
    // keys ignore case, both separators work, and a repeated settings line adds to the flags
    // instead of replacing them.
    Start("[" + longName +
          "]\n"
          "DATATYPE model\n"
          "filename " +
          longName +
          "\n"
          "settings collectable collidable, animated screenspace hideoncollide manualdraw\n"
          "settings disablebilinearfilter nozread nozwrite perpixelcollision languagefilenameconv\n"
          "modifiableSubObjects true\n"
          "materialFrameBegin 2\n"
          "materialFrameEnd 7\n"
          "materialAnimationAutoPlay pingpong\n"
          "materialAnimationDirectionAutoPlay backward\n"
          "materialClipMin 1, 2\n"
          "materialClipMax 3 4\n"
          "materialDrawSize 5 6\n"
          "materialCollideMin 7 8\n"
          "materialCollideMax 9 10\n"
          "materialAliasFilename aliasTex\n"
          "materialAliasModel aliasMat\n"
          "materialAliasUOffset 0.25\n"
          "materialAliasVOffset -0.5\n"
          "materialScrollFilename scrollMat\n"
          "materialScrollURate 1.5\n"
          "materialScrollVRate 2.5\n"
          "materialViewClipMin 11 12\n"
          "materialViewClipMax 13 14\n"
          "modelAnimationAutoPlay idle\n"
          "[second]\n"
          "settings none\n");
    ASSERT_EQ(2, manager.typeCount);
    const ObjectType* pType = manager.GetObjectType(longName.c_str());
    ASSERT_NE(nullptr, pType);
    EXPECT_EQ(longName, pType->name);
    EXPECT_EQ(longName, pType->filename);
    EXPECT_EQ(OBJECT_DATATYPE_MODEL, pType->dataType);
    // Eleven setting words over the two lines, one bit each: 2^11 - 1 = 0x7FF.
    EXPECT_EQ(0x7FFu, pType->settings);
    EXPECT_EQ(1, pType->modifiableSubObjects);
    EXPECT_EQ(2, pType->materialFrameBegin);
    EXPECT_EQ(7, pType->materialFrameEnd);
    EXPECT_EQ(OBJECT_ANIM_PINGPONG, pType->materialAnimationAutoPlay);
    EXPECT_EQ(OBJECT_ANIM_BACKWARD, pType->materialAnimationDirectionAutoPlay);
    // Checks the x and y of each two-number key. Every value differs, so a key stored in the wrong
    // field would show.
    const struct
    {
        const Vector* pVector;
        float x, y;
    } pairs[] = {{&pType->clipMin, 1, 2},      {&pType->clipMax, 3, 4},     {&pType->drawSize, 5, 6},
                 {&pType->collideMin, 7, 8},   {&pType->collideMax, 9, 10}, {&pType->viewClipMin, 11, 12},
                 {&pType->viewClipMax, 13, 14}};
    for (const auto& pair : pairs)
    {
        EXPECT_EQ(pair.x, pair.pVector->x);
        EXPECT_EQ(pair.y, pair.pVector->y);
    }
    EXPECT_STREQ("aliasTex", pType->aliasFilename);
    EXPECT_STREQ("aliasMat", pType->aliasModel);
    EXPECT_EQ(0.25f, pType->aliasUOffset);
    EXPECT_EQ(-0.5f, pType->aliasVOffset);
    EXPECT_STREQ("scrollMat", pType->scrollFilename);
    EXPECT_EQ(1.5f, pType->scrollURate);
    EXPECT_EQ(2.5f, pType->scrollVRate);
    // No key sets this flag by name; it is on because the view clip corners were given.
    EXPECT_EQ(1, pType->viewClip);
    EXPECT_STREQ("idle", pType->modelAnimationAutoPlay);
    // The word "none" leaves the settings at zero, and the type is found in spite of the capitals.
    EXPECT_EQ(0u, manager.GetObjectType("SECOND")->settings);
    // Asking for an unknown type returns null and is not fatal, whereas adding an object of one
    // is.
    EXPECT_EQ(nullptr, manager.GetObjectType("third"));
}

TEST(ObjectDeathTest, PropertyFileFaultsNameTheirLine)
{
    const std::string tooLong(33, 'x');
    const struct
    {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"long section", "[" + tooLong + "]\n", "Section name is too long. Maximum of 32 characters. Line: 0"},
        {"repeated section", "[a]\n[b]\n[A]\n", "Object 'A' is already an object type"},
        {"long file name", "[a]\nfilename " + tooLong + "\n",
         "Field filename is too long. Maximum of 32 characters. Line: 1"},
        {"long string", "[a]\n\nmaterialScrollFilename " + tooLong + "\n",
         "String is too long. Maximum of 32 characters. Line: 2"},
        {"pair of one", "[a]\nmaterialClipMin 3\n", "Field contains missing data. Must contain two variables. Line: 1"},
        {"pair of three", "[a]\nmaterialDrawSize 3 4 5\n",
         "Field contains missing data. Must contain two variables. Line: 1"},
        {"pair not integers", "[a]\nmaterialCollideMax x 4\n",
         "Field contains incorrect or missing field data. Line: 1"},
        {"data type", "[a]\ndataType picture\n", "Field contains incorrect or missing field data. Line: 1"},
        {"setting word", "// first\n[a]\nsettings collidable bogus\n",
         "Field contains incorrect or missing field data. Line: 2"},
        {"auto-play word", "[a]\nmaterialAnimationAutoPlay twice\n",
         "Field contains incorrect or missing field data. Line: 1"},
        {"direction word", "[a]\nmaterialAnimationDirectionAutoPlay up\n",
         "Field contains incorrect or missing field data. Line: 1"},
        {"frame number", "[a]\nmaterialFrameEnd seven\n", "Field contains incorrect or missing field data. Line: 1"},
        {"float", "[a]\nmaterialScrollURate fast\n", "Field contains incorrect or missing field data. Line: 1"},
        {"bool", "[a]\nmodifiableSubObjects maybe\n", "Field contains incorrect or missing field data. Line: 1"},
        {"unknown key", "[a]\ndataType model\n\nsize 3\n", "Invalid field. Line: 3"},
        {"key before any section", "dataType model\n[a]\n", "Invalid field. Line: 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Reading the file is what fails, so the child builds its own scratch, modules and
        // manager.
        EXPECT_EXIT(
            {
                ObjectTestScratch scratch;
                scratch.Write("props.ini", c.text);
                scratch.Start();
                ObjectManager manager;
                manager.Init("props.ini", NULL, 4);
            },
            ::testing::ExitedWithCode(1), std::string("Failed Condition: \\(WARNING\\)\n") + c.message);
    }
    // No scratch is needed: the missing name is reported before a module or a file is used.
    EXPECT_EXIT(
        {
            ObjectManager manager;
            manager.Init(NULL, NULL, 4);
        },
        ::testing::ExitedWithCode(1), "Filename is NULL");
    EXPECT_EXIT(
        {
            ObjectTestScratch scratch;
            scratch.Start();
            ObjectManager manager;
            manager.Init("absent.ini", NULL, 4);
        },
        ::testing::ExitedWithCode(1), "absent.ini");
    // Without a placement file and with a count of zero the table could hold nothing. No property
    // file is written in this child, yet the message is about the count, so the count is checked
    // before the file is opened.
    EXPECT_EXIT(
        {
            ObjectManager manager;
            manager.Init("props.ini", NULL, 0);
        },
        ::testing::ExitedWithCode(1),
        "Object placement filename missing and the maximum dynamic object count is set at zero or less");
}

TEST_F(ObjectTest, ScreenPictureSpansItsTextureAndIsHitStrictlyInside)
{
    scratch.WritePicture("pic", 64, 32);
    Start(PICTURE);
    Object* pObject = AddAt("picture", "one", 100, 50);
    EXPECT_EQ(64.0f, pObject->GetWidth());
    EXPECT_EQ(32.0f, pObject->GetHeight());
    // The picture at (100, 50) is 64 x 32 and so reaches to (164, 82). Its edges do not count as
    // hits: (100, 50), x = 164 and y = 82 all miss, while (163.5, 81.5) is still inside.
    const struct
    {
        float x, y;
        bool bHit;
    } points[] = {{101, 51, true}, {100, 50, false}, {163.5f, 81.5f, true}, {164, 60, false}, {120, 82, false}};
    for (const auto& p : points)
    {
        const Vector point = {p.x, p.y, 0, 0};
        EXPECT_EQ(p.bHit, pObject->Collides(&point, 0)) << p.x << ", " << p.y;
    }
    pObject->SetVisible(false);
    // This point was a hit while the object was visible, so visibility alone makes the difference.
    const Vector inside = {101, 51, 0, 0};
    EXPECT_FALSE(pObject->Collides(&inside, 0));
}

TEST_F(ObjectTest, CollisionBoxComesFromCollideClipOrTexture)
{
    scratch.WritePicture("pic", 64, 32);
    Start(std::string(PICTURE) + "[clipped]\ndataType material\nfilename pic\nsettings screenspace collidable\n"
                                 "materialClipMin 10 4\nmaterialClipMax 30 20\n"
                                 "[collide]\ndataType material\nfilename pic\nsettings screenspace collidable\n"
                                 "materialClipMin 10 4\nmaterialCollideMin 12 6\nmaterialCollideMax 20 10\n"
                                 "[flat]\ndataType material\nfilename pic\nsettings collidable\n");
    // The box is relative to the object's position. "clipped" takes the size of its clip
    // rectangle, 30 - 10 by 20 - 4. "collide" has the clip corner (10, 4) taken off its collide
    // corners: 12 - 10 and 6 - 4 give the minimum (2, 2), 20 - 10 and 10 - 4 the maximum (10, 6).
    // "flat" is not on the screen and gets a unit cube whatever its texture.
    const struct
    {
        const char* type;
        Vector min, max;
    } cases[] = {{"picture", {0, 0, 0, 0}, {64, 32, 0, 0}},
                 {"clipped", {0, 0, 0, 0}, {20, 16, 0, 0}},
                 {"collide", {2, 2, 0, 0}, {10, 6, 0, 0}},
                 {"flat", {0, 0, 0, 0}, {1, 1, 1, 0}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        Object* pObject = manager.AddObject(c.type, c.type);
        EXPECT_EQ(c.min.x, pObject->localMin.x);
        EXPECT_EQ(c.min.y, pObject->localMin.y);
        EXPECT_EQ(c.max.x, pObject->localMax.x);
        EXPECT_EQ(c.max.y, pObject->localMax.y);
        EXPECT_EQ(c.max.z, pObject->localMax.z);
    }
}

TEST_F(ObjectTest, FlatPictureInTheWorldIsHitWithinItsUnitBoxBoundsIncluded)
{
    // No picture is written, as the unit box does not depend on one.
    Start("[flat]\ndataType material\nfilename pic\nsettings collidable\n");
    Object* pObject = AddAt("flat", "one", 5, 0, 5);
    // At (5, 0, 5) the box runs from there to (6, 1, 6). Unlike a screen picture it includes its
    // bounds, so the points on its upper faces and at its lower corner are hits, and x = 6.1 is
    // the one miss.
    const struct
    {
        Vector point;
        bool bHit;
    } cases[] = {{{5.5f, 1.0f, 6.0f, 0}, true}, {{6.1f, 0, 5, 0}, false}, {{5, 0, 5, 0}, true}};
    for (const auto& c : cases)
        EXPECT_EQ(c.bHit, pObject->Collides(&c.point, 0)) << c.point.x << ", " << c.point.y << ", " << c.point.z;
}

TEST_F(ObjectTest, PixelMaskDecidesHitsAndOutsideItsPictureIsTransparent)
{
    // A 4 x 3 picture whose opaque pixels form a diagonal, inside a collision box twice its size.
    const std::vector<uint32> pixels = {0xFF0000FF, 0, 0, 0, 0, 0x010000FF, 0, 0, 0, 0, 0x80FFFFFF, 0};
    // Alpha is the top byte of each word. The three opaque pixels have alphas 0xFF, 0x01 and 0x80,
    // so that any alpha above zero has to count as solid.
    scratch.WritePicture("masked", 4, 3, pixels);
    Start("[masked]\ndataType material\nfilename masked\nsettings screenspace collidable perpixelcollision\n"
          "materialCollideMin 0 0\nmaterialCollideMax 8 6\n");
    Object* pObject = AddAt("masked", "one", 10, 20);
    // The mask keeps the picture's own width, 4, and does not take on the 8 of the collision box.
    EXPECT_EQ(4, pObject->pixelMaskWidth);
    for (int32 row = 0; row < 6; row++)
    {
        for (int32 column = 0; column < 8; column++)
        {
            // The right half and the lower half of the box lie beyond the 4 x 3 mask and must
            // miss. Without a range check, column 4 would read the next row's first pixel.
            const bool bOpaque = row < 3 && column < 4 && (pixels[row * 4 + column] >> 24) != 0;
            // Aims at pixel centres. The box's edges are not hits, so whole coordinates would make
            // the first row and column miss whatever the mask says.
            const Vector point = {10.5f + column, 20.5f + row, 0, 0};
            EXPECT_EQ(bOpaque, pObject->Collides(&point, 0)) << column << ", " << row;
        }
    }
}

TEST_F(ObjectTest, FrameAnimationSteps)
{
    Start("[anim]\ndataType material\nfilename frame\nsettings screenspace animated\n"
          "materialFrameBegin 0\nmaterialFrameEnd 2\n"
          "[late]\ndataType material\nfilename frame\nsettings screenspace animated\n"
          "materialFrameBegin 3\nmaterialFrameEnd 5\n");
    // A loop wraps as it reaches its end frame and does not show it: frames 0 to 2 give 0, 1, 0, 1
    // forward and 2, 1, 2, 1 backward. Playing once shows the end frame and holds it. Pingpong
    // shows each end frame once and turns round.
    const struct
    {
        const char* what;
        const char* type;
        int32 mode, direction;
        std::vector<int32> frames; // at the start, then after each update
    } cases[] = {
        {"loop forward", "anim", OBJECT_ANIM_LOOP, OBJECT_ANIM_FORWARD, {0, 1, 0, 1, 0}},
        {"loop backward", "anim", OBJECT_ANIM_LOOP, OBJECT_ANIM_BACKWARD, {2, 1, 2, 1}},
        {"once forward", "anim", OBJECT_ANIM_ONCE, OBJECT_ANIM_FORWARD, {0, 1, 2, 2, 2}},
        {"once backward", "late", OBJECT_ANIM_ONCE, OBJECT_ANIM_BACKWARD, {5, 4, 3, 3}},
        {"pingpong forward", "anim", OBJECT_ANIM_PINGPONG, OBJECT_ANIM_FORWARD, {0, 1, 2, 1, 0, 1, 2, 1}},
        {"pingpong backward", "late", OBJECT_ANIM_PINGPONG, OBJECT_ANIM_BACKWARD, {5, 4, 3, 4, 5, 4}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Object* pObject = manager.AddObject(c.type, c.what);
        // Starting an animation sets the current frame at once, to the first frame when forward
        // and the last when backward, so the first value is read before any update.
        pObject->PlayMaterialAnimation(c.mode, c.direction);
        std::vector<int32> frames = {pObject->currentFrame};
        while (frames.size() < c.frames.size())
        {
            // One update of 1/60 s moves the animation by one frame.
            pObject->Update(DT);
            frames.push_back(pObject->currentFrame);
        }
        EXPECT_EQ(c.frames, frames);
        manager.RemoveObject(pObject);
    }
}

TEST_F(ObjectTest, AnimatedPictureStartsAtItsFirstFrameAndDrawsIt)
{
    // Only the first frame of the range has a picture. Its name is the type's filename followed by
    // the frame number in four digits.
    scratch.WritePicture("frame0003", 16, 8);
    Start("[late]\ndataType material\nfilename frame\nsettings screenspace animated\n"
          "materialFrameBegin 3\nmaterialFrameEnd 5\n"
          "[auto]\ndataType material\nfilename frame\nsettings screenspace animated\n"
          "materialFrameBegin 3\nmaterialFrameEnd 5\n"
          "materialAnimationAutoPlay loop\nmaterialAnimationDirectionAutoPlay forward\n");
    Object* pObject = AddAt("late", "late", 10, 10);
    EXPECT_EQ(3, pObject->currentFrame);
    // The array is indexed by frame number and not by position in the range, so the entries below
    // materialFrameBegin exist but stay null.
    EXPECT_EQ(nullptr, pObject->frameMaterials[0]);
    ASSERT_NE(nullptr, pObject->frameMaterials[3]);
    EXPECT_STREQ("frame0003", pObject->frameMaterials[3]->name);
    EXPECT_STREQ("frame0005", pObject->frameMaterials[5]->name);
    EXPECT_EQ(16.0f, pObject->GetWidth());
    D3D8Test_ClearLogs();
    pObject->Draw();
    EXPECT_EQ(1u, ObjectTestScratch::Draws());
    EXPECT_EQ(pObject->frameMaterials[3], Material_GetCurrent(0));
    // The last vertex of a quad is its bottom right corner: x = 10 plus the width of 16.
    EXPECT_EQ(26.0f, ObjectTestScratch::LastDrawVertices().back().x);
    Object* pAuto = manager.AddObject("auto", "auto");
    // The auto-play keys start the animation when the object is added, without a call to
    // PlayMaterialAnimation.
    EXPECT_EQ(1, pAuto->materialAnimPlaying);
    pAuto->Update(DT);
    EXPECT_EQ(4, pAuto->currentFrame);
}

TEST(ObjectDeathTest, FrameRangesThatCannotBeDrawnAreFatal)
{
    // Begin and end are zero when the keys are missing, which is how "animated without frames"
    // comes about. A still picture may name one frame by giving the same number twice, and that
    // number must not be negative either.
    const struct
    {
        const char* what;
        const char* keys;
        const char* message;
    } cases[] = {
        {"begin above end", "settings animated\nmaterialFrameBegin 4\nmaterialFrameEnd 2\n",
         "Invalid material frame range 4 to 2"},
        {"negative begin", "settings animated\nmaterialFrameBegin -1\nmaterialFrameEnd 2\n",
         "Invalid material frame range -1 to 2"},
        {"negative still frame", "materialFrameBegin -2\nmaterialFrameEnd -2\n", "Invalid material frame range -2"},
        {"animated without frames", "settings animated\n",
         "Settings declare this object is animated but materialFrameBegin and materialFrameEnd are zero"},
        {"still with frames", "materialFrameBegin 0\nmaterialFrameEnd 2\n",
         "Settings declare this object isn't animated but materialFrameBegin and materialFrameEnd contain values"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The child both loads the file and adds an object, so the test does not depend on which
        // of the two steps finds the fault.
        EXPECT_EXIT(
            {
                ObjectTestScratch scratch;
                scratch.Write("props.ini", std::string("[a]\ndataType material\nfilename f\n") + c.keys);
                scratch.Start();
                ObjectManager manager;
                manager.Init("props.ini", NULL, 4);
                manager.AddObject("a", "a");
            },
            ::testing::ExitedWithCode(1), std::string("Failed Condition: \\(WARNING\\)\n") + c.message);
    }
}

TEST_F(ObjectTest, FlashingDimsInThirdsOfASecondWhileALinePlays)
{
    Start(PICTURE);
    Object* pObject = AddAt("picture", "one", 0, 0);
    // Flashing lasts only as long as a voice line plays, so a handle has to be set for the object
    // to keep flashing.
    GameInterface::SetVoiceHandle(600);
    pObject->SetFlashing(true);
    // Alpha after each update of 1/8 s (exact in binary): dim while int(t x 3) is even, stopped past 1.3 s.
    std::vector<float> alphas;
    for (int32 i = 0; i < 11; i++)
    {
        pObject->Update(0.125f);
        alphas.push_back(pObject->colour[3]);
        EXPECT_EQ(i < 10, pObject->flashing != 0) << i;
    }
    // After update n the time is n/8 s. Updates 1 and 2 give int(0.375) and int(0.75), both 0 and
    // dim; 3 to 5 give 1 and full alpha; 6 and 7 give 2 and dim; 8 to 10 give 3 and full. Update
    // 11 is at 1.375 s, past the limit, so flashing ends at full alpha.
    const std::vector<float> expected = {0.75f, 0.75f, 1.0f, 1.0f, 1.0f, 0.75f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f};
    EXPECT_EQ(expected, alphas);
    EXPECT_EQ(0, pObject->flashing);

    // Flashing again starts its clock from zero: 0.1 s is back in the first, dim third.
    pObject->SetFlashing(true);
    pObject->Update(0.1f);
    EXPECT_EQ(0.75f, pObject->colour[3]);
    GameInterface::SetVoiceCut(600); // the line is being cut: no line plays
    pObject->Update(0.1f);
    // Once no line plays, the next update ends the flashing before its time is up and puts the
    // alpha back to full.
    EXPECT_EQ(0, pObject->flashing);
    EXPECT_EQ(1.0f, pObject->colour[3]);
}

TEST_F(ObjectTest, ColourAlphaLastsUntilTheNextUpdate)
{
    Start(PICTURE);
    Object* pObject = AddAt("picture", "one", 0, 0);
    const float colour[4] = {0.2f, 0.4f, 0.6f, 0.5f};
    pObject->SetColour(colour);
    float read[4];
    pObject->GetColour(read);
    EXPECT_EQ(0.5f, read[3]);
    // Update sets the alpha back to 1 but leaves red, green and blue. Code that wants a
    // translucent object has to set the colour again after each update.
    pObject->Update(DT);
    pObject->GetColour(read);
    EXPECT_EQ(0.6f, read[2]);
    EXPECT_EQ(1.0f, read[3]);
}

TEST_F(ObjectTest, ScreenPictureDrawsOneQuadOfItsClipAndSizeTurnedAboutItsCentre)
{
    scratch.WritePicture("pic", 64, 32);
    // The clip rectangle is 32 x 16 texels and the draw size 40 x 20, so the test can tell which
    // of the two sets the quad's size and which its texture coordinates.
    Start("[clipped]\ndataType material\nfilename pic\nsettings screenspace\n"
          "materialClipMin 16 8\nmaterialClipMax 48 24\nmaterialDrawSize 40 20\n"
          "[windowed]\ndataType material\nfilename pic\nsettings screenspace\n"
          "materialViewClipMin 100 50\nmaterialViewClipMax 300 150\n");
    Object* pObject = AddAt("clipped", "one", 100, 60);
    const Vector scale = {2, 2, 1, 0};
    pObject->SetSubObjectScale(&scale, 0);
    D3D8Test_ClearLogs();
    pObject->Draw();
    ASSERT_EQ(1u, ObjectTestScratch::Draws());
    // The draw size from (100, 60), scaled by 2 about its centre (120, 70); the clip rectangle's texels.
    std::vector<DX8Vertex> vertices = ObjectTestScratch::LastDrawVertices();
    ASSERT_EQ(6u, vertices.size());
    const DX8Vertex& topLeft = vertices[0];
    const DX8Vertex& bottomRight = vertices[5];
    // 40 x 20 doubled is 80 x 40 about (120, 70), which gives 80 to 160 across and 50 to 90 down.
    EXPECT_FLOAT_EQ(80.0f, topLeft.x);
    EXPECT_FLOAT_EQ(50.0f, topLeft.y);
    EXPECT_FLOAT_EQ(160.0f, bottomRight.x);
    EXPECT_FLOAT_EQ(90.0f, bottomRight.y);
    // Texture coordinates are the clip corners over the whole texture's 64 x 32, and the draw size
    // and scale do not change them.
    EXPECT_EQ(16.0f / 64.0f, topLeft.u);
    EXPECT_EQ(8.0f / 32.0f, topLeft.v);
    EXPECT_EQ(48.0f / 64.0f, bottomRight.u);
    EXPECT_EQ(24.0f / 32.0f, bottomRight.v);

    // Clipped to its window: drawn from its place in the window, with the screen and the view put back after.
    Object* pWindowed = AddAt("windowed", "two", 150, 70);
    D3D8Test_ClearLogs();
    pWindowed->Draw();
    ASSERT_EQ(1u, ObjectTestScratch::Draws());
    vertices = ObjectTestScratch::LastDrawVertices();
    // The window's corner is taken off the position: 150 - 100 = 50 and 70 - 50 = 20.
    EXPECT_EQ(50.0f, vertices[0].x);
    EXPECT_EQ(20.0f, vertices[0].y);
    // Drawing through a window changes the screen size, the view and the viewport for the time of
    // the draw. If one of them stayed changed, whatever is drawn next would land in the wrong
    // place.
    EXPECT_EQ(640.0f, DisplaySettings.screenWidth);
    EXPECT_EQ(480.0f, DisplaySettings.screenHeight);
    EXPECT_EQ(pDefaultView, View_GetCurrent());
    D3DVIEWPORT8 viewport = {};
    pd3dDevice->GetViewport(&viewport);
    EXPECT_EQ(0u, viewport.X);
    EXPECT_EQ(640u, viewport.Width);
    EXPECT_EQ(480u, viewport.Height);
    // With clipping off, the same object is drawn at its full screen position again.
    pWindowed->SetViewClipEnabled(false);
    pWindowed->Draw();
    EXPECT_EQ(150.0f, ObjectTestScratch::LastDrawVertices()[0].x);
    pWindowed->SetVisible(false);
    pWindowed->Draw();
    // Two draws since the log was cleared, the windowed one and the unclipped one. The hidden
    // object adds none.
    EXPECT_EQ(2u, ObjectTestScratch::Draws());
}

TEST_F(ObjectTest, ModelSubObjectsWriteNoMatrixPastTheModels)
{
    // As many sub-objects as matrices: the type has one sub-object more than there are matrices.
    scratch.WriteModel("even", BoxedModel(3, 3, {-1, -2, -3, 0}, {2, 4, 6, 0}));
    // Three sub-objects on one matrix are accepted because this type does not make its sub-objects
    // modifiable.
    scratch.WriteModel("single", BoxedModel(3, 1, {-1, -2, -3, 0}, {2, 4, 6, 0}));
    Start("[even]\ndataType model\nfilename even\nmodifiableSubObjects true\n"
          "[single]\ndataType model\nfilename single\n");
    Object* pObject = manager.AddObject("even", "even");
    // The model's three sub-objects plus one.
    ASSERT_EQ(4, pObject->subObjectCount);
    EXPECT_EQ(-2.0f, pObject->localMin.y);
    EXPECT_EQ(6.0f, pObject->localMax.z);
    // Gives all four sub-objects a position, although the model has matrices for three. The fourth
    // must be dropped by Update: written out, it would land on the scales behind the matrices,
    // which the loop below expects to be still 1.
    for (int32 i = 0; i < pObject->subObjectCount; i++)
    {
        const Vector position = {(float)i + 1, 0, 0, 0};
        pObject->SetSubObjectPosition(&position, i);
    }
    // Setting a position only marks the object as changed. The model's matrices get it here, and
    // the mark is cleared.
    pObject->Update(DT);
    Model* pModel = pObject->GetModel();
    for (int32 i = 0; i < 3; i++)
    {
        // The fourth row of a matrix holds its translation, so sub-object i moves matrix i.
        EXPECT_EQ((float)i + 1, pModel->pMatrices[i].m[3][0]) << i;
        // The matrix scales follow the matrices in the instance's block.
        EXPECT_EQ(1.0f, pModel->pMatrixScales[i]) << i;
    }
    EXPECT_EQ(0, pObject->transformDirty);

    Object* pSingle = manager.AddObject("single", "single");
    EXPECT_EQ(1, pSingle->subObjectCount);
    const Vector position = {7, 8, 9, 0};
    pSingle->SetSubObjectPosition(&position, 0);
    pSingle->Update(DT);
    EXPECT_EQ(9.0f, pSingle->GetModel()->pMatrices[0].m[3][2]);
    // The position's y of 8 plus the box's minimum of -2.
    EXPECT_EQ(6.0f, pSingle->worldMin.y);
}

TEST_F(ObjectTest, ModelObjectAnimatesScrollsAndAliasesAroundItsDraw)
{
    scratch.WriteModel("prop", BoxedModel(1, 2, {0, 0, 0, 0}, {1, 1, 1, 0}));
    AnimWriter animation;
    animation.nodes.push_back({{0, 0, 0}, -1, {AnimWriter_Key(0)}});
    // The animation to play is the second one in the list, so an object that just took the first
    // would fail the check for "spin".
    animation.defs = {{"idle", ANIMDEF_MODE_LOOP, 0, 0, 0}, {"spin", ANIMDEF_MODE_LOOP, 0, 0, 0}};
    scratch.WriteAnimation("prop", animation);
    Start("[prop]\ndataType model\nfilename prop\nsettings animated\nmodelAnimationAutoPlay spin\n"
          "materialScrollFilename water\nmaterialScrollURate 0.5\nmaterialScrollVRate -1\n"
          "materialAliasModel skin\nmaterialAliasFilename logo\n"
          "materialAliasUOffset 0.25\nmaterialAliasVOffset 0.75\n");
    Object* pObject = AddAt("prop", "prop", 0, 0, 5); // in front of the default view's camera
    ASSERT_NE(nullptr, pObject->animation);
    EXPECT_EQ(pObject->GetModel()->pAnimation, pObject->animation);
    // During a blend the animation waits in pNextDef, and it moves to pCurrentDef when the blend
    // is complete.
    EXPECT_STREQ("spin", pObject->animation->pNextDef->pName);
    // Blended in over a second of updates, one animation step an object update (steps of 1/128 s keep the
    // scroll sums exact).
    for (int32 i = 0; i < 59; i++)
        pObject->Update(1.0f / 128.0f);
    // The blend counts updates and not time: 59 are one short of the 60 that make up its second at
    // 60 Hz, even though each passes only 1/128 s.
    EXPECT_EQ(nullptr, pObject->animation->pCurrentDef);
    pObject->Update(1.0f / 128.0f);
    EXPECT_EQ(pObject->animation->pNextDef, pObject->animation->pCurrentDef);
    // 60 updates of 1/128 s at a rate of 0.5 make 60/256, and at a rate of -1 they make -60/128.
    EXPECT_EQ(60.0f / 256.0f, pObject->scrollOffset[0]);
    EXPECT_EQ(-60.0f / 128.0f, pObject->scrollOffset[1]);

    D3D8Test_ClearLogs();
    pObject->Draw();
    EXPECT_FALSE(D3D8Test_GetDraws().empty());
    // Everything put back after the draw.
    EXPECT_EQ(nullptr, pObject->aliasTargetMaterial->pCurrentTexture);
    // The alias offset and the scroll offset are put on the materials just for the draw. Materials
    // are shared, so an offset left behind would show on other objects.
    EXPECT_EQ(0.0f, pObject->aliasTargetMaterial->textureMatrix.m[3][0]);
    EXPECT_EQ(0.0f, pObject->scrollMaterial->textureMatrix.m[3][1]);
    // Removal frees the animation instance at once, while the model count is checked only after
    // the flush.
    manager.RemoveObject(pObject);
    EXPECT_EQ(0, Animation_GetNmbrOfInstances());
    FlushDestroyedModels();
    EXPECT_EQ(0, Model_GetNmbrOfInstances());
    // The object was the last user of these materials, so none can be found by name any more.
    for (const char* pName : {"water", "logo", "skin"})
        EXPECT_EQ(nullptr, Material::Find(pName)) << pName;
}

TEST(ObjectDeathTest, SubObjectAndTypeMisuseIsFatal)
{
    // "pic" has sub-object 0 only. "wide" has two sub-objects in its model and so counts three,
    // which makes 3 the first index out of range. "crowded" has four on three matrices, one more
    // than the type above that is still accepted.
    const struct
    {
        const char* what;
        void (*call)(ObjectManager* pManager);
        const char* message;
    } cases[] = {
        {"unmodifiable index",
         [](ObjectManager* pManager)
         {
             Vector v = {};
             pManager->FindObject("pic")->SetSubObjectRotation(&v, 1);
         },
         "WARNING\\)\nSub objects are set to be unmodifiable"},
        {"index past the count", [](ObjectManager* pManager) { pManager->FindObject("wide")->GetSubObjectPosition(3); },
         "false\\)\nSub object reference out of bounds"},
        {"negative index", [](ObjectManager* pManager) { pManager->FindObject("wide")->GetSubObjectPosition(-1); },
         "Sub object reference out of bounds"},
        {"material call on a model", [](ObjectManager* pManager) { pManager->FindObject("wide")->GetWidth(); },
         "Object data type is not a material"},
        {"more sub-objects than matrices", [](ObjectManager* pManager) { pManager->AddObject("crowded", "x"); },
         "Matrices not equal to the sub object count. Object type has modifiable sub objects."},
        {"missing model", [](ObjectManager* pManager) { pManager->AddObject("absent", "x"); },
         "nothing.mdl does not exist"},
        {"no data type", [](ObjectManager* pManager) { pManager->AddObject("untyped", "x"); }, "Invalid object type"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The table has four slots and two are taken here, which leaves room for the cases that
        // add an object, so a full table cannot be the reason they fail.
        EXPECT_EXIT(
            {
                ObjectTestScratch scratch;
                scratch.WriteModel("wide", BoxedModel(2, 3, {0, 0, 0, 0}, {1, 1, 1, 0}));
                scratch.WriteModel("crowded", BoxedModel(4, 3, {0, 0, 0, 0}, {1, 1, 1, 0}));
                scratch.Write("props.ini", std::string(PICTURE) +
                                               "[wide]\ndataType model\nfilename wide\nmodifiableSubObjects on\n"
                                               "[crowded]\ndataType model\nfilename crowded\n"
                                               "modifiableSubObjects on\n"
                                               "[absent]\ndataType model\nfilename nothing\n[untyped]\n");
                scratch.Start();
                ObjectManager manager;
                manager.Init("props.ini", NULL, 4);
                manager.AddObject("picture", "pic");
                manager.AddObject("wide", "wide");
                c.call(&manager);
            },
            ::testing::ExitedWithCode(1), c.message);
    }
}

TEST_F(ObjectTest, LanguagePictureTakesTheLanguageCodeBeforeItsName)
{
    Start("[sign]\ndataType material\nfilename sign\nsettings languagefilenameconv\n");
    Object* pObject = manager.AddObject("sign", "sign");
    // The code is asked from the game and not written out, so the test holds for whichever
    // language is set.
    EXPECT_EQ(std::string(GameData::GetLanguage()) + "_sign", pObject->frameMaterials[0]->name);
}

TEST_F(ObjectTest, PictureInTheWorldDrawsOneSpriteAtItsPositionAndSize)
{
    Start("[flat]\ndataType material\nfilename pic\n");
    Object* pObject = AddAt("flat", "one", 5, 2, 7);
    // For a picture in the world the scale is the distance from the centre to each side, so x = 3
    // at position 5 gives 2 to 8.
    const Vector scale = {3, 1, 1, 0};
    pObject->SetSubObjectScale(&scale, 0);
    D3D8Test_ClearLogs();
    pObject->Draw();
    ASSERT_EQ(1u, ObjectTestScratch::Draws());
    const std::vector<DX8Vertex> vertices = ObjectTestScratch::LastDrawVertices();
    ASSERT_EQ(6u, vertices.size());
    // The quad's corners lie about the position, the scale's x from it to each side.
    float minX = vertices[0].x, maxX = vertices[0].x, sumY = 0.0f, sumZ = 0.0f;
    // The six vertices repeat two corners, but the two lie opposite each other, so the average is
    // still the centre of the quad.
    for (const DX8Vertex& v : vertices)
    {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        sumY += v.y;
        sumZ += v.z;
    }
    EXPECT_FLOAT_EQ(5.0f, (minX + maxX) / 2.0f);
    EXPECT_FLOAT_EQ(2.0f, minX);
    EXPECT_FLOAT_EQ(8.0f, maxX);
    EXPECT_FLOAT_EQ(2.0f, sumY / 6.0f);
    EXPECT_FLOAT_EQ(7.0f, sumZ / 6.0f);
}

namespace
{
std::vector<uint32> Flat(int32 width, int32 height, uint32 colour)
{
    // One factor is widened first, so that the product is worked out as a size_t.
    return std::vector<uint32>((size_t)width * height, colour);
}

// Each channel of a read-back pixel (0xAARRGGBB) within two steps of the RGBA word's.
::testing::AssertionResult Near(uint32 rgba, DWORD pixel)
{
    // The two words order their channels differently: red is the low byte of the expected word and
    // the third byte of the pixel. Alpha is not compared.
    const int expected[3] = {(int)(rgba & 255), (int)((rgba >> 8) & 255), (int)((rgba >> 16) & 255)};
    const int read[3] = {(int)((pixel >> 16) & 255), (int)((pixel >> 8) & 255), (int)(pixel & 255)};
    for (int c = 0; c < 3; c++)
    {
        // Leaves room for rounding in blending, such as 255 x 0.75 = 191.25 being stored as a
        // whole number.
        if (std::abs(expected[c] - read[c]) > 2)
            return ::testing::AssertionFailure() << std::hex << "read 0x" << pixel << " for 0x" << rgba;
    }
    return ::testing::AssertionSuccess();
}

const uint32 RED = ImageWriter_Rgba(255, 0, 0);
const uint32 GREEN = ImageWriter_Rgba(0, 255, 0);
const uint32 BLUE = ImageWriter_Rgba(0, 0, 255);
const uint32 WHITE = ImageWriter_Rgba(255, 255, 255);
const uint32 YELLOW = ImageWriter_Rgba(255, 255, 0);
const uint32 CYAN = ImageWriter_Rgba(0, 255, 255);
// Also the colour the screen is cleared to, so a sample that expects it shows that nothing was
// drawn there.
const uint32 BLACK = ImageWriter_Rgba(0, 0, 0);
} // namespace

TEST(ObjectPictures, ScreenPicturesLandClippedSizedTurnedWindowedAndDimmed)
{
    ObjectTestScratch scratch;
    scratch.WritePicture("red64", 64, 32, Flat(64, 32, RED));
    std::vector<uint32> quarters(32 * 32);
    // Rows run from the top: red and green above, blue and white below. Four different colours
    // show which part of the picture a clip rectangle picks.
    for (int32 y = 0; y < 32; y++)
        for (int32 x = 0; x < 32; x++)
            quarters[(size_t)y * 32 + x] = y < 16 ? (x < 16 ? RED : GREEN) : (x < 16 ? BLUE : WHITE);
    scratch.WritePicture("quarters", 32, 32, quarters);
    scratch.WritePicture("yellow", 64, 64, Flat(64, 64, YELLOW));
    scratch.WritePicture("bar", 64, 16, Flat(64, 16, CYAN));
    scratch.WritePicture("white", 32, 32, Flat(32, 32, WHITE));
    // "clipped" takes the green quarter, 16 x 16 texels, and stretches it to 32 x 32. "windowed"
    // is a 64 x 64 picture shown through a window of 30 x 30.
    scratch.Write("props.ini", "[plain]\ndataType material\nfilename red64\nsettings screenspace\n"
                               "[clipped]\ndataType material\nfilename quarters\nsettings screenspace\n"
                               "materialClipMin 16 0\nmaterialClipMax 32 16\nmaterialDrawSize 32 32\n"
                               "[windowed]\ndataType material\nfilename yellow\nsettings screenspace\n"
                               "materialViewClipMin 220 30\nmaterialViewClipMax 250 60\n"
                               "[turned]\ndataType material\nfilename bar\nsettings screenspace\n"
                               "[flash]\ndataType material\nfilename white\nsettings screenspace\n");
    if (!scratch.Start(true))
        GTEST_SKIP() << "no display";
    ObjectManager manager;
    manager.Init("props.ini", NULL, 8);
    const struct
    {
        const char* type;
        float x, y;
    } places[] = {
        {"plain", 20, 20}, {"clipped", 100, 20}, {"windowed", 200, 20}, {"turned", 300, 100}, {"flash", 400, 20}};
    for (const auto& place : places)
    {
        const Vector position = {place.x, place.y, 0, 0};
        manager.AddObject(place.type, place.type)->SetSubObjectPosition(&position, 0);
    }
    // A right angle in radians. The 64 x 16 bar lies at 300 to 364 by 100 to 116, with its centre
    // at (332, 108); turned, it covers 324 to 340 by 76 to 140. So (332, 80) is lit and (305,
    // 108), inside it before, is not.
    const Vector quarterTurn = {0, 0, 1.5707964f, 0};
    manager.FindObject("turned")->SetSubObjectRotation(&quarterTurn, 0);
    GameInterface::SetVoiceHandle(600); // a line plays, so the picture flashes
    manager.FindObject("flash")->SetFlashing(true);
    // The flash needs an update to take effect: 0.1 s falls in its first, dim third. The NULL
    // point leaves out the hit test.
    manager.Update(0.1f, NULL, 0);

    pd3dDevice->BeginScene();
    View_Clear(0, 0, 0, 0xFF);
    manager.Draw();
    pd3dDevice->EndScene();
    RenderTest_SavePicture("objects");

    // Most shapes get one point inside and one just outside. For "clipped", (130, 50) lies beyond
    // the 16 pixels of its clip, so green there shows the stretch to the draw size. For
    // "windowed", (210, 45) and (235, 70) are within the picture but outside its window.
    const struct
    {
        const char* what;
        int x, y;
        uint32 expected;
    } samples[] = {
        {"plain inside", 50, 35, RED},
        {"right of plain", 90, 35, BLACK},
        {"clip's quarter drawn at the draw size", 116, 36, GREEN},
        {"clip's quarter to the draw size's corner", 130, 50, GREEN},
        {"below the draw size", 116, 56, BLACK},
        {"windowed inside its window", 235, 45, YELLOW},
        {"windowed outside its window", 210, 45, BLACK},
        {"windowed below its window", 235, 70, BLACK},
        {"turned bar, above its centre", 332, 80, CYAN},
        {"turned bar, where it lay", 305, 108, BLACK},
        {"flashing dims to three quarters", 416, 36, ImageWriter_Rgba(191, 191, 191)},
    };
    for (const auto& sample : samples)
        EXPECT_TRUE(Near(sample.expected, D3D8Test_ReadPixel(sample.x, sample.y))) << sample.what;
    // The objects have to go before the scratch stops the modules at the end of the test.
    manager.Deinit();
}

namespace
{
// One quad facing the camera at the origin from z = 5, 4 units square, u along x and v along y.
MdlWriterModel FacingQuad(const std::string& material)
{
    MdlWriterModel model;
    MdlWriterSubObject sub;
    sub.name = "face";
    // The quad is given by a corner, two edges and a normal, which points back along z at the
    // camera.
    sub.strips.push_back({material, {MdlShape_Quad({-2, -2, 5}, {4, 0, 0}, {0, 4, 0}, {0, 0, -1})}});
    model.subObjects.push_back(sub);
    return model;
}

// The strongest of a read-back pixel's channels: 0 red, 1 green, 2 blue; -1 for a dark pixel.
int32 StrongestChannel(DWORD pixel)
{
    const int32 channels[3] = {(int32)((pixel >> 16) & 255), (int32)((pixel >> 8) & 255), (int32)(pixel & 255)};
    int32 strongest = -1;
    // A channel must be above this level to count, so a pixel whose channels are all 40 or less
    // gives -1. On equal channels the earlier one wins.
    int32 level = 40;
    for (int32 c = 0; c < 3; c++)
    {
        if (channels[c] > level)
        {
            level = channels[c];
            strongest = c;
        }
    }
    return strongest;
}
} // namespace

TEST(ObjectPictures, ModelObjectShowsItsAliasedTextureAndItsScrolledMaterial)
{
    ObjectTestScratch scratch;
    scratch.WriteModel("sign", FacingQuad("skin"));
    scratch.WriteModel("scroller", FacingQuad("stripes"));
    scratch.WritePicture("skin", 16, 16, Flat(16, 16, BLUE));
    scratch.WritePicture("logo", 16, 16, Flat(16, 16, RED));
    std::vector<uint32> stripes(16 * 16);
    // The remainder is the column: the left eight of each row are green and the right eight red.
    for (size_t i = 0; i < stripes.size(); i++)
        stripes[i] = i % 16 < 8 ? GREEN : RED;
    scratch.WritePicture("stripes", 16, 16, stripes);
    // The materials have to be added before Start, which writes them all into the definition file.
    for (const char* pName : {"skin", "logo", "stripes"})
        scratch.AddMaterial(pName, {"type prelit", "blend opaque"});
    scratch.Write("props.ini", "[plain]\ndataType model\nfilename sign\n"
                               "[aliased]\ndataType model\nfilename sign\n"
                               "materialAliasModel skin\nmaterialAliasFilename logo\n"
                               "[scrolled]\ndataType model\nfilename scroller\n"
                               "materialScrollFilename stripes\nmaterialScrollURate 0.25\n");
    if (!scratch.Start(true))
        GTEST_SKIP() << "no display";
    ObjectManager manager;
    manager.Init("props.ini", NULL, 4);
    Object* pPlain = manager.AddObject("plain", "plain");
    Object* pAliased = manager.AddObject("aliased", "aliased");
    Object* pScrolled = manager.AddObject("scrolled", "scrolled");
    const Vector eye = {0, 0, 0, 0};
    const Vector ahead = {0, 0, 1, 0};
    pDefaultView->SetLookAt(&eye, &ahead);
    // A right angle across the screen: at depth 5 the view reaches 5 units to each side, so 320
    // pixels make 64 a unit, and the quad's two units either way cover x from 192 to 448.
    pDefaultView->SetProjection(1.5707964f, 0.5f, 100.0f);
    // Drawing an object uses whichever view is current, so this one is set before the shots.
    pDefaultView->Use();
    // The quad covers the middle of the screen; a point a quarter of its width in from either side.
    const int32 left = 256, right = 384, middle = 240;
    // Holds channel numbers from StrongestChannel and not colours, so shading cannot upset the
    // comparison as long as the same channel leads.
    struct Shot
    {
        int32 left, right;
    };
    // Each shot clears the screen first, so nothing from the object drawn before can be read back.
    auto draw = [&](Object* pObject, const char* pName)
    {
        pd3dDevice->BeginScene();
        View_Clear(0, 0, 0, 0xFF);
        pObject->Draw();
        pd3dDevice->EndScene();
        RenderTest_SavePicture(pName);
        return Shot{StrongestChannel(D3D8Test_ReadPixel(left, middle)),
                    StrongestChannel(D3D8Test_ReadPixel(right, middle))};
    };
    // The model's own blue skin, as the reference for the aliased object, which uses the same
    // model file.
    EXPECT_EQ(2, draw(pPlain, "model_plain").left);
    // The alias shows the other material's texture on the model's material, for its own draw only.
    EXPECT_EQ(0, draw(pAliased, "model_aliased").left);
    // Blue again after the aliased draw: both objects use the "skin" material, so an alias that
    // was not taken off would turn this one red.
    EXPECT_EQ(2, draw(pPlain, "model_plain_after").right);

    // Taken before any update, with no scroll yet. The two points are a quarter and three quarters
    // across the texture, in the middle of each stripe.
    const Shot still = draw(pScrolled, "model_scroll_0");
    EXPECT_NE(still.left, still.right);
    // Half the texture's width in two seconds: the stripes change places.
    pScrolled->Update(1.0f);
    // Two updates of 1 s at a rate of 0.25 move the texture by 0.5, which is the width of one
    // stripe.
    pScrolled->Update(1.0f);
    const Shot scrolled = draw(pScrolled, "model_scroll_half");
    EXPECT_EQ(still.left, scrolled.right);
    EXPECT_EQ(still.right, scrolled.left);
    manager.Deinit();
}
