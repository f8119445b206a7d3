/*
 * Checks how camera points and paths are read from text files and how the game's cameras move. The
 * file tests call the readers directly on small files in a scratch folder. The fixtures below
 * start a render environment, with a profile or without one for the demo show, and drive a camera
 * frame by frame. LoadCameras fills the camera's points or path from the files, and Update turns
 * the look target and yaw written by the test into follow point, eye and view. Files are written
 * before the environment starts, and LoadCameras comes before Update.
 */
#include "GameCamera.h"

#include "Collision.h"
#include "DebugOptions.h"
#include "MdlShapes.h"
#include "MdlWriter.h"
#include "Model.h"
#include "PlayerData.h"
#include "Skater.h"

#include "GameDataScratch.h"
#include "GameDataWriter.h"
#include "Input.h"
#include "PathFileWriter.h"
#include "RenderTestEnv.h"
#include "StdMath.h"
#include "System.h"

#include <Win32Test.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------------------------
// The camera files

TEST(GameCameraFiles, PointsFromTheFirstPositionOnAtMostEight)
{
    GameDataScratch scratch;
    // Ten points; a type before the first position is not read, other keys and blank lines are passed over, a
    // type without a position of its own closes a point at the origin, and the next section ends the reading.
    std::string text = "[CAMERA]\nCameraType 9\nfov 3\npos 100 200 300\n\nCameraType 4\nCameraType 5\n";
    // Two points are already closed when these eight begin, so the file holds ten and the last
    // two, k = 6 and 7, fall beyond the limit. Coordinates are scaled by 0.01 on reading: for k =
    // 3 the line "pos 3000 500 -200" becomes (30, 5, -2) and lands in points[5].
    for (int k = 0; k < 8; k++)
        text += "pos " + std::to_string(1000 * k) + " 500 -200\nCameraType " + std::to_string(k) + "\n";
    scratch.Write("Ten_Cameras.lv2", text);
    scratch.Write("Two_Cameras.lv2", "[CAMERA]\npos 100 0 0\nCameraType 1\n[Other]\npos 1 1 1\nCameraType 2\n");
    scratch.Start();

    // One entry fewer than GAMECAMERA_POINTS, because the camera's own table keeps entry 0 for the
    // chase camera and takes the points of the file from entry 1 on.
    GameCameraPoint points[GAMECAMERA_POINTS - 1] = {};
    ASSERT_EQ(8, GameCamera_ReadCameraPoints("Ten_Cameras.lv2", points));
    EXPECT_FLOAT_EQ(1.0f, points[0].position.x);
    EXPECT_FLOAT_EQ(2.0f, points[0].position.y);
    EXPECT_FLOAT_EQ(3.0f, points[0].position.z);
    EXPECT_EQ(4, points[0].cameraType);
    EXPECT_EQ(0.0f, points[1].position.x);
    EXPECT_EQ(5, points[1].cameraType);
    for (int k = 2; k < 8; k++)
    {
        EXPECT_FLOAT_EQ(10.0f * (k - 2), points[k].position.x) << k;
        EXPECT_FLOAT_EQ(5.0f, points[k].position.y) << k;
        EXPECT_FLOAT_EQ(-2.0f, points[k].position.z) << k;
        EXPECT_EQ(k - 2, points[k].cameraType) << k;
    }
    // The array still holds the eight points read before, so the returned count alone tells how
    // many entries belong to this file. A missing file gives 0 without a report, whereas a missing
    // path file is fatal.
    EXPECT_EQ(1, GameCamera_ReadCameraPoints("Two_Cameras.lv2", points));
    EXPECT_EQ(0, GameCamera_ReadCameraPoints("No_Cameras.lv2", points));

    LevelData level = {};
    // Of this name the first nine characters, "Scene_04_", stay in front of "Cameras.lv2". The
    // five characters of "Short" are fewer than that and are kept whole.
    std::strcpy(level.filenameLevel, "Scene_04_Level_01");
    char name[GAMECAMERA_NAME_SIZE];
    GameCamera_GetFileName(name, &level);
    EXPECT_STREQ("Scene_04_Cameras.lv2", name);
    std::strcpy(level.filenameLevel, "Short");
    GameCamera_GetFileName(name, &level);
    EXPECT_STREQ("ShortCameras.lv2", name);
}

