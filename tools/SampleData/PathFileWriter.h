// Writer of the level path files (".lv2"): skating paths ([SOLVIEPATH] waypoints, [FLOWER] trick points with
// the end marker), the segment files of joined routines, the camera points ([CAMERA]) and the demo camera path
// ([CAMERAPATH]). Values are given and written in file units, hundredths of a world unit. The sample data's step
// writes every path and camera file the five sample levels and the demo show open.
#pragma once

#include <string>
#include <vector>

struct PathFileWriterPoint
{
    float x, y, z; // file units
};

struct PathFileWriterTrick
{
    PathFileWriterPoint position;
    int trickId; // slot + 3; below 3 the end marker
};

struct PathFileWriterPath
{
    std::vector<PathFileWriterPoint> waypoints;  // [SOLVIEPATH]
    std::vector<PathFileWriterTrick> tricks;     // [FLOWER]
    std::vector<PathFileWriterPoint> cameraPath; // [CAMERAPATH], written when not empty
};

struct PathFileWriterCamera
{
    PathFileWriterPoint position;
    int cameraType;
};

std::string PathFileWriter_Path(const PathFileWriterPath& path);
std::string PathFileWriter_Cameras(const std::vector<PathFileWriterCamera>& cameras);

#define PATHFILE_SAMPLE_ROUTINES 3        // routines of each sample location
#define PATHFILE_SAMPLE_SEGMENTS 4        // segments of a joined routine
#define PATHFILE_SAMPLE_SEGMENT_CHOICES 3 // tricks to choose from per segment and location
#define PATHFILE_SAMPLE_END_TRICKID 2

// The sample data's files, by the names the game opens them.
struct PathFileWriterSample
{
    std::string name;
    PathFileWriterPath path;
};
// Routine 0 to 2 of location 0 to 4: "Scene_%02d_Level_%02d.lv2". A spiral of laps round the rink with a trick
// point for each of the location's eight tricks and the end marker.
PathFileWriterSample PathFileWriter_SampleRoutine(int location, int routine);
// Segment 0 to 3 for trick choice 0 to 2 of location 0 to 4: "Scene_%02d_Level_%02d_Seg_%02d.lv2". Every
// choice of a segment runs between the same two points, so any four choices join; one trick point each, the end
// marker in the last segment.
PathFileWriterSample PathFileWriter_SampleSegment(int location, int choice, int segment);
// "Intromovie.lv2": the demo show's path with trick points of slots 0 to 3, and its camera path.
PathFileWriterSample PathFileWriter_SampleDemo();
// "<first nine characters of the level's filenameLevel>Cameras.lv2" of location 0 to 4, and its points.
std::string PathFileWriter_SampleCameraFileName(int location);
std::vector<PathFileWriterCamera> PathFileWriter_SampleCameras(int location);
