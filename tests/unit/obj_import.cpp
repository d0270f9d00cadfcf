// OBJ import and export of models: exact round trips, frame layout checks,
// polygons cut into triangles, corners without texture coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "obj/ObjModel.h"
#include "support/TempDir.h"
#include "world/DataError.h"
#include "world/FileRead.h"
#include "world/Writers.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// Binary mode keeps line ends and control bytes as given. The stream is a temporary that closes at
// the end of the statement, so the file is complete when the caller goes on to read it.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ErrorOf(const std::vector<std::string>& paths) {
  try {
    ImportObjFrames(paths);
  } catch (const TDataError& e) {
    return e.what();
  }
  return "(no error)";
}

// Runs the tool inside the test process, with its streams caught in strings. The standard output
// is dropped; the error text is handed over if asked for.
int RunTool(const std::vector<std::string>& args, std::string* errText = nullptr) {
  std::ostringstream out, err;
  const int rc = RunObjTool(args, out, err);
  if (errText) *errText = err.str();
  return rc;
}

// Twice the signed area of a triangle in the XY plane.
double Area2(const TGLVectord3& a, const TGLVectord3& b, const TGLVectord3& c) {
  // Positive for counterclockwise corners: (0,0), (1,0), (1,1) give 1 * 1 - 0 * 1 = 1, and
  // swapping two of them gives -1.
  return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
}

// Two frames, doubles a short decimal cannot hold, texture coordinates in an
// order of their own and shared between faces.
TObjekt TwoFrameModel() {
  TObjekt m;
  m.Frames = {
      {{0.1, 0.30000000000000004, -0.0}, {1.2345678901234567, 1e-300, 2}, {-7.0000000000000009, 3, 1.0 / 3}},
      {{123456.78900000001, -1, 0}, {0.70710678118654757, 2, 5e-324}, {1, 1, 1}},
  };
  // Sevenths and thirds have no finite decimal, so they come back only if enough digits are
  // written.
  m.TexCoords = {{0.9, 0.1}, {1.0 / 7, 2.0 / 3}, {0, 1}, {0.5, 0.25}};
  // Vertex and texture coordinate alternate: {0, 2, 1, 0, 2, 3} joins vertices 0, 1, 2 with
  // coordinates 2, 0, 3. The two orders differ, so an export that mixed them up would be caught.
  m.Faces = {{0, 2, 1, 0, 2, 3}, {2, 1, 1, 1, 0, 2}};
  return m;
}

} // namespace

TEST(ObjRoundTrip, TwoFramesExportAndImportBackToTheSameBytes) {
  TTempDir dir;
  const TObjekt model = TwoFrameModel();
  WriteModelFile(dir.File("walker"), model);

  // Exporting the whole model puts a three-digit frame number before the extension: walker.obj
  // becomes walker_000.obj and walker_001.obj.
  ASSERT_EQ(RunTool({"export", dir.File("walker"), "-o", dir.File("walker.obj")}), 0);
  // The order of the arguments is the order of the frames.
  ASSERT_EQ(RunTool({"import", dir.File("walker_000.obj"), dir.File("walker_001.obj"), "-o", dir.File("again")}), 0);
  EXPECT_EQ(ReadWholeFile(dir.File("again")), SerializeModel(model));

  // -0.0 and the smallest subnormal survive bit for bit.
  const TObjekt back = ImportObjFrames({dir.File("walker_000.obj"), dir.File("walker_001.obj")});
  // signbit is needed because -0.0 == 0 holds.
  EXPECT_TRUE(std::signbit(back.Frames[0][0].Z));
  EXPECT_EQ(back.Frames[1][1].Z, 5e-324);
}

TEST(ObjRoundTrip, ExportOfOneFrameWritesExactlyThatFrame) {
  TTempDir dir;
  WriteModelFile(dir.File("walker"), TwoFrameModel());
  // With --frame the name after -o is used as it stands, without a number added.
  ASSERT_EQ(RunTool({"export", dir.File("walker"), "--frame", "1", "-o", dir.File("pose.obj")}), 0);
  const TObjekt one = ImportObjFrames({dir.File("pose.obj")});
  ASSERT_EQ(one.FrameCount(), 1);
  // This X belongs to frame 1; frame 0 has 0.1 there, so the value tells which frame was written.
  EXPECT_EQ(one.Frames[0][0].X, 123456.78900000001);

  std::string err;
  // Frames count from 0, so 2 is the first number past the end of a model with two.
  EXPECT_EQ(RunTool({"export", dir.File("walker"), "--frame", "2", "-o", dir.File("none.obj")}, &err), 1);
  EXPECT_NE(err.find("frame 2"), std::string::npos) << err;
}