TEST(GameCameraFiles, CameraPathIsTheRunOfWaypointsAtMostFifty)
{
    GameDataScratch scratch;
    // The waypoint under the first section must not count as a camera node: the run starts only at
    // [CAMERAPATH].
    std::string text = "[SOLVIEPATH]\nwaypoint 0 0 0\n[CAMERAPATH]\n";
    for (int k = 0; k < 60; k++)
        text += "waypoint " + std::to_string(100 * k) + " 300 0\n";
    scratch.Write("Long.lv2", text);
    // The lookAt line ends the run, so the third waypoint is not taken although it is in the same
    // section.
    scratch.Write("Run.lv2", "[CAMERAPATH]\nwaypoint 0 300 0\nwaypoint 100 300 0\nlookAt 0 0 0\nwaypoint 900 0 0\n");
    scratch.Start();
    Spline path = {};
    path.Init(GAMECAMERA_PATH_NODES, 1);
    EXPECT_EQ(GAMECAMERA_PATH_NODES, GameCamera_ReadCameraPath("Long.lv2", &path));
    // Position 1.0 is the end of the path. Sixty waypoints were written and fifty kept, so the
    // last node is k = 49 with x = 4900, which reads as 49.
    EXPECT_FLOAT_EQ(49.0f, path.GetPosition(1.0f).x);
    EXPECT_FLOAT_EQ(3.0f, path.GetPosition(1.0f).y);
    path.Init(GAMECAMERA_PATH_NODES, 1);
    EXPECT_EQ(2, GameCamera_ReadCameraPath("Run.lv2", &path));
    path.Deinit();
}

TEST(GameCameraFiles, BrokenCameraFilesAreFatalChecksNamingTheFile)
{
    GameDataScratch scratch;
    scratch.Write("Bad_Cameras.lv2", "[CAMERA]\npos 100 x 0\nCameraType 1\n");
    scratch.Write("Type_Cameras.lv2", "[CAMERA]\npos 100 0 0\nCameraType near\n");
    scratch.Write("NoCameraPath.lv2", "[SOLVIEPATH]\nwaypoint 0 0 0\nwaypoint 0 0 100\n");
    // "inf" must be refused like any other text that is not a plain number, or an infinite node
    // would get into the spline.
    scratch.Write("BadCameraPath.lv2", "[CAMERAPATH]\nwaypoint 0 0 0\nwaypoint 0 inf 100\n");
    scratch.Start();
    static Spline path = {};
    path.Init(GAMECAMERA_PATH_NODES, 1);
    GameCameraPoint points[GAMECAMERA_POINTS - 1] = {};
    EXPECT_EXIT(GameCamera_ReadCameraPoints("Bad_Cameras.lv2", points), ::testing::ExitedWithCode(1),
                "Field 'pos' contains incorrect or missing data in file Bad_Cameras.lv2. Line: 1");
    EXPECT_EXIT(GameCamera_ReadCameraPoints("Type_Cameras.lv2", points), ::testing::ExitedWithCode(1),
                "Field 'CameraType' contains incorrect or missing data in file Type_Cameras.lv2. Line: 2");
    // This file is never written, so the reader must stop at the open. A file that is there but
    // lacks the section gets a message of its own below.
    EXPECT_EXIT(GameCamera_ReadCameraPath("Intromovie.lv2", &path), ::testing::ExitedWithCode(1),
                "Could not open the path file Intromovie.lv2");
    EXPECT_EXIT(GameCamera_ReadCameraPath("NoCameraPath.lv2", &path), ::testing::ExitedWithCode(1),
                "No camera path in file NoCameraPath.lv2");
    EXPECT_EXIT(GameCamera_ReadCameraPath("BadCameraPath.lv2", &path), ::testing::ExitedWithCode(1),
                "incorrect or missing data in file BadCameraPath.lv2. Line: 2");
    path.Deinit();
}

