/*
 * Types into the edit box through real window messages and checks the text, its limits, the
 * glitter and the drawing. Start fills a descriptor and opens the box, and Type sends each key
 * down, steps the box once and sends the key up. An accepted character shows in three places: the
 * text, one more sound voice and a burst of particles at its place on screen. Drawing is checked
 * through the font's record of texts rather than through pixels. The last test covers the colour
 * packing on its own.
 */
#include "EditBox.h"

#include "Font.h"
#include "IniWriter.h"
#include "ShellTestEnv.h"
#include "SoundWriter.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
#define EDITTEST_FONT "gi_font_eff"

class EditBoxTest : public ShellTest
{
  protected:
    // Zeroed at once, so TearDown can test box.text even when SetUp stopped early for want of a
    // window.
    EditBox box = {};
    Font* pFont = NULL;

    void SetUp() override
    {
        ShellTest::SetUp();
        if (!hWnd)
            return;
        pFont = Font::Create(EDITTEST_FONT, NULL, 0.0f, 1.0f, 0.0f);
        ASSERT_NE(pFont, nullptr);
        // A bank with the glitter sample: each accepted character starts one more voice, which stays in use
        // while the hand-run mixer stands.
        IniWriter bank;
        bank.Section(EDITBOX_GLITTER_SAMPLE);
        const std::string bankText = bank.Text();
        // The bank's text and its sample must both be in place before Sound_LoadBank reads them.
        AddFile("edittest_sounds.ini", std::vector<uint8_t>(bankText.begin(), bankText.end()));
        AddFile(EDITBOX_GLITTER_SAMPLE ".wav",
                SoundWriter_Wav(SoundWriter_Tone({880.0, 4410, 44100, 1, 0.3, 0}), 1, 44100));
        ASSERT_GT(Sound_LoadBank("edittest_sounds"), 0);
        box.Clear();
    }
    void TearDown() override
    {
        // The text pointer tells whether a box is still open: the typing table closes its own
        // boxes, the other tests leave that to this line.
        if (box.text)
            box.Deinit();
        // The box's descriptor points to the font, so the font goes after the box.
        if (pFont)
            pFont->Destroy();
        ShellTest::TearDown();
    }

    // A maxWidth of 0 sets no width limit. Close a box with Deinit before starting another, as the
    // typing table does.
    void Start(int32 maxCharacters, int32 maxWidth)
    {
        EditBoxDesc desc = {};
        desc.font = pFont;
        desc.position = {346.0f, 34.0f, 0.0f, 0.0f};
        desc.colour[0] = desc.colour[1] = desc.colour[2] = desc.colour[3] = 1.0f;
        desc.maxCharacters = maxCharacters;
        desc.maxWidth = maxWidth;
        desc.cursorHideTime = 0.5f;
        desc.cursorShowTime = 0.5f;
        box.Init(&desc);
    }
    void Key(int vk, bool bDown)
    {
        // Pumping straight away makes the key state current before the next box update reads it.
        Win32Test_PostKey(hWnd, vk, bDown, false);
        PumpInput();
    }
    // Each key goes down for one update of the box and comes up again.
    void Type(const std::vector<int>& keys)
    {
        for (int vk : keys)
        {
            // The key comes up between updates, so typing the same key again, as in the four W's,
            // counts as a new press.
            Key(vk, true);
            box.Update(SHELLTEST_DT);
            Key(vk, false);
        }
    }
};

// One row of the typing table: the keys sent, the limits in force and what must be left in the box
// afterwards.
struct TypingCase
{
    const char* what;
    std::vector<int> keys;
    bool bShift;
    int32 maxCharacters;
    const char* widthText; // the width limit is this text's width; NULL none
    const char* text;
    // Counts accepted characters, not the length of the text: a space adds none and a backspace
    // takes none away, so typing A, B, C, backspace, B against a width for two letters gives "ab"
    // with three bursts.
    int32 glitters;
};
} // namespace

