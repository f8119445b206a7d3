// The quit's save: Replay::Deinit and GameData::Deinit on a folder that already holds "Game.dat" and all 100
// replay files, nothing changed since they were written.
#include "GameData.h"
#include "GameDataWriter.h"
#include "Replay.h"
#include "SampleData.h"
#include "ScratchFolder.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

static void BM_QuitSaveUnchanged(benchmark::State& state)
{
    ScratchFolder folder;
    for (const SampleDataStep& step : SampleData_Steps())
        if (std::string(step.name) == "gamedata.ini")
            step.write(folder.Dir());
    std::vector<GameDataWriterProfile> profiles(MAX_PLAYERS);
    for (int32 i = 0; i < MAX_PLAYERS; i++)
    {
        profiles[i].name = "Skater " + std::to_string(i);
        profiles[i].replaySection = i;
    }
    folder.Write(GAMEDATA_SAVE_FILE, GameDataWriter_GameDat(0, profiles));
    folder.Start();
    // A first quit writes every replay file.
    GameData::Init("gamedata.ini");
    Replay::Init();
    Replay::Deinit();
    GameData::Deinit();
    for (auto _ : state)
    {
        state.PauseTiming();
        GameData::Init("gamedata.ini");
        Replay::Init();
        state.ResumeTiming();
        Replay::Deinit();
        GameData::Deinit();
    }
}
BENCHMARK(BM_QuitSaveUnchanged)->Unit(benchmark::kMillisecond);