// ---------------------------------------------------------------------------------------------------------------
// The cameras and their views

class GameCameras : public ::testing::Test
{
  protected:
    // Serves as the working folder too: the files go in through Write, and Start then brings up
    // what the game needs. It is declared before pCamera, so it is destroyed after it.
    RenderTestEnv env;
    // Null until Start has got through GameData::Init. Deinit is called by hand in TearDown, while
    // the game data is still there.
    std::unique_ptr<GameCamera> pCamera;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files; // more files, written before the start
    bool bModels = false;                                            // the model module too

    // The sample configuration, path files and cameras; with a profile at the level when it is 0 or more.
    void Start(int32 profileLevel)
    {
        const GameDataWriterConfig config = GameDataWriter_SampleConfig();
        env.Write("gamedata.ini", GameDataWriter_GameDataIni(config));
        for (int level = 0; level < GAMEDATA_SAMPLE_LEVELS; level++)
        {
            env.Write(config.levelNames[level] + ".ini", GameDataWriter_LevelIni(GameDataWriter_SampleLevel(level)));
            env.Write(PathFileWriter_SampleCameraFileName(level),
                      PathFileWriter_Cameras(PathFileWriter_SampleCameras(level)));
        }
        const PathFileWriterSample demo = PathFileWriter_SampleDemo();
        env.Write(demo.name, PathFileWriter_Path(demo.path));
        // A level below 0 leaves "Game.dat" out, so there is no profile and LoadCameras goes into
        // the demo show with its camera path.
        if (profileLevel >= 0)
        {
            GameDataWriterProfile profile;
            profile.name = "Camera";
            profile.level = profileLevel;
            profile.mode = 0;
            env.Write("Game.dat", GameDataWriter_GameDat(0, {profile}));
        }
        for (const auto& file : files)
            env.Write(file.first, file.second);
        ASSERT_TRUE(env.Start());
        if (bModels)
        {
            // TearDown ends these two in the reverse order. bModels has to be set before Start is
            // called, since it is looked at only here and in TearDown.
            DebugOptions_Init();
            Model_InitModule();
        }
        GameData::Init("gamedata.ini");
        pCamera = std::make_unique<GameCamera>();
    }
    void TearDown() override
    {
        // The pointer is null when Start returned early at its ASSERT_TRUE. TearDown runs in that
        // case as well.
        if (pCamera)
            pCamera->Deinit();
        pCamera.reset();
        GameData::Deinit();
        if (bModels)
        {
            Model_DeinitModule();
            DebugOptions_Deinit();
        }
    }
};

