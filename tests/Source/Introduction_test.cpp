#include "Introduction.h"

#include "FrontEndTestEnv.h"
#include "MovieWriter.h"
#include "Video.h"

#include <BinkTest.h>

#include <vector>

namespace
{
class IntroductionTest : public FrontEndTest
{
  protected:
    Introduction* pIntro = NULL;

    void SetUp() override
    {
        FrontEndTest::SetUp();
        if (!hWnd)
            return;
        pIntro = MakeScreen<Introduction>();
        Introduction::Init();
    }
    void TearDown() override
    {
        if (pIntro && pIntro->video)
            Introduction::Deinit();
        FrontEndTest::TearDown();
    }
    void UpdateScreen() override { Introduction::Update(SHELLTEST_DT); }
    // A key goes down for one update.
    void KeyFrame()
    {
        Key(VK_SPACE, true);
        Introduction::Update(SHELLTEST_DT);
        Key(VK_SPACE, false);
    }
    float Brightness() const { return pIntro->fadeColour[0]; }
    // Updates until the stage changes; the brightness of each update before it.
    std::vector<float> RunStage()
    {
        std::vector<float> brightness;
        const int32 stage = pIntro->stage;
        while (pIntro->stage == stage && brightness.size() < 2000)
        {
            Frame();
            if (pIntro->stage == stage)
                brightness.push_back(Brightness());
        }
        return brightness;
    }
};
} // namespace

TEST_F(IntroductionTest, EachLogoFadesInHoldsAndFadesOutThenTheMovieStarts)
{
    EXPECT_FALSE(GameInterface::IsMouseTrailOn());
    EXPECT_EQ(Sound_GetStreamVolume(), GAMEINTERFACE_MUSIC_MAX_VOLUME);
    ASSERT_NE(pIntro->video, nullptr);
    EXPECT_EQ(BinkTest_GetLiveMovieCount(), 1);
    for (int32 stage = INTRO_STAGE_FRANCHISE; stage <= INTRO_STAGE_DEVELOPER; stage++)
    {
        ASSERT_EQ(pIntro->stage, stage);
        const std::vector<float> brightness = RunStage();
        // 1 s in, 4 s held, 0.5 s out: 5.5 s in all, the last update of which starts the next stage.
        ASSERT_NEAR((double)brightness.size(), 5.5 * 60.0 - 1.0, 2.0) << stage;
        EXPECT_NEAR(brightness[29], 0.5f, 0.02f);
        for (size_t i = 60; i < 300; i++)
            EXPECT_EQ(brightness[i], 1.0f) << i;
        EXPECT_NEAR(brightness[314], 0.5f, 0.04f);
        EXPECT_LT(brightness.back(), 0.04f);
        for (size_t i = 1; i < 60; i++)
            EXPECT_GT(brightness[i], brightness[i - 1]);
    }
    EXPECT_EQ(pIntro->stage, INTRO_STAGE_MOVIE);
    EXPECT_EQ(GameInterface::GetNextScreen(), nullptr);

    // The picture of the stage is drawn in the fade colour: the three logos' tiles, six each.
    pIntro->stage = INTRO_STAGE_PUBLISHER;
    pIntro->fadeColour[0] = pIntro->fadeColour[1] = pIntro->fadeColour[2] = 0.25f;
    pd3dDevice->BeginScene();
    Introduction::Draw();
    pd3dDevice->EndScene();
    float colour[4];
    pIntro->tiles[1][5]->GetColour(colour);
    EXPECT_EQ(colour[0], 0.25f);
    pIntro->tiles[0][5]->GetColour(colour);
    EXPECT_NE(colour[0], 0.25f);
    EXPECT_EQ(pIntro->tiles[1][3]->GetSubObjectPosition(0)->x, 256.0f);
    EXPECT_EQ(pIntro->tiles[1][3]->GetSubObjectPosition(0)->y, 256.0f);
}

TEST_F(IntroductionTest, AKeyFadesTheLogoOutFromTheBrightnessReached)
{
    const struct
    {
        int updates; // before the key
        float from;  // brightness the fade-out starts from, at most
    } cases[] = {{30, 0.52f}, {120, 1.0f}};
    for (const auto& c : cases)
    {
        pIntro->stage = INTRO_STAGE_FRANCHISE;
        pIntro->time = 0.0f;
        voiceCode line = StartLine();
        for (int i = 0; i < c.updates; i++)
            Frame();
        const float reached = Brightness();
        KeyFrame();
        EXPECT_EQ(GameInterface::GetVoiceCut(), line) << c.updates; // the playing line fades out
        Sound_StopAll();
        std::vector<float> fade = RunStage();
        ASSERT_FALSE(fade.empty());
        EXPECT_LE(fade.front(), c.from);
        EXPECT_LE(fade.front(), reached);
        EXPECT_LE(fade.size(), 31u) << c.updates; // no more than the half second of the fade-out
        EXPECT_EQ(fade.back(), 0.0f);
        EXPECT_EQ(pIntro->stage, INTRO_STAGE_PUBLISHER);
    }
}

