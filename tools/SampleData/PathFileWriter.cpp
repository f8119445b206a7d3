#include "PathFileWriter.h"

#include "GameDataWriter.h"
#include "IniWriter.h"
#include "SampleData.h"

#include <cmath>
#include <cstdio>

static std::string PathFileWriter_Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", (double)value);
    return text;
}

static std::vector<std::string> PathFileWriter_Values(const PathFileWriterPoint& point)
{
    return {PathFileWriter_Number(point.x), PathFileWriter_Number(point.y), PathFileWriter_Number(point.z)};
}

std::string PathFileWriter_Path(const PathFileWriterPath& path)
{
    IniWriter ini;
    ini.Section("SOLVIEPATH");
    for (const PathFileWriterPoint& point : path.waypoints)
        ini.Key("waypoint", PathFileWriter_Values(point));
    ini.Blank();
    ini.Section("FLOWER");
    for (const PathFileWriterTrick& trick : path.tricks)
        ini.Key("pos", PathFileWriter_Values(trick.position)).Key("TrickID", trick.trickId);
    if (!path.cameraPath.empty())
    {
        ini.Blank();
        ini.Section("CAMERAPATH");
        for (const PathFileWriterPoint& point : path.cameraPath)
            ini.Key("waypoint", PathFileWriter_Values(point));
    }
    return ini.Text();
}

std::string PathFileWriter_Cameras(const std::vector<PathFileWriterCamera>& cameras)
{
    IniWriter ini;
    ini.Section("CAMERA");
    for (const PathFileWriterCamera& camera : cameras)
        ini.Key("pos", PathFileWriter_Values(camera.position)).Key("CameraType", camera.cameraType);
    return ini.Text();
}

// ---------------------------------------------------------------------------------------------------------------
// The sample levels: an oval ice of half-widths 15 (x) and 30 (z) world units round the origin.

namespace
{
const double PI = 3.14159265358979323846;

// Laps round the rink from its near end (0, -radiusZ), drawn in as they go so that no lap meets another.
struct Spiral
{
    double radiusX, radiusZ;
    double direction;  // 1 anticlockwise seen from above, -1 clockwise
    double totalAngle; // radians from start to end
    double shrink;     // share of the size lost by the end
    double bump = 0.0; // share of the size added half way along a stretch, for variants of a segment
    double bumpFrom = 0.0, bumpTo = 0.0;

    // The point at the angle, in file units, rounded to whole hundredths as a layout program would write them.
    PathFileWriterPoint At(double angle, double height = 0.0) const
    {
        double scale = 1.0 - shrink * angle / totalAngle;
        if (bumpTo > bumpFrom && angle > bumpFrom && angle < bumpTo)
            scale *= 1.0 + bump * std::sin(PI * (angle - bumpFrom) / (bumpTo - bumpFrom));
        const double x = direction * radiusX * scale * std::sin(angle);
        const double z = -radiusZ * scale * std::cos(angle);
        return {(float)std::lround(x * 100.0), (float)std::lround(height * 100.0), (float)std::lround(z * 100.0)};
    }
};

std::string SceneName(int location, int routine)
{
    char name[64];
    std::snprintf(name, sizeof(name), "Scene_%02d_Level_%02d", location + 1, routine + 1);
    return name;
}
} // namespace

PathFileWriterSample PathFileWriter_SampleRoutine(int location, int routine)
{
    // Slot orders: each routine performs all eight of the location's tricks once.
    static const int SLOTS[PATHFILE_SAMPLE_ROUTINES][8] = {
        {0, 1, 2, 3, 4, 5, 6, 7}, {1, 0, 3, 2, 5, 4, 7, 6}, {0, 2, 1, 3, 5, 4, 6, 7}};
    const int steps = 100;
    Spiral spiral;
    spiral.radiusX = 10.0 + (routine == 2 ? 1.0 : 0.0);
    spiral.radiusZ = 20.0 + (routine == 2 ? 1.0 : 0.0);
    spiral.direction = routine == 1 ? -1.0 : 1.0;
    spiral.totalAngle = 5.0 * PI; // two and a half laps
    spiral.shrink = 0.3;
    PathFileWriterSample sample;
    sample.name = SceneName(location, routine) + ".lv2";
    for (int i = 0; i <= steps; i++)
        sample.path.waypoints.push_back(spiral.At(spiral.totalAngle * i / steps));
    // A trick every tenth of the way, from the first tenth on; the end marker after the last.
    for (int k = 0; k < 8; k++)
        sample.path.tricks.push_back({sample.path.waypoints[10 * (k + 1)], SLOTS[routine][k] + 3});
    sample.path.tricks.push_back({sample.path.waypoints[90], PATHFILE_SAMPLE_END_TRICKID});
    return sample;
}