TEST_F(GameCameras, ShowLoadsTheLevelsPointsAndAppliesItsPlanesAndFog)
{
    Start(2);
    GameCamera& camera = *pCamera;
    // Left-over values of an earlier show, set so that the checks below prove LoadCameras clears
    // them and does not just find zeros.
    camera.pathTime = 0.7f;
    camera.cutCamera = 3;
    camera.LoadCameras();
    EXPECT_EQ(0, camera.bIntro);
    EXPECT_EQ(0.0f, camera.pathTime);
    EXPECT_EQ(0, camera.cutCamera);
    EXPECT_EQ(nullptr, camera.pSkater);
    const std::vector<PathFileWriterCamera> written = PathFileWriter_SampleCameras(2);
    // The count includes entry 0, the chase camera, which has a zero position and type. The points
    // of the file follow it, so written[k] is cameraPoints[k + 1].
    ASSERT_EQ(1 + (int32)written.size(), camera.cameraCount);
    EXPECT_EQ(0.0f, camera.cameraPoints[0].position.x);
    EXPECT_EQ(0, camera.cameraPoints[0].cameraType);
    for (size_t k = 0; k < written.size(); k++)
    {
        EXPECT_FLOAT_EQ(written[k].position.x * 0.01f, camera.cameraPoints[k + 1].position.x) << k;
        EXPECT_FLOAT_EQ(written[k].position.z * 0.01f, camera.cameraPoints[k + 1].position.z) << k;
    }
    EXPECT_EQ(0.0f, camera.eyePosition.x);
    EXPECT_EQ(0.0f, camera.followPosition.z);

    // The camera's own lights: directions made unit, the ambient colour as given.
    const DirectLight* pLight = camera.cameraView.pLight;
    ASSERT_NE(nullptr, pLight);
    EXPECT_NE(DirectLight_GetDefault(), pLight);
    // Equal x and y of 1/√2 already give length 1, which is what a direction such as (1, 1, 0)
    // becomes when made unit.
    EXPECT_FLOAT_EQ(0.70710677f, pLight->directions[1].x);
    EXPECT_FLOAT_EQ(0.70710677f, pLight->directions[1].y);
    EXPECT_FLOAT_EQ(0.7f, pLight->ambient.z);

    // Reset puts the eye on the follow point (four words) and goes back to the chase camera.
    camera.followPosition = {10, 5, 20, 1};
    camera.cutCamera = 2;
    camera.Reset();
    EXPECT_EQ(0, camera.cutCamera);
    EXPECT_EQ(0, std::memcmp(&camera.followPosition, &camera.eyePosition, sizeof(Vector)));

    const LevelData* pLevel = GameData::GetLevel(2);
    // Apply makes the camera's view the current one and carries the near and far planes and the
    // fog range over from the level of the current profile, here level 2. The field of view, a
    // quarter of PI, is no level value.
    camera.Apply();
    EXPECT_EQ(&camera.cameraView, View_GetCurrent());
    EXPECT_EQ(pLevel->planeNear, camera.cameraView.nearClip);
    EXPECT_EQ(pLevel->planeFar, camera.cameraView.farClip);
    EXPECT_EQ(0.7853982f, camera.cameraView.fieldOfView);
    EXPECT_EQ(pLevel->fogNear, camera.cameraView.fogStart);
    EXPECT_EQ(pLevel->fogFar, camera.cameraView.fogEnd);
}

TEST_F(GameCameras, DemoShowLoadsTheCameraPath)
{
    Start(-1);
    GameCamera& camera = *pCamera;
    camera.LoadCameras();
    EXPECT_EQ(1, camera.bIntro);
    const PathFileWriterSample demo = PathFileWriter_SampleDemo();
    ASSERT_EQ((int32)demo.path.cameraPath.size(), camera.cameraPath.nodeCount);
    const Vector first = camera.cameraPath.GetPosition(0.0f);
    EXPECT_FLOAT_EQ(demo.path.cameraPath[0].x * 0.01f, first.x);
    // The sample path lies at height 300 in the file, hence 3 here.
    EXPECT_FLOAT_EQ(3.0f, first.y);
    EXPECT_FLOAT_EQ(demo.path.cameraPath[0].z * 0.01f, first.z);
    // Loading again (a level change) starts the path afresh.
    camera.LoadCameras();
    EXPECT_EQ((int32)demo.path.cameraPath.size(), camera.cameraPath.nodeCount);
}

// A wall across z = -5 from x = -20 to 20, 10 high, in a collision world over the rink.
static MdlWriterModel GameCameraTest_Wall()
{
    MdlWriterSubObject sub;
    sub.name = "wall";
    MdlWriterStrip strip;
    strip.material = "wall";
    strip.batches.push_back(MdlShape_Quad({-20, 0, -5}, {40, 0, 0}, {0, 10, 0}, {0, 0, 1}));
    sub.strips.push_back(strip);
    MdlWriterModel model;
    model.subObjects.push_back(sub);
    return model;
}

