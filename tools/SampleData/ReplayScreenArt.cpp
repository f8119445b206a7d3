/*
 * Holds the tables behind three screens and writes the sounds of two of them. The picture, shared
 * picture, button and bank functions each build a static list on their first call and hand out a
 * reference to it afterwards. Nothing here writes the pictures or the buttons; the lists are there
 * for other writers to read. The registered step turns each bank into an INI file with one section
 * a clip, and writes a generated tone as the WAV file of each clip.
 */
#include "ReplayScreenArt.h"

#include "ImageWriter.h"
#include "IniWriter.h"
#include "SampleData.h"
#include "SoundWriter.h"

#include <cstdio>

// The pictures write no depth: the list and its names stand further back (z 1) and are drawn after them.
static const uint32_t EDIT_BOX = ImageWriter_Rgba(30, 30, 80, 200);
static const uint32_t SELECTION_BOX = ImageWriter_Rgba(120, 140, 220, 160);
static const uint32_t MASK = ImageWriter_Rgba(20, 20, 60, 160);
static const uint32_t PORTRAIT = ImageWriter_Rgba(220, 150, 190);
static const uint32_t CREDITS_PAGE = ImageWriter_Rgba(40, 40, 90, 220);
static const uint32_t CREDITS_BORDER = ImageWriter_Rgba(200, 170, 60);

const std::vector<ObjectTypeWriterPicture>& ReplayScreenArt_Pictures()
{
    // Not const, because the credit pages are appended after the fixed rows; the emptiness test
    // keeps a second call from appending them again.
    static std::vector<ObjectTypeWriterPicture> pictures;
    if (!pictures.empty())
        return pictures;
    pictures = {
        // The edit box's art at (290, 17) and (546, 17).
        {"nameentry_editbox_00", 256, 64, EDIT_BOX, "manualdraw nozwrite"},
        {"nameentry_editbox_01", 64, 64, EDIT_BOX, "manualdraw nozwrite"},
        // The frame around the list at (260, 95), (516, 95), (260, 351) and (516, 351), and the list's mask.
        {"nameentry_selectionbox_00", 256, 256, SELECTION_BOX, "manualdraw nozwrite"},
        {"nameentry_selectionbox_01", 64, 256, SELECTION_BOX, "manualdraw nozwrite"},
        {"nameentry_selectionbox_02", 256, 64, SELECTION_BOX, "manualdraw nozwrite"},
        {"nameentry_selectionbox_03", 64, 64, SELECTION_BOX, "manualdraw nozwrite"},
        {"nameentry_selectionbox_mask", 256, 240, MASK, "manualdraw nozwrite"},
        // The portrait at (50, 0) and (50, 256).
        {"solvie_loadreplay_00", 256, 256, PORTRAIT, "manualdraw nozwrite"},
        {"solvie_loadreplay_01", 256, 224, PORTRAIT, "manualdraw nozwrite"},
        // The credits' borders at (96, 352) and (352, 352).
        {"creditsborder_00", 256, 128, CREDITS_BORDER, "manualdraw nozwrite"},
        {"creditsborder_01", 256, 128, CREDITS_BORDER, "manualdraw nozwrite"},
    };
    // The credit pages, 256 pixels apart as they scroll: a pair, fourteen in the middle, a pair.
    static std::vector<std::string> pageNames;
    // The picture rows hold bare pointers to their names, so the strings need static storage that
    // outlives this call.
    for (int page = 0; page < 18; page++)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "credits_%.2d", page);
        pageNames.push_back(name);
    }
    // A second loop on purpose: while pageNames still grows, a reallocation can move its strings
    // and leave pointers taken earlier dangling. Pointers are taken only once all 18 names are in
    // place.
    for (const std::string& name : pageNames)
        pictures.push_back({name.c_str(), 256, 96, CREDITS_PAGE, "manualdraw nozwrite"});
    return pictures;
}

