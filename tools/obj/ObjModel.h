// Models to and from Wavefront OBJ files, one OBJ file per animation frame:
// the import behind `vresk-obj import` and the export behind `vresk-obj export`.
// The command-line tool and its tests call these; nothing in the game does.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "world/Objekt.h"

struct TObjImportNotes {
  // Face corners that named no texture coordinate; they all share one extra
  // coordinate (0, 0) appended after the file's own.
  int64_t CornersWithoutTexCoord = 0;
  // Polygons of more than three corners, cut into triangles.
  int64_t PolygonsTriangulated = 0;
  // Line and point elements, which a model cannot hold.
  int64_t LinesAndPointsIgnored = 0;
};

// Builds a model whose frames are the OBJ files in the given order. Positions
// and texture coordinates keep the exact value written in the file; texture
// coordinates and faces come from the first file, and every later file must
// have the same vertex count and the same polygons over the same vertices.
// Polygons are cut into triangles once, on the first frame's positions, and
// every frame shares the result. Throws TDataError naming the file and, where
// it can, the line or face and what differs.
TObjekt ImportObjFrames(const std::vector<std::string>& paths, TObjImportNotes* notes = nullptr);

// One frame as OBJ text: "v" lines in vertex order, "vt" lines in texture
// coordinate order, then "f v/vt v/vt v/vt" with 1-based indices, numbers in
// %.17g so that importing the text gives back the same doubles. Throws
// TDataError for a frame out of range or a coordinate OBJ cannot carry.
std::string ObjFrameText(const TObjekt& model, int32_t frame);

// The most frame files one export writes; a model with more frames is
// exported one frame at a time with --frame.
constexpr int32_t MaxExportedFrames = 1000;

// Names for exporting every frame of a model: FILE.obj becomes FILE_000.obj,
// FILE_001.obj ... (more digits when there are more than 1000 frames).
std::vector<std::string> NumberedObjNames(const std::string& path, int32_t frameCount);

// The command line: `import FRAME0.obj [FRAME1.obj ...] -o MODEL` and
// `export MODEL [--frame N] -o FILE.obj`. Returns the exit status: 0 done,
// 1 bad data (the error goes to err), 2 usage.
int RunObjTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
