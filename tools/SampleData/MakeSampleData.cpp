// Writes the sample data folder: MakeSampleData <folder>.
#include "SampleData.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: MakeSampleData <data folder>\n");
        return 2;
    }
    return SampleData_WriteAll(argv[1]) ? 0 : 1;
}