// Makes a picture type called name that shows the picture of another file. The size stays 0, as
// this type has no picture of its own to draw. The filename is set after the conversion, so that
// it replaces whatever the conversion chose.
static ObjectTypeWriterType ReplayScreenArt_Shared(const std::string& name, const std::string& file)
{
    ObjectTypeWriterPicture picture = {name.c_str(), 0, 0, 0, "manualdraw nozwrite"};
    ObjectTypeWriterType type = ObjectTypeWriter_PictureType(picture);
    type.filename = file;
    return type;
}

const std::vector<ObjectTypeWriterType>& ReplayScreenArt_SharedPictureTypes()
{
    static std::vector<ObjectTypeWriterType> types;
    if (!types.empty())
        return types;
    // The load screen's frame and mask look like the name entry's; the credits stand on the shell's backdrop.
    for (const char* part : {"00", "01", "02", "03", "mask"})
        types.push_back(ReplayScreenArt_Shared(std::string("loadreplay_selectionbox_") + part,
                                               std::string("nameentry_selectionbox_") + part));
    // Six tiles, "creditsbackdrop_00" showing "backdrop_01_00" and so on to 05. The files must
    // exist under exactly these names, since no picture is made for them here.
    for (int tile = 0; tile < 6; tile++)
    {
        char name[32], file[32];
        std::snprintf(name, sizeof(name), "creditsbackdrop_%.2d", tile);
        std::snprintf(file, sizeof(file), "backdrop_01_%.2d", tile);
        types.push_back(ReplayScreenArt_Shared(name, file));
    }
    return types;
}

const std::vector<ReplayScreenArtButton>& ReplayScreenArt_Buttons()
{
    static const std::vector<ReplayScreenArtButton> buttons = {
        {"back", 64, 64},      {"loadreplay_sm", 96, 64}, {"help", 64, 64},
        {"scroll_up", 48, 48}, {"scroll_down", 48, 48},   {"delete", 64, 48},
    };
    return buttons;
}

const std::vector<ReplayScreenArtBank>& ReplayScreenArt_Banks()
{
    static const std::vector<ReplayScreenArtBank> banks = {
        {"lr_sounds", {"S_PB_Load_00", "S_CM_Return_00", "S_PB_Hint_00", "S_CM_Help_00"}},
        {"sr_sounds",
         {"S_PB_Intro_01", "S_PB_Intro_02", "S_CM_Return_00", "S_PB_Hint_03", "S_CM_Help_00", "S_PB_Hint_01",
          "S_SI_X_00", "S_CM_No_00", "S_CM_Yes_00"}},
    };
    return banks;
}

// Seconds of a clip: the prompts last past their last timed flash.
static int ReplayScreenArt_ClipSeconds(const std::string& clip)
{
    // The clip name is compared without its "EN_" prefix, as the bank table spells it. A clip not
    // named here, the hints included, gets one second.
    if (clip == "S_PB_Intro_01")
        return 12;
    if (clip == "S_PB_Intro_02" || clip == "S_PB_Load_00")
        return 10;
    return 1;
}

static void ReplayScreenArt_WriteBanks(const std::string& dataDir)
{
    const int rate = 11025;
    // "S_CM_Return_00" and "S_CM_Help_00" are in both banks and are written twice to the same
    // path. That does no harm, because a clip's tone depends on its name alone and both passes
    // give the same bytes.
    for (const ReplayScreenArtBank& bank : ReplayScreenArt_Banks())
    {
        IniWriter ini;
        ini.Comment("Sample data: a screen's voice lines; each section names a sample file.");
        for (const char* clip : bank.clips)
        {
            const std::string name = std::string("EN_") + clip;
            ini.Section(name);
            // The length is a number of samples: 12 seconds at 11025 a second make 132300.
            const SoundTone tone = {392.0, rate * ReplayScreenArt_ClipSeconds(clip), rate, 1, 0.2, 500};
            const std::vector<uint8_t> file = SoundWriter_Wav(SoundWriter_Tone(tone), 1, rate);
            SampleData_WriteFile(dataDir, "sounds/" + name + ".wav", file.data(), file.size());
        }
        SampleData_WriteText(dataDir, std::string("sounds/EN_") + bank.bank + ".ini", ini.Text());
    }
}
SAMPLE_DATA_STEP("replay screen sounds", ReplayScreenArt_WriteBanks);
