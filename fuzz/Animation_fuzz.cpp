// ".anm" files from arbitrary bytes: load, sample frames, build every node's matrix, and play each definition.
#include "Animation.h"
#include "FuzzSupport.h"
#include "Str.h"

#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    static bool bStarted = false;
    Fuzz_ServeFile("fuzz.anm", pData, size);
    if (!bStarted)
    {
        Animation_Init();
        bStarted = true;
    }
    Matrix matrices[64];
    for (Matrix& m : matrices)
        m.SetIdentity();
    Animation* pAnimation = Animation::Create("fuzz", matrices);
    if (!pAnimation)
        return 0;
    // The model allows at most 126 nodes; more are never posed into its matrices.
    if (pAnimation->GetNmbrOfNodes() < 64)
    {
        float last = (float)pAnimation->GetNmbrOfFrames() - 1.0f;
        for (float frame : {0.0f, last * 0.5f, last, 0.25f})
        {
            pAnimation->Tween(frame, 0.5f);
            pAnimation->GetNodeMatrix(pAnimation->GetNmbrOfNodes() - 1);
            pAnimation->ComputeMatrices();
        }
        AnimData* pAnimData = pAnimation->pTemplate->pAnimData;
        for (int32 d = 0; d < pAnimData->nmbrOfAnimDefs && d < 8; d++)
        {
            pAnimation->Play(pAnimation->GetAnimDef(pAnimData->pAnimDefs[d].pName), 0.05f, ANIMBLEND_ADVANCE_NEXT);
            for (int32 i = 0; i < 8; i++)
                pAnimation->Update();
        }
        pAnimation->ComputeMatrices();
    }
    pAnimation->Destroy();
    Str_ResetCursor();
    return 0;
}