TEST(ObjImport, FramesMustShareTheFirstFramesLayout) {
  TTempDir dir;
  const std::string quad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
  WriteText(dir.File("a.obj"), quad + "f 1 2 3 4\n");
  WriteText(dir.File("b.obj"), quad + "f 1 2 3 4\n");
  WriteText(dir.File("extra_vertex.obj"), quad + "v 2 2 0\nf 1 2 3 4\n");
  WriteText(dir.File("other_corner.obj"), quad + "\nf 1 2 4 3\n");
  WriteText(dir.File("triangle.obj"), quad + "f 1 2 3\n");

  struct TCase {
    std::vector<std::string> Files;
    // Fragments that must all occur in the message; the wording between them is left free.
    std::vector<std::string> Expected;
  } cases[] = {
      {{"a.obj", "b.obj", "extra_vertex.obj"}, {"frame 2", "extra_vertex.obj", "5 vertices", "has 4"}},
      {{"a.obj", "other_corner.obj"}, {"frame 1", "other_corner.obj", "face 1 (line 6) corner 3", "vertex 4"}},
      {{"a.obj", "triangle.obj"}, {"frame 1", "triangle.obj", "3 corners", "frame 0 has 4"}},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> paths;
    for (const std::string& f : c.Files) paths.push_back(dir.File(f));
    const std::string error = ErrorOf(paths);
    for (const std::string& part : c.Expected) EXPECT_NE(error.find(part), std::string::npos) << error;
  }
}

TEST(ObjImport, BadIndicesAndNumbersNameTheLine) {
  TTempDir dir;
  struct TCase {
    // Two of the large indices are chosen for what narrowing would make of them: 4294967297 is
    // 2^32 + 1 and would become the valid vertex 1, and 2147483648 is 2^31 and would turn negative
    // in 32 bits.
    const char* Text;
    // Starts at the colon after the file name, so it pins the line number too; the path is put in
    // front when it is compared.
    const char* Expected;
  } cases[] = {
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", ":4: face 1 corner 3 names vertex 4 of 3"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/2 3/1\n", ":5: face 1 corner 2 names texture coordinate 2 of 1"},
      {"v 0 0 0\nv 1 zero 0\n", ":2: 'zero' is not a number"},
      {"v 0 0 0\nv 1 nan 0\n", ":2: coordinate 'nan' is not finite"},
      {"v 0 0\n", ":1: a vertex needs three coordinates"},
      // Indices beyond 32 bits are not wrapped, nor read as negative.
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4294967297\n", ":4: face 1 corner 3 names vertex 4294967297 of 3"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 2147483648\n", ":4: face 1 corner 3 names vertex 2147483648 of 3"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 12345678901234567890\n",
       ":4: face 1 corner 3: index '12345678901234567890' is too large"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1 2/99999999999 3\n", ":4: face 1 corner 2: index '99999999999' is too large"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 -4\n", ":4: face 1 corner 3 names vertex -4, but 3 vertices come before it"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 0\n", ":4: face 1 corner 3: index 0 names nothing (indices start at 1)"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3x\n", ":4: face 1 corner 3: '3x' is not a corner (v, v/t, v//n or v/t/n)"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1/1/1/1 2 3\n", ":4: face 1 corner 1: '1/1/1/1/1' is not a corner"},
      {"v 0 0 0\nhello world\n", ":2: 'hello' is not an OBJ statement"},
      {"v 0 0 0\nv \x01\x02\n", ":2: byte 0x01 is not text (not an OBJ file)"},
  };
  for (const TCase& c : cases) {
    WriteText(dir.File("bad.obj"), c.Text);
    const std::string error = ErrorOf({dir.File("bad.obj")});
    EXPECT_NE(error.find(dir.File("bad.obj") + c.Expected), std::string::npos) << error;
  }
}

