// Fixture of the animation and animation-script tests: a scratch data folder with both modules started over it,
// a model's matrix array (identity at the start), and every animation made and script bound through the fixture
// released at the end.
#pragma once

#include "AnimWriter.h"
#include "Animation.h"
#include "DataScratch.h"
#include "VNAnimScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// One root node whose x is the frame, keyed on every frame.
inline AnimWriter AnimationScratch_FrameRamp(int32 frames)
{
    AnimWriter writer;
    writer.nmbrOfFrames = frames;
    writer.nodes.push_back({{0, 0, 0}, -1, {}});
    for (int32 f = 0; f < frames; f++)
    {
        AnimWriterKey key = AnimWriter_Key(f);
        key.position[0] = (float)f;
        writer.nodes[0].keys.push_back(key);
    }
    return writer;
}

class AnimationScratchTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.Ok());
        for (Matrix& m : matrices)
            m.SetIdentity();
    }
    void TearDown() override
    {
        for (VNAnimScript* pScript : bound)
        {
            pScript->Destroy();
            delete pScript;
        }
        for (Animation* pAnimation : created)
            pAnimation->Destroy();
        if (VNAnimScript_IsInitialised())
            VNAnimScript_DeinitModule();
        if (Animation_IsInitialised())
            Animation_Deinit();
    }

    void Write(const std::string& name, const AnimWriter& writer) { scratch.Write(name, writer.Build()); }
    // The file system over the folder as it is now, and the modules that are not running.
    void Start()
    {
        scratch.Start();
        if (!Animation_IsInitialised())
            Animation_Init();
        if (!VNAnimScript_IsInitialised())
            VNAnimScript_InitModule();
    }
    Animation* Create(const char* pName)
    {
        Animation* pAnimation = Animation::Create(pName, matrices);
        if (pAnimation)
            created.push_back(pAnimation);
        return pAnimation;
    }
    void Destroy(Animation* pAnimation)
    {
        for (size_t i = 0; i < created.size(); i++)
        {
            if (created[i] == pAnimation)
                created.erase(created.begin() + (long)i);
        }
        pAnimation->Destroy();
    }
    VNAnimScript* Bind(const char* pName)
    {
        VNAnimScript* pScript = new VNAnimScript;
        pScript->Init(pName);
        bound.push_back(pScript);
        return pScript;
    }

    DataScratch scratch;
    Matrix matrices[8];
    std::vector<Animation*> created;
    std::vector<VNAnimScript*> bound;
};