// Fixture for the moving cameras, which plays the part of the game screen: Restart places the
// camera once, then Update writes the skater's place and yaw and advances one frame of 1/60
// second. The collision world is ended before the base class ends the models that may be in it.
class ChaseCameras : public GameCameras
{
  protected:
    Skater skater = {};
    void TearDown() override
    {
        // Also runs after the demo test, which sets up no collision world.
        Collision_Deinit();
        GameCameras::TearDown();
    }
    // The in-game screen's restart, and its writes before each camera update.
    void Restart()
    {
        // The follow point must be written before Reset, because Reset copies it to the eye.
        pCamera->followPosition = {10, 5, 20, 0};
        pCamera->lookTarget = {0, 2, 0, 0};
        pCamera->skaterYaw = 0.0f;
        pCamera->Reset();
    }
    void Update(const Vector& skaterAt, float yaw)
    {
        // Written afresh before each update because Update changes the look target itself: for a
        // skater at height 0 it leaves y at 1.
        pCamera->lookTarget = skaterAt;
        pCamera->skaterYaw = yaw;
        pCamera->Update(1.0f / 60.0f);
    }
    static float Distance(const Vector& a, const Vector& b)
    {
        // The fourth component is 0 so that it can add nothing to the length.
        const Vector d = {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
        return d.Magnitude();
    }
    void Key(int vk, bool bDown)
    {
        // The key takes the whole way of a real one: a message is posted, the loop hands it to the
        // window, and Input_Update then takes over the new state. A camera update after this call
        // sees the key.
        Win32Test_PostKey(DisplaySettings.hWnd, vk, bDown, false);
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        Input_Update();
    }
};

TEST_F(ChaseCameras, RopeSwingBehindAndTheViewSevenUnitsFromTheSkater)
{
    files.push_back({"wall.mdl", MdlWriter_Write(GameCameraTest_Wall())});
    bModels = true;
    Start(0);
    Input_Init();
    pCamera->LoadCameras();
    pCamera->pSkater = &skater;
    Collision_Init(1 << 16, -50.0f, 0.0f, -50.0f, 100.0f, 100.0f, 16, 16);
    const Vector origin = {0, 0, 0, 0};

    // The first update pulls the follow point onto the 9-unit rope at height 3, then swings it 5 % away from the
    // point ahead of the skater (here straight ahead along z).
    Restart();
    Update(origin, 0.0f);
    // The restart point (10, 5, 20) is √525, about 22.9, from the skater, so shortening to 9 units
    // scales it by about 0.393. The x of 10 becomes 3.93 and, swung 5 % outward, 4.12. The height
    // of 3.1 is 3 plus 5 % of the 2 units above the look target.
    const float rope = 9.0f / std::sqrt(525.0f);
    EXPECT_NEAR(10.0f * rope * 1.05f, pCamera->followPosition.x, 1e-4f);
    EXPECT_FLOAT_EQ(3.1f, pCamera->followPosition.y);
    EXPECT_EQ(1.0f, pCamera->lookTarget.y);
    // The eye eases 7.5 % of the way from the restart point.
    EXPECT_NEAR(10.0f + (pCamera->followPosition.x - 10.0f) * 0.075f, pCamera->eyePosition.x, 1e-4f);

    // Gliding straight: the camera ends up behind her at height 3, the view 7 units from her.
    for (const float yaw : {0.0f, PI})
    {
        SCOPED_TRACE(yaw);
        // 3000 updates are 50 seconds, long enough for the swing to die down. There is no restart
        // between the two yaws, so for PI the camera has to come round from the opposite side.
        for (int i = 0; i < 3000; i++)
            Update(origin, yaw);
        // At yaw 0 she faces along +z, so behind her is negative z; at PI it is the other way
        // round.
        const float behind = yaw == 0.0f ? -1.0f : 1.0f;
        EXPECT_NEAR(0.0f, pCamera->followPosition.x, 1e-3f);
        EXPECT_GT(pCamera->followPosition.z * behind, 8.0f);
        EXPECT_NEAR(3.0f, pCamera->followPosition.y, 0.11f);
        EXPECT_NEAR(7.0f, Distance(pCamera->cameraView.position, pCamera->lookTarget), 1e-4f);
        EXPECT_NEAR(pCamera->followPosition.z, pCamera->eyePosition.z, 1e-3f);
    }
    // Close by, the view is the eye itself.
    Restart();
    // Both points are 3 units from the look target at (0, 1, 0), so neither reaches the 7 units at
    // which the view is otherwise held.
    pCamera->eyePosition = {0, 1, 3, 0};
    pCamera->followPosition = {0, 1, 3, 0};
    Update(origin, PI);
    EXPECT_LT(Distance(pCamera->cameraView.position, pCamera->lookTarget), 7.0f);

    // A wall between camera and skater: the follow point goes onto the wall, 6 high, for that update.
    Collision_Deinit();
    Model* pWall = Model::Create("wall", NULL);
    ASSERT_NE(nullptr, pWall);
    Collision_Init(1 << 16, -50.0f, 0.0f, -50.0f, 100.0f, 100.0f, 16, 16);
    Collision_AddStaticModel(pWall, NULL, -1);
    // Behind the wall as seen from the skater: the line from z = -12 to the origin crosses the
    // wall's plane at z = -5.
    pCamera->followPosition = {0, 3, -12, 0};
    Update(origin, 0.0f);
    EXPECT_NEAR(-5.0f, pCamera->followPosition.z, 1e-4f);
    EXPECT_EQ(6.0f, pCamera->followPosition.y);
    pWall->Destroy();
}

TEST_F(ChaseCameras, SpaceCyclesTheFixedPointsWhileASavedShowIsWatched)
{
    Start(2);
    Input_Init();
    pCamera->LoadCameras();
    pCamera->pSkater = &skater;
    Collision_Init(1 << 16, -50.0f, 0.0f, -50.0f, 100.0f, 100.0f, 16, 16);
    const int32 count = pCamera->cameraCount;
    // The loop below needs at least two fixed points beside the chase camera.
    ASSERT_GE(count, 3);
    const Vector skaterAt = {1, 0, 2, 0};

    // Outside a watched show Space changes only the view's rule: the eye keeps chasing the follow point.
    Restart();
    // Each press is followed by a release after the update, so that the next press counts as a new
    // one.
    Key(VK_SPACE, true);
    Update(skaterAt, 0.0f);
    Key(VK_SPACE, false);
    EXPECT_EQ(1, pCamera->cutCamera);
    const Vector follow = pCamera->followPosition;
    EXPECT_NEAR(10.0f + (follow.x - 10.0f) * 0.075f, pCamera->eyePosition.x, 1e-4f);

    // Makes the current profile's show a watched one. From here on the eye eases towards the
    // chosen fixed point and no longer towards the follow point.
    GameData::GetPlayer(0)->mode = PLAYERMODE_REPLAY;
    // Starts at 2 because the press above has already chosen 1. The last pass, k = count, wraps
    // round to 0, the chase camera.
    for (int32 k = 2; k <= count; k++)
    {
        SCOPED_TRACE(k);
        const Vector eye = pCamera->eyePosition;
        Key(VK_SPACE, true);
        Update(skaterAt, 0.0f);
        Key(VK_SPACE, false);
        const int32 cut = k % count;
        ASSERT_EQ(cut, pCamera->cutCamera);
        // Read after the update, since the follow point moves during it and the eye eases towards
        // the new place.
        const Vector target = cut ? pCamera->cameraPoints[cut].position : pCamera->followPosition;
        EXPECT_NEAR(eye.x + (target.x - eye.x) * 0.075f, pCamera->eyePosition.x, 1e-4f);
        EXPECT_NEAR(eye.z + (target.z - eye.z) * 0.075f, pCamera->eyePosition.z, 1e-4f);
        if (cut)
        {
            // The tolerance is wider than in the chase test because the view is also kept at
            // height 0.5 or more, which can move it off the exact 7 units.
            EXPECT_NEAR(7.0f, Distance(pCamera->cameraView.position, pCamera->lookTarget), 0.6f);
            EXPECT_GE(pCamera->cameraView.position.y, 0.5f);
        }
    }
    // A point below the ice: the view stays at 0.5 or higher.
    Key(VK_SPACE, true);
    pCamera->cameraPoints[1].position = {1, -20, 2.5f, 0};
    // The eye starts on the point itself, so easing leaves it there and the height of the view
    // depends on the lower limit alone.
    pCamera->eyePosition = pCamera->cameraPoints[1].position;
    Update(skaterAt, 0.0f);
    Key(VK_SPACE, false);
    ASSERT_EQ(1, pCamera->cutCamera);
    EXPECT_EQ(0.5f, pCamera->cameraView.position.y);
    // Her finish brings back the chase camera.
    skater.bFinished = 1;
    Update(skaterAt, 0.0f);
    EXPECT_EQ(0, pCamera->cutCamera);
}

TEST_F(ChaseCameras, DemoShowRidesTheCameraPathAndSlidesTheLookToHerSide)
{
    files.push_back({"wall.mdl", MdlWriter_Write(GameCameraTest_Wall())});
    bModels = true;
    Start(-1);
    pCamera->LoadCameras();
    ASSERT_TRUE(pCamera->bIntro);
    // Update takes the path position at exactly this time and copies it without easing, which is
    // why the follow point can be compared byte for byte. There is no skater yet, so the look
    // target is only raised to height 1.
    pCamera->pathTime = 0.4f;
    Update({3, 0, 4, 0}, 0.0f);
    const Vector expected = pCamera->cameraPath.GetPosition(0.4f);
    EXPECT_EQ(0, std::memcmp(&expected, &pCamera->followPosition, sizeof(Vector)));
    EXPECT_EQ(1.0f, pCamera->lookTarget.y);
    EXPECT_EQ(3.0f, pCamera->lookTarget.x);

    // With the skater: none of the slide at demoFade 0, 1.4 units along her side axis at 1.
    Model* pModel = Model::Create("wall", NULL);
    ASSERT_NE(nullptr, pModel);
    pModel->pMatrices[0].SetIdentity();
    // A quarter turn takes her side axis, row 0 of the matrix, away from the world's x axis, so a
    // slide along x would be noticed.
    pModel->pMatrices[0].SetRotationYaw(HALF_PI);
    skater.pModel = pModel;
    pCamera->pSkater = &skater;
    const float* pSide = pModel->pMatrices[0].m[0];
    for (const float fade : {0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(fade);
        skater.demoFade = fade;
        Update({3, 0, 4, 0}, 0.0f);
        // The sine runs from -1 to 1 as the fade goes from 0 to 1, so the slide eases in and out:
        // 0, 0.7 and 1.4 at the three fades. It equals fade * 1.4 only at such points; at 0.25 it
        // would be about 0.21, not 0.35.
        const float slide = (FastSin(fade * PI + 3.0f * HALF_PI) + 1.0f) * 0.7f;
        EXPECT_NEAR(fade * 1.4f, slide, 1e-4f);
        EXPECT_EQ(3.0f + slide * pSide[0], pCamera->lookTarget.x);
        EXPECT_EQ(1.0f + slide * pSide[1], pCamera->lookTarget.y);
        EXPECT_EQ(4.0f + slide * pSide[2], pCamera->lookTarget.z);
    }
    pModel->Destroy();
}

// Fixture for the free camera. Unlike the chase fixture, Key here only posts the message, and Step
// delivers what is waiting and updates the input once. Several key and mouse events can therefore
// fall into one input frame.
class FreeCameras : public GameCameras
{
  protected:
    void Step()
    {
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        Input_Update();
    }
    void Key(int vk, bool bDown) { Win32Test_PostKey(DisplaySettings.hWnd, vk, bDown, false); }
};

TEST_F(FreeCameras, KeysFlyAndTurnAndTheMouseLooks)
{
    Start(0);
    Input_Init();
    FreeCamera camera;
    // Comes after Start because Init takes the near plane from the level data.
    camera.Init();
    EXPECT_EQ(1, camera.bInvertMouse);
    EXPECT_EQ(1.0f, camera.lookDirection.z);
    EXPECT_EQ(0.62831855f, camera.view.fieldOfView);
    EXPECT_EQ(GameData::GetLevel(0)->planeNear, camera.view.nearClip);

    // W: 0.05 faster, then the speed falls by a fifth before the move along (0, 0, 1).
    Key('W', true);
    Step();
    camera.Update(1.0f / 60.0f);
    // (0 + 0.05) * 0.8 = 0.04, and the same 0.04 is the distance moved in this update.
    EXPECT_FLOAT_EQ(0.04f, camera.flySpeed);
    EXPECT_NEAR(0.04f, camera.position.z, 1e-6f);
    Key('W', false);
    // A: a yaw step of 0.05 into the target, of which the rotation takes 40 %.
    Key('A', true);
    Step();
    camera.Update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(0.05f, camera.targetRotation.y);
    EXPECT_FLOAT_EQ(0.02f, camera.rotation.y);
    // Row 3 of the view's matrix holds the position. It is compared with the camera's own position
    // and not with fixed numbers, because the speed left over from W still carries the camera on.
    EXPECT_FLOAT_EQ(camera.position.x, camera.view.camera.m[3][0]);
    EXPECT_FLOAT_EQ(camera.position.z, camera.view.camera.m[3][2]);
    Key('A', false);
    // O rises; K moves sideways, and with O also along x (so it is written).
    Key('O', true);
    Step();
    camera.Update(1.0f / 60.0f);
    // The pitch is still 0, so the remaining forward speed adds nothing to the height.
    EXPECT_NEAR(0.1f, camera.position.y, 1e-6f);
    Key('O', false);
    // I toggles the mouse's sense once per press.
    Key('I', true);
    Step();
    camera.Update(1.0f / 60.0f);
    Step();
    camera.Update(1.0f / 60.0f);
    EXPECT_EQ(0, camera.bInvertMouse);
    Key('I', false);

    // The right button looks: mouse down 10 pixels with the sense turned gives a pitch step of -0.1.
    Win32Test_PostMouseMove(DisplaySettings.hWnd, 300, 200);
    Step();
    const float pitch = camera.targetRotation.x;
    Win32Test_PostMouseButton(DisplaySettings.hWnd, VK_RBUTTON, true, 300, 210);
    Win32Test_PostMouseMove(DisplaySettings.hWnd, 300, 210);
    Step();
    camera.Update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(pitch - 0.1f, camera.targetRotation.x);
    // Held long enough, the pitch stops at a quarter turn.
    for (int i = 0; i < 20; i++)
    {
        // The way up to y = 90 is taken in by a Step without a camera update, so the camera sees
        // only the 120 pixels down. At 0.01 per pixel that is -1.2 a pass: from -0.1 to -1.3, and
        // the second pass already meets the limit.
        Win32Test_PostMouseMove(DisplaySettings.hWnd, 300, 90);
        Step();
        Win32Test_PostMouseMove(DisplaySettings.hWnd, 300, 210);
        Step();
        camera.Update(1.0f / 60.0f);
    }
    EXPECT_EQ(-HALF_PI, camera.targetRotation.x);

    camera.Apply();
    EXPECT_EQ(&camera.view, View_GetCurrent());
}