TEST(ObjImport, RandomBytesAreRefusedNotImportedAsAnEmptyModel) {
  TTempDir dir;
  std::string noise(200 * 1024, '\0');
  uint64_t x = 88172645463325252ull;
  for (char& c : noise) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    c = static_cast<char>(x);
  }
  WriteText(dir.File("noise.obj"), noise);
  const std::string error = ErrorOf({dir.File("noise.obj")});
  // The refusal has to come on the first line, before the noise is taken for empty or unknown
  // statements.
  EXPECT_EQ(error.rfind(dir.File("noise.obj") + ":1: ", 0), 0u) << error;
  EXPECT_NE(error.find("not text"), std::string::npos) << error;
}

// A comment may follow the statement on its line.
TEST(ObjImport, TrailingCommentsAreAccepted) {
  TTempDir dir;
  // Two of the comments follow a number without a space, 1#tight and 1#, so the mark has to end
  // the number as well.
  WriteText(dir.File("c.obj"), "# a triangle\nv 0 0 0 # origin\nv 1 0 0\nv 0 1 0\nvt 0.5 0.25 # uv\n"
                               "vt 1 1#tight\nf 1/1 2/2 3/1 # the face\nf 3 2 1#\n");
  const TObjekt m = ImportObjFrames({dir.File("c.obj")});
  ASSERT_EQ(m.Faces.size(), 2u);
  EXPECT_EQ(m.Frames[0][0].X, 0);
  // At least two, not exactly two: the second face has no texture coordinates, and the importer
  // adds one for such corners.
  ASSERT_GE(m.TexCoords.size(), 2u);
  EXPECT_EQ(m.TexCoords[0].U, 0.5);
  EXPECT_EQ(m.TexCoords[1].V, 1);
}

TEST(ObjImport, QuadsAreCutIntoTwoTrianglesThatCoverThem) {
  TTempDir dir;
  // A square, and a dart whose dent lies at corner 2: a fan from corner 1
  // would lay a triangle outside it.
  struct TCase {
    const char* Name;
    std::vector<TGLVectord3> Corners;
    double Area2;
  } cases[] = {
      {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 2},
      {"dart", {{4, 0, 0}, {1, 1, 0}, {0, 4, 0}, {0, 0, 0}}, 8},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string text;
    // Each corner gets a vertex and a texture coordinate with the same index, so the T == V checks
    // below show that the pairs stayed together when the polygon was cut.
    for (const TGLVectord3& v : c.Corners)
      text += "v " + std::to_string(v.X) + " " + std::to_string(v.Y) + " 0\nvt " + std::to_string(v.X) + " 0\n";
    WriteText(dir.File("quad.obj"), text + "f 1/1 2/2 3/3 4/4\n");
    TObjImportNotes notes;
    const TObjekt m = ImportObjFrames({dir.File("quad.obj")}, &notes);
    EXPECT_EQ(notes.PolygonsTriangulated, 1);
    ASSERT_EQ(m.FaceCount(), 2);
    // The sum of the doubled areas must equal that of the polygon, so a missing or an overlapping
    // triangle shows up.
    double total = 0;
    for (const TFace& f : m.Faces) {
      // Each corner keeps its own texture coordinate.
      EXPECT_EQ(f.T0, f.V0);
      EXPECT_EQ(f.T1, f.V1);
      EXPECT_EQ(f.T2, f.V2);
      const double a = Area2(m.Frames[0][f.V0], m.Frames[0][f.V1], m.Frames[0][f.V2]);
      // The sum alone would miss a bad cut of the dart: a fan from corner 1 gives -8 and 16, which
      // also add up to 8. The sign of each triangle catches it; the cut through the dent gives 4
      // and 4.
      EXPECT_GT(a, 0) << "each triangle keeps the polygon's winding";
      total += a;
    }
    EXPECT_DOUBLE_EQ(total, c.Area2);
  }
}

TEST(ObjImport, CornersWithoutTextureCoordinateShareAnAddedOrigin) {
  TTempDir dir;
  // The first face takes its texture coordinates in an order of its own, the second has none at
  // its three corners.
  WriteText(dir.File("mixed.obj"),
            "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.5\nvt 0.25 1\nf 1/2 2/1 3/1\nf 3 2 1\n");
  TObjImportNotes notes;
  const TObjekt m = ImportObjFrames({dir.File("mixed.obj")}, &notes);
  EXPECT_EQ(notes.CornersWithoutTexCoord, 3);
  // Two read from the file and one added, shared by the three bare corners rather than added once
  // for each.
  ASSERT_EQ(m.TexCoordCount(), 3);
  EXPECT_EQ(m.TexCoords[2].U, 0);
  EXPECT_EQ(m.TexCoords[2].V, 0);
  ASSERT_EQ(m.FaceCount(), 2);
  // The face says 1/2; OBJ indices start at 1 and those of the model at 0.
  EXPECT_EQ(m.Faces[0].T0, 1);
  EXPECT_EQ(m.Faces[1].T0, 2);
  EXPECT_EQ(m.Faces[1].T2, 2);
}

