// Animation scripts from arbitrary bytes, served as a ".was" image when the first byte is odd and as ".bad" text
// otherwise (the rest of the input): bind, then play every anim with its events and blends.
#include "FuzzSupport.h"
#include "Str.h"
#include "VNAnimScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    static bool bStarted = false;
    if (size < 1)
        return 0;
    Fuzz_ServeFile((pData[0] & 1) ? "fuzz.was" : "fuzz.bad", pData + 1, size - 1);
    if (!bStarted)
    {
        VNAnimScript_InitModule();
        bStarted = true;
    }
    VNAnimScript script;
    script.Init("fuzz");
    if (script.pScript)
    {
        VNAnimScriptHeader* pHeader = script.pScript->pData;
        for (int32 a = 0; a < pHeader->nmbrOfAnims && a < 16; a++)
        {
            VNAnim* pAnim = script.GetAnim(pHeader->GetAnims()[a].pName);
            if (!pAnim)
                continue;
            script.SetAnim(pAnim);
            for (int32 i = 0; i < 64; i++)
            {
                script.Advance();
                for (int32 n = 0; script.GetEvent(n) && n < 64; n++)
                    ;
            }
            script.TweenAnim(&pHeader->GetAnims()[0], 2);
            script.Advance();
        }
        script.Destroy();
    }
    Str_ResetCursor();
    return 0;
}