TEST_F(IntroductionTest, TheMovieRunsToItsEndThenTheTitleBringsMusicLineAndNameEntry)
{
    // A short clip in place of the movie.
    Video_Destroy(pIntro->video);
    const std::vector<uint8_t> clip = MovieWriter_Clip(MovieWriter_SmallClip());
    ASSERT_FALSE(clip.empty());
    AddFile("intro_test_clip.bik", clip);
    pIntro->video = Video_Create("intro_test_clip.bik");
    pIntro->stage = INTRO_STAGE_MOVIE;
    int draws = 0;
    while (pIntro->stage == INTRO_STAGE_MOVIE && draws < 100)
    {
        Frame();
        pd3dDevice->BeginScene();
        Introduction::Draw();
        pd3dDevice->EndScene();
        draws++;
    }
    EXPECT_EQ(pIntro->stage, INTRO_STAGE_TITLE);
    EXPECT_GE(draws, MovieWriter_SmallClip().nmbrOfFrames); // every frame was shown
    EXPECT_EQ(pIntro->time, 0.0f);
    // The front end's track and the opening line start with the title.
    EXPECT_TRUE(Sound_IsStreamPlaying());
    EXPECT_STREQ(GameInterface::GetMusicName(), GAMEINTERFACE_FRONTEND_MUSIC);
    EXPECT_TRUE(GameInterface::IsOpeningVoiceQueued());
    EXPECT_EQ(GameInterface::GetQueuedVoice(), Voice("S_IM_Intro_03"));
    EXPECT_GT(Voice("S_IM_Intro_03"), 0);

    // 1 s in and 12 s held, then the request; the title keeps its brightness.
    int updates = 0;
    while (GameInterface::GetNextScreen() == nullptr && updates < 2000)
    {
        Frame();
        Sound_StopAll(); // the line is heard out: the request is not carried out in these tests
        updates++;
    }
    EXPECT_NEAR((double)updates, 13.0 * 60.0, 3.0);
    EXPECT_STREQ(GameInterface::GetNextScreen(), "NameEntry");
    EXPECT_EQ(Brightness(), 1.0f);
    for (int i = 0; i < 5; i++)
        Frame();
    EXPECT_EQ(Brightness(), 1.0f);
    EXPECT_EQ(pIntro->stage, INTRO_STAGE_TITLE);
}

TEST_F(IntroductionTest, AKeySkipsTheMovieAndThenTheTitle)
{
    pIntro->stage = INTRO_STAGE_MOVIE;
    Frame();
    EXPECT_EQ(pIntro->stage, INTRO_STAGE_MOVIE);
    KeyFrame();
    EXPECT_EQ(pIntro->stage, INTRO_STAGE_TITLE);
    // The key that ended the movie leaves the title to fade in.
    Frame();
    EXPECT_GT(Brightness(), 0.0f);
    EXPECT_LT(Brightness(), 0.1f);
    EXPECT_EQ(GameInterface::GetNextScreen(), nullptr);
    // A click counts as a key: the title is skipped, and the next update asks for the name entry.
    LeftButton(true, 100, 100);
    Introduction::Update(SHELLTEST_DT);
    LeftButton(false, 100, 100);
    EXPECT_EQ(GameInterface::GetNextScreen(), nullptr);
    Frame();
    EXPECT_STREQ(GameInterface::GetNextScreen(), "NameEntry");
}

TEST_F(IntroductionTest, DeinitRemovesTheTilesAndTheMovie)
{
    ObjectManager* pObjects = GameInterface::GetObjectManager();
    for (const char* name : {"franchise_00", "publisher_03", "developer_05", "title_02"})
        EXPECT_NE(pObjects->FindObject(name), nullptr) << name;
    Introduction::Deinit();
    for (const char* name : {"franchise_00", "publisher_03", "developer_05", "title_02"})
        EXPECT_EQ(pObjects->FindObject(name), nullptr) << name;
    EXPECT_EQ(pIntro->video, nullptr);
    EXPECT_EQ(BinkTest_GetLiveMovieCount(), 0);
}