TEST_F(EditBoxTest, TypingTakesLettersDigitsAndSingleSpacesWithinTheLimits)
{
    const TypingCase cases[] = {
        {"lower case", {'A', 'B'}, false, 8, NULL, "ab", 2},
        {"upper case with shift", {'A', 'B'}, true, 8, NULL, "AB", 2},
        {"top-row digits; keypad and function keys ignored",
         {'1', VK_NUMPAD1, '2', 0x70, 0x7B},
         false,
         8,
         NULL,
         "12",
         2},
        {"no space first, none twice, no glitter for one",
         {VK_SPACE, 'A', VK_SPACE, VK_SPACE, 'B'},
         false,
         8,
         NULL,
         "a b",
         2},
        {"other keys ignored", {VK_LEFT, 0xBC, VK_TAB, 'C'}, false, 8, NULL, "c", 1},
        {"character limit", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'}, false, 8, NULL, "abcdefgh", 8},
        {"a space at the character limit", {'A', 'B', VK_SPACE, 'C'}, false, 2, NULL, "ab", 2},
        {"width limit", {'A', 'B', 'C', VK_SPACE, 'D'}, false, 8, "abc", "abc", 3},
        {"width limit frees again after a backspace", {'A', 'B', 'C', VK_BACK, 'B'}, false, 8, "ab", "ab", 3},
        {"backspace on an empty text", {VK_BACK, 'A', 'B', VK_BACK}, false, 8, NULL, "a", 2},
        {"no limit with a width of 0", {'W', 'W', 'W', 'W'}, false, 8, "", "wwww", 4},
    };
    for (const TypingCase& c : cases)
    {
        // Measuring a sample text keeps the limit right for any font. A text as wide as the limit
        // still goes in, so "abc" is accepted whole and the next letter refused. NULL and an empty
        // text both come out as 0, no limit.
        Start(c.maxCharacters, c.widthText ? (int32)pFont->GetTextWidth(c.widthText) : 0);
        WakeParticles();
        box.SetActive(true);
        // Shift stays down over the whole row and is not typed itself.
        if (c.bShift)
            Key(VK_SHIFT, true);
        // Only the difference counts, as other voices may be in use already.
        const int32 voicesBefore = Sound_GetVoicesInUse();
        Type(c.keys);
        if (c.bShift)
            Key(VK_SHIFT, false);
        EXPECT_STREQ(box.GetText(), c.text) << c.what;
        EXPECT_EQ(box.length, (int32)std::strlen(c.text)) << c.what;
        EXPECT_EQ(Sound_GetVoicesInUse() - voicesBefore, c.glitters) << c.what;
        EXPECT_EQ(box.glitterTrail.emitter->nmbrOfParticles, GLITTER_BURST * c.glitters) << c.what;
        // Reaching a limit does not finish the box; it goes on taking keys such as backspace.
        EXPECT_FALSE(box.IsDone()) << c.what;
        // Frees the voices, which would otherwise pile up from row to row, and closes the box so
        // that the next Start can open it.
        Sound_StopAll();
        box.Deinit();
    }
}

TEST_F(EditBoxTest, GlitterBurstsOnTheShellViewAboveTheCentreOfEachCharacterItIsFor)
{
    Start(8, 0);
    WakeParticles();
    // Where the burst of the character at `index` of `text` stands.
    auto Centre = [&](const char* text, int index)
    {
        // The centre is the width of what stands before the character plus half its own. For index
        // 1 of "aw", x is 346 + width("a") + width("w") / 2; y is 34 plus half the font height.
        const std::string before(text, (size_t)index), own(1, text[index]);
        Vector world;
        GameInterface::GetView()->ScreenToWorld(346.0f + pFont->GetTextWidth(before.c_str()) +
                                                    pFont->GetTextWidth(own.c_str()) * 0.5f,
                                                34.0f + pFont->GetHeight() * 0.5f, 5.0f, &world);
        return world;
    };
    // The burst of the character at `index`, the index-th one made.
    auto ExpectBurst = [&](int burst, const char* text, int index)
    {
        const Vector at = Centre(text, index);
        ParticleChunk* pChunk = box.glitterTrail.emitter->pChunks;
        // An ASSERT inside the lambda leaves only the lambda, not the test.
        ASSERT_NE(pChunk, nullptr);
        for (int i = 0; i < GLITTER_BURST; i++)
        {
            // Particles are handed out from the end of the chunk: burst 0 holds the last
            // GLITTER_BURST slots and burst 1 those just before them. This holds only while all
            // bursts fit in the first chunk and none has been freed in between.
            const Particle& p = pChunk->particles[PARTICLES_PER_CHUNK - 1 - burst * GLITTER_BURST - i];
            EXPECT_EQ(p.x, at.x) << text << " " << index;
            EXPECT_EQ(p.y, at.y) << text << " " << index;
            EXPECT_EQ(p.z, at.z) << text << " " << index;
        }
    };
    box.SetActive(true);
    Type({'A', 'W'});
    ASSERT_EQ(box.glitterTrail.emitter->nmbrOfParticles, 2 * GLITTER_BURST);
    ExpectBurst(0, "aw", 0);
    ExpectBurst(1, "aw", 1);
    // Makes sure the two places differ, or the checks above would also pass with both bursts in
    // one spot.
    EXPECT_NE(Centre("aw", 0).x, Centre("aw", 1).x);

    // A stored name shown whole: one sample, a burst for every character.
    box.glitterTrail.emitter->FreeAllParticles();
    // With sounds and particles back at none, the voice count can be compared directly, and burst
    // 0 is the end of the chunk again.
    Sound_StopAll();
    box.SetText("Ab");
    box.BurstGlitter(true);
    EXPECT_EQ(Sound_GetVoicesInUse(), 1);
    ASSERT_EQ(box.glitterTrail.emitter->nmbrOfParticles, 2 * GLITTER_BURST);
    ExpectBurst(0, "Ab", 0);
    ExpectBurst(1, "Ab", 1);
}

TEST_F(EditBoxTest, EnterFinishesWithoutChangingTheTextAndAnInactiveBoxTakesNoKeys)
{
    Start(8, 0);
    Type({'A'});
    EXPECT_STREQ(box.GetText(), ""); // not active yet
    box.SetActive(true);
    EXPECT_FALSE(box.IsDone());
    // Enter marks the box done and adds no character.
    Type({'A', VK_RETURN});
    EXPECT_STREQ(box.GetText(), "a");
    EXPECT_TRUE(box.IsDone());
    box.SetActive(true); // activating clears done again
    EXPECT_FALSE(box.IsDone());
    box.SetActive(false);
    // Switching the box off also counts as done, even though no Enter came after the last
    // activation.
    EXPECT_TRUE(box.IsDone());
    Type({'B'});
    EXPECT_STREQ(box.GetText(), "a");
}

TEST_F(EditBoxTest, SetTextCutsToTheCharacterLimitAndNullEmpties)
{
    Start(4, 0);
    box.SetText("Solvie");
    EXPECT_STREQ(box.GetText(), "Solv");
    EXPECT_EQ(box.length, 4);
    box.SetText(NULL);
    EXPECT_STREQ(box.GetText(), "");
    EXPECT_EQ(box.length, 0);
    box.SetActive(true);
    Type({'A'}); // the length was reset with the text
    EXPECT_STREQ(box.GetText(), "a");
}

TEST_F(EditBoxTest, DrawShowsTheTextAndTheCursorBlinksAfterItsHiddenTime)
{
    Start(8, 0);
    // The colour is changed in the open box's own descriptor, which Draw reads each time.
    // Different channel values show up a mixed order in the packed colour.
    box.desc.colour[1] = 0.5f;
    box.desc.colour[2] = 0.0f;
    box.SetText("Ab");
    box.SetActive(true);
    // The record is shared by all fonts' tests through global functions, so it is cleared before
    // each Draw and switched off at the end.
    Font_TestRecordTexts(true);
    // Steps of a quarter second against 0.5 s hidden, 0.5 s shown: the timer runs to 1.25 and starts again.
    std::vector<bool> shown;
    for (int i = 0; i < 9; i++)
    {
        box.Update(0.25f);
        Font_TestClearTexts();
        box.Draw();
        ASSERT_GE(Font_TestGetTextCount(), 1);
        const FontTestText* pText = Font_TestGetText(0);
        EXPECT_STREQ(pText->text, "Ab");
        EXPECT_EQ(pText->x, 346.0f);
        EXPECT_EQ(pText->y, 34.0f);
        EXPECT_EQ(pText->justify, FONT_JUSTIFY_LEFT);
        // Channels times 128 with red lowest: red 1.0 is 0x80, green 0.5 is 0x40, blue is 0 and
        // alpha 1.0 is 0x80.
        EXPECT_EQ(pText->colour, 0x80004080u);
        shown.push_back(Font_TestGetTextCount() == 2);
        if (Font_TestGetTextCount() == 2)
        {
            const FontTestText* pCursor = Font_TestGetText(1);
            EXPECT_STREQ(pCursor->text, "|");
            // The bar is centred on the right end of the text, so its middle, not its left edge,
            // stands there.
            EXPECT_EQ(pCursor->x, 346.0f + pFont->GetTextWidth("Ab"));
            EXPECT_EQ(pCursor->y, 34.0f);
            EXPECT_EQ(pCursor->justify, FONT_JUSTIFY_CENTRE);
            EXPECT_EQ(pCursor->colour, pText->colour);
        }
    }
    // Exactly 0.5 still counts as hidden, so 0.25 and 0.5 hide the cursor and 0.75, 1.0 and 1.25
    // show it. The sixth step then starts at 0, which makes the second hidden stretch three steps
    // long: 0, 0.25 and 0.5.
    EXPECT_EQ(shown, (std::vector<bool>{false, false, true, true, true, false, false, false, true}));
    // Inactive: no cursor; empty: no text either.
    box.SetActive(false);
    box.SetText(NULL);
    Font_TestClearTexts();
    box.Draw();
    EXPECT_EQ(Font_TestGetTextCount(), 0);
    Font_TestRecordTexts(false);
}

TEST(Colour_PackRGBA128, EachChannelTimes128TruncatedRedLowest)
{
    // Values above 1.0 are not clamped: 1.5 gives 192 and 1.99 gives 254. Fractions are cut, not
    // rounded, so 0.999 * 128 = 127.87 becomes 127. The inputs stay below 2.0, whose 256 would no
    // longer fit in a byte.
    const struct
    {
        float rgba[4];
        uint8_t bytes[4];
    } cases[] = {
        {{1.0f, 0.5f, 0.0f, 1.0f}, {128, 64, 0, 128}},
        {{0.999f, 0.25f, 1.5f, 0.0f}, {127, 32, 192, 0}},
        {{1.99f, 0.01f, 0.0f, 0.5f}, {254, 1, 0, 64}},
    };
    for (const auto& c : cases)
    {
        const uint32 packed = Colour_PackRGBA128(c.rgba);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ((packed >> (8 * i)) & 0xffu, c.bytes[i]) << c.rgba[0] << " channel " << i;
    }
}
