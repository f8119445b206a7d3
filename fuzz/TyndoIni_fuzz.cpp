// The INI reader on arbitrary text: open through the file system, find sections and keys named in the text
// itself, walk every section and read every value in every type.
#include "FuzzSupport.h"
#include "Str.h"
#include "TyndoIni.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    Fuzz_ServeFile("fuzz.ini", pData, size);
    TyndoIni ini;
    if (!ini.Open("fuzz.ini"))
        return 0;
    std::vector<std::string> sections, keys;
    for (int32 i = 0; i < ini.GetNmbrOfLines(); i++)
    {
        TyndoIniLine* pLine = ini.GetLine(i);
        if (pLine->GetSection() && sections.size() < 16)
            sections.push_back(pLine->GetSection());
        if (pLine->GetKey() && keys.size() < 16)
            keys.push_back(pLine->GetKey());
    }
    for (const std::string& section : sections)
    {
        for (TyndoIniLine* pLine = ini.FindSection(section.c_str()); pLine; pLine = pLine->GetNext())
        {
            for (int32 v = -1; v <= pLine->GetNmbrOfValues() && v < 8; v++)
            {
                const char* pString;
                int32 i;
                float f;
                pLine->ReadString(v, &pString);
                pLine->ReadInt(v, &i);
                pLine->ReadFloat(v, &f);
                pLine->ReadBool(v, &i);
            }
        }
        for (const std::string& key : keys)
            ini.Find(section.c_str(), key.c_str());
    }
    for (const std::string& key : keys)
        ini.Find(NULL, key.c_str());
    ini.Find(NULL, NULL);
    ini.Close();
    Str_ResetCursor();
    return 0;
}