#ifndef _WIN32
// Every output is a new file or a file of the kind written, looked at before
// anything is written: a FIFO among the frame files stops the export before
// its first file.
TEST(ObjTool, OutputsAreNewFilesOrFilesOfTheirKind) {
  TTempDir dir;
  // The FIFO bears the name that an export to walker.obj gives its second frame file, so the first
  // one, walker_000.obj, would be written before it if the targets were looked at one by one.
  const std::string model = dir.File("walker"), pose = dir.File("pose.obj"), fifo = dir.File("walker_001.obj");
  WriteModelFile(model, TwoFrameModel());
  // pose.obj starts as frame 0 and is replaced by frame 1 at the end, so that export has to change
  // its content.
  ASSERT_EQ(RunTool({"export", model, "--frame", "0", "-o", pose}), 0);
  const std::vector<uint8_t> modelBytes = ReadWholeFile(model), poseBytes = ReadWholeFile(pose);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  const struct {
    std::vector<std::string> Args;
    std::string Says;
  } refused[] = {
      {{"export", model, "--frame", "1", "-o", fifo}, fifo + ": not written: it is a FIFO (named pipe)"},
      {{"export", model, "-o", dir.File("walker.obj")}, fifo + ": not written: it is a FIFO (named pipe)"},
      {{"export", model, "--frame", "1", "-o", model},
       model + ": not overwritten: the existing file is not an OBJ text"},
      {{"import", pose, "-o", pose}, pose + ": not overwritten: the existing file is not a model file"},
      {{"import", pose, "-o", "/dev/null"}, "/dev/null: not written: it is a character device"},
  };
  for (const auto& c : refused) {
    std::string err;
    EXPECT_EQ(RunTool(c.Args, &err), 1) << c.Args.back();
    EXPECT_NE(err.find(c.Says), std::string::npos) << err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("walker_000.obj")));
  EXPECT_EQ(ReadWholeFile(model), modelBytes);
  EXPECT_EQ(ReadWholeFile(pose), poseBytes);

  // Files of the kind are replaced.
  ASSERT_EQ(RunTool({"export", model, "--frame", "1", "-o", pose}), 0);
  // Imports the text over the model it was exported from: the model of two frames becomes one of a
  // single frame.
  ASSERT_EQ(RunTool({"import", pose, "-o", model}), 0);
  TObjekt back;
  back.LoadFromFile(model);
  EXPECT_EQ(ReadWholeFile(model), SerializeModel(ImportObjFrames({pose})));
  EXPECT_EQ(back.FrameCount(), 1);
}
#endif

// A model of many frames is exported one frame at a time, not as thousands
// of files.
TEST(ObjTool, ExportWritesAtMostTheStatedNumberOfFrameFiles) {
  TTempDir dir;
  TObjekt many;
  // One more frame than is allowed, each with one vertex. The expected message spells out 1001 and
  // 1000, so it has to change along with MaxExportedFrames.
  many.Frames.assign(MaxExportedFrames + 1, {{0, 0, 0}});
  WriteModelFile(dir.File("many"), many);
  std::string err;
  EXPECT_EQ(RunTool({"export", dir.File("many"), "-o", dir.File("many.obj")}, &err), 1);
  EXPECT_NE(err.find(dir.File("many") + ": the model has 1001 frames; export writes at most 1000 files at once"),
            std::string::npos)
      << err;
  // Numbers up to 1000 could be written with four digits or with three, so the first file is
  // looked for under both names.
  EXPECT_FALSE(std::filesystem::exists(dir.File("many_0000.obj")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("many_000.obj")));
  // The limit is on files written at once, not on the model: its last frame, number 1000, can
  // still be exported alone.
  EXPECT_EQ(RunTool({"export", dir.File("many"), "--frame", "1000", "-o", dir.File("last.obj")}), 0);
}