PathFileWriterSample PathFileWriter_SampleSegment(int location, int choice, int segment)
{
    const int steps = 20;
    Spiral spiral;
    spiral.radiusX = 10.0;
    spiral.radiusZ = 20.0;
    spiral.direction = 1.0;
    spiral.totalAngle = 4.0 * PI; // two laps, half a lap a segment
    spiral.shrink = 0.25;
    const double from = PI * segment, to = PI * (segment + 1);
    spiral.bump = 0.05 * (double)((3 * location + choice) % 5 - 2);
    spiral.bumpFrom = from;
    spiral.bumpTo = to;
    PathFileWriterSample sample;
    sample.name = SceneName(location, choice) + "_Seg_0" + std::to_string(segment + 1) + ".lv2";
    // The ends carry no bump, so every choice starts where every choice of the segment before ended.
    for (int j = 0; j <= steps; j++)
        sample.path.waypoints.push_back(spiral.At(j == steps ? to : from + (to - from) * j / steps));
    const int slot = 2 * segment + choice < 7 ? 2 * segment + choice : 7;
    sample.path.tricks.push_back({sample.path.waypoints[steps / 2], slot + 3});
    if (segment == PATHFILE_SAMPLE_SEGMENTS - 1)
        sample.path.tricks.push_back({sample.path.waypoints[17], PATHFILE_SAMPLE_END_TRICKID});
    return sample;
}

PathFileWriterSample PathFileWriter_SampleDemo()
{
    const int steps = 60;
    Spiral spiral;
    spiral.radiusX = 10.0;
    spiral.radiusZ = 20.0;
    spiral.direction = 1.0;
    spiral.totalAngle = 3.0 * PI; // a lap and a half
    spiral.shrink = 0.2;
    Spiral camera = spiral;
    camera.radiusX *= 1.4;
    camera.radiusZ *= 1.4;
    PathFileWriterSample sample;
    sample.name = "Intromovie.lv2";
    for (int i = 0; i <= steps; i++)
        sample.path.waypoints.push_back(spiral.At(spiral.totalAngle * i / steps));
    for (int slot = 0; slot < 4; slot++)
        sample.path.tricks.push_back({sample.path.waypoints[10 * (slot + 1)], slot + 3});
    sample.path.tricks.push_back({sample.path.waypoints[50], PATHFILE_SAMPLE_END_TRICKID});
    // The camera rides outside the skater's path, three units up, a point for every two of hers.
    for (int i = 0; i <= steps; i += 2)
        sample.path.cameraPath.push_back(camera.At(camera.totalAngle * i / steps, 3.0));
    return sample;
}

std::string PathFileWriter_SampleCameraFileName(int location)
{
    return GameDataWriter_SampleLevel(location).filenameLevel.substr(0, 9) + "Cameras.lv2";
}

std::vector<PathFileWriterCamera> PathFileWriter_SampleCameras(int location)
{
    // Six points over the boards, five units up, turned a little from location to location.
    std::vector<PathFileWriterCamera> cameras;
    for (int k = 0; k < 6; k++)
    {
        const double angle = PI * k / 3.0 + 0.2 * location;
        cameras.push_back(
            {{(float)std::lround(1800.0 * std::sin(angle)), 500.0f, (float)std::lround(3400.0 * std::cos(angle))},
             k % 3});
    }
    return cameras;
}

static void PathFileWriter_WriteSample(const std::string& dataDir)
{
    std::vector<PathFileWriterSample> samples;
    for (int location = 0; location < GAMEDATA_SAMPLE_LEVELS; location++)
    {
        for (int routine = 0; routine < PATHFILE_SAMPLE_ROUTINES; routine++)
            samples.push_back(PathFileWriter_SampleRoutine(location, routine));
        for (int choice = 0; choice < PATHFILE_SAMPLE_SEGMENT_CHOICES; choice++)
            for (int segment = 0; segment < PATHFILE_SAMPLE_SEGMENTS; segment++)
                samples.push_back(PathFileWriter_SampleSegment(location, choice, segment));
        SampleData_WriteText(dataDir, PathFileWriter_SampleCameraFileName(location),
                             PathFileWriter_Cameras(PathFileWriter_SampleCameras(location)));
    }
    samples.push_back(PathFileWriter_SampleDemo());
    for (const PathFileWriterSample& sample : samples)
        SampleData_WriteText(dataDir, sample.name, PathFileWriter_Path(sample.path));
}
SAMPLE_DATA_STEP("level paths", PathFileWriter_WriteSample);
