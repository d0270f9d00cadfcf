// The simulator's script parser and its view of the game state.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include <sys/stat.h>

#include "platform/Platform.h"
#include "state/GameState.h"
#include "sim/SimScript.h"
#include "sim/SimState.h"
#include "support/Processes.h"
#include "support/TempDir.h"

namespace {

// Turns the parser's exception into text that a table can compare. A script that parses gives "(no
// error)", which none of the expected messages equals, so a fault that goes unnoticed shows up as
// a mismatch.
std::string ErrorOf(const std::string& script) {
  try {
    ParseSimScript(script);
  } catch (const TSimScriptError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(SimScript, ErrorsNameTheLineAndTheFault) {
  using namespace std::literals;
  struct TCase {
    // A view keeps its own length, so the case with a NUL inside reaches the parser whole; a plain
    // C string would end at "fr".
    std::string_view Script;
    const char* Message;
  };
  const TCase cases[] = {
      {"jmp 3", "script:1: unknown command 'jmp'"},
      {"frame\n\n# comment\nstep -5", "script:4: bad number '-5' (milliseconds, 0 to 1000000000)"},
      {"wait soon", "script:1: bad number 'soon' (milliseconds, 0 to 1000000000)"},
      {"step 1000000000.001", "script:1: bad number '1000000000.001' (milliseconds, 0 to 1000000000)"},
      {"frame 0", "script:1: bad number '0' (a frame count, 1 to 100000000)"},
      {"frame 2147483647", "script:1: bad number '2147483647' (a frame count, 1 to 100000000)"},
      {"frame 2 3", "script:1: usage: frame [N]"},
      {"step", "script:1: usage: step MS"},
      {"down QQ", "script:1: unknown key 'QQ'"},
      {"down scancode:999", "script:1: unknown key 'scancode:999'"},
      {"up 256", "script:1: unknown key '256'"},
      {"mouse 5", "script:1: usage: mouse DX DY"},
      {"cursor 10 y", "script:1: bad number 'y' (pixels, -1000000 to 1000000)"},
      {"mouse 1000001 0", "script:1: bad number '1000001' (pixels, -1000000 to 1000000)"},
      // Quoted bytes are escaped: a NUL does not cut the message short.
      {"fr\0me 3"sv, "script:1: unknown command 'fr\\x00me'"},
      {"down \x1b[2J\xff", "script:1: unknown key '\\x1b[2J\\xff'"},
      {"active 2", "script:1: bad number '2' (0 or 1)"},
      {"set Nope 1", "script:1: unknown name 'Nope'"},
      {"set PlayerHealth 3.5",
       "script:1: bad number '3.5' for PlayerHealth (a whole number from -2147483648 to 2147483647)"},
      {"set JumpStartTick -1", "script:1: bad number '-1' for JumpStartTick (a whole number from 0 to 4294967295)"},
      {"set PlayerX 1.5x", "script:1: bad number '1.5x' for PlayerX"},
      {"set PlayerDead maybe", "script:1: bad value 'maybe' for PlayerDead (0, 1, true or false)"},
      {"set Monsters[x].State 1", "script:1: bad entity index in 'Monsters[x].State'"},
      {"set Monsters[-1].State 1", "script:1: bad entity index in 'Monsters[-1].State'"},
      {"set Ghosts[0].State 1", "script:1: unknown name 'Ghosts[0].State'"},
      {"set Monsters[0].Mood 1", "script:1: unknown entity field 'Mood' in 'Monsters[0].Mood'"},
      {"set Monsters[0].Kind.X 1", "script:1: unknown entity field 'Kind.X' in 'Monsters[0].Kind.X'"},
      {"set Monsters[0].Position.W 1", "script:1: unknown entity field 'Position.W' in 'Monsters[0].Position.W'"},
      {"set Monsters[0].Position 1", "script:1: 'Monsters[0].Position' cannot be set as a whole"},
      {"set Gores[1] 1", "script:1: 'Gores[1]' cannot be set as a whole"},
      {"print", "script:1: usage: print NAME..."},
      {"print PlayerX Bogus", "script:1: unknown name 'Bogus'"},
      {"dump now", "script:1: usage: dump"},
      {"shot", "script:1: usage: shot FILE.png"},
      {"stick middle 0 0", "script:1: unknown side 'middle' (left or right)"},
      {"stick left 0", "script:1: usage: stick left|right X Y"},
      {"stick right 32768 0", "script:1: bad number '32768' (-32768 to 32767)"},
      {"stick left 0 -32769", "script:1: bad number '-32769' (-32768 to 32767)"},
      {"trigger left -1", "script:1: bad number '-1' (0 to 32767)"},
      {"button Z down", "script:1: unknown button 'Z'"},
      {"button start held", "script:1: bad state 'held' (down or up)"},
  };
  for (const TCase& c : cases) EXPECT_EQ(ErrorOf(std::string(c.Script)), c.Message) << c.Script;
}

// Twelve lines give ten commands, because the comment line and the blank one yield none. The
// indexes below count commands, while Line counts lines of the text.
TEST(SimScript, ParsesCommandsWithDefaultsCommentsAndKeyNames) {
  auto script = ParseSimScript(
      "# a replay\r\n"
      "step 16.667   # about 60 per second\r\n"
      "\n"
      "frame\n"
      "down space\n"
      "keydown 65\n"
      "mouse -3 +4\n"
      "frame 12\n"
      "shot a.png\n"
      "frame 2\n"
      "set Monsters[3].Position.Z -0.5\n"
      "print PlayerX Monsters[0] Gores[2].Position\n");
  // Stops the test here on a wrong count, since the checks below index up to script[9].
  ASSERT_EQ(script.size(), 10u);
  EXPECT_EQ(script[0].Op, TSimOp::Step);
  // 16.667 ms times 1000 is a whole number of microseconds, so the fraction survives in an
  // integer.
  EXPECT_EQ(script[0].A, 16667); // microseconds
  EXPECT_EQ(script[0].Line, 2);
  EXPECT_EQ(script[1].Op, TSimOp::Frame);
  // A bare "frame" means one frame.
  EXPECT_EQ(script[1].A, 1);
  // A key may be given by name, as "space" here, or by its code, as 65 in the next command.
  EXPECT_EQ(script[2].A, 32);
  EXPECT_EQ(script[3].A, 65);
  EXPECT_EQ(script[4].A, -3);
  EXPECT_EQ(script[4].B, 4);
  // Only the frame command right before the shot keeps its pictures.
  EXPECT_FALSE(script[1].Capture);
  // script[5] is "frame 12" and the shot is script[6]; script[7], "frame 2", comes after the shot
  // and so keeps nothing.
  EXPECT_TRUE(script[5].Capture);
  EXPECT_FALSE(script[7].Capture);
  // Monsters[3] is accepted although this test puts no monster in a map: parsing settles only the
  // form of the name, and whether the entity exists is checked when the reference is used.
  EXPECT_EQ(script[8].Refs[0].What, TSimRef::Field);
  EXPECT_EQ(script[8].Refs[0].Index, 3);
  // Components count from 0, so Z is 2.
  EXPECT_EQ(script[8].Refs[0].Component, 2);
  EXPECT_EQ(script[8].Value.Real, -0.5);
  ASSERT_EQ(script[9].Refs.size(), 3u);
  EXPECT_EQ(script[9].Refs[1].What, TSimRef::Entity);
}

TEST(SimScript, KeyNames) {
  EXPECT_EQ(SimKeyCode("W"), 87);
  EXPECT_EQ(SimKeyCode("shift"), 16);
  EXPECT_EQ(SimKeyCode("Escape"), 27);
  EXPECT_EQ(SimKeyCode("LBUTTON"), 1);
  EXPECT_EQ(SimKeyCode("255"), 255);
  // Read as the code 0, which is refused, and not as the digit key, whose code is 48.
  EXPECT_EQ(SimKeyCode("0"), -1) << "a number is a code";
  // The names the key bindings take.
  EXPECT_EQ(SimKeyCode("F1"), 0x70);
  EXPECT_EQ(SimKeyCode("up"), VK_UP);
  EXPECT_EQ(SimKeyCode("mouse2"), VK_RBUTTON);
  EXPECT_EQ(SimKeyCode("scancode:26"), PhysicalKey(26));
}

// The game state is global, so it is reset both before and after each test to keep values from
// leaking into the next one. The map starts with a single monster, which makes Monsters[0] valid
// and Monsters[1] the first index past the end.
class SimStateTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetGameState();
    GameMap = std::make_unique<TMap>();
    auto m = std::make_unique<TMultiOb>();
    m->Kind = 2;
    m->Position = {1.5, 0, -2};
    m->Rotation = {0, 90, 0};
    GameMap->Monsters.push_back(std::move(m));
  }
  void TearDown() override { ResetGameState(); }

  // Uses EXPECT because the ASSERT macros return without a value and so do not compile in a
  // function that returns one.
  static TSimRef Ref(const std::string& name) {
    TSimRef r;
    std::string error;
    EXPECT_TRUE(ParseSimRef(name, r, error)) << error;
    return r;
  }
  // The name is resolved first, because the reference decides how the value's text is read. A
  // failed ASSERT leaves only this helper: the variable stays unwritten and the calling test goes
  // on.
  static void Set(const std::string& name, const std::string& value) {
    TSimRef r = Ref(name);
    TSimValue v;
    std::string error;
    ASSERT_TRUE(ParseSimValue(r, value, v, error)) << error;
    SetSimRef(r, v);
  }
};

TEST_F(SimStateTest, SetWritesTheVariableWithItsType) {
  // The largest unsigned 32-bit value, which a signed 32-bit path could not hold; the next one,
  // -9000000000, needs 64 bits.
  Set("JumpStartTick", "4294967295");
  Set("LastFrameTime", "-9000000000");
  Set("PlayerDead", "true");
  // Hexadecimal floating point: 1 times 2 to the power -2, exactly 0.25, so it can be compared
  // with plain equality.
  Set("PlayerX", "0x1p-2");
  Set("Monsters[0].Position.Y", "2.5");
  Set("Monsters[0].Falling", "1");
  Set("Monsters[0].State", "3");
  EXPECT_EQ(JumpStartTick, std::numeric_limits<uint32_t>::max());
  EXPECT_EQ(LastFrameTime, -9000000000LL);
  EXPECT_TRUE(PlayerDead);
  EXPECT_EQ(PlayerX, 0.25);
  EXPECT_EQ(GameMap->Monsters[0]->Position.Y, 2.5);
  EXPECT_TRUE(GameMap->Monsters[0]->Falling);
  EXPECT_EQ(GameMap->Monsters[0]->State, 3);
}

TEST_F(SimStateTest, PrintFormatsFullPrecisionAndNonFiniteValues) {
  PlayerX = 0.1;
  PlayerY = std::numeric_limits<double>::quiet_NaN();
  PlayerZ = -std::numeric_limits<double>::infinity();
  GameMap->Monsters[0]->Rotation.Y = std::numeric_limits<double>::infinity();
  // 0.1 has no exact binary form; 17 significant digits are enough to read back the same double,
  // and they show the tail.
  EXPECT_EQ(FormatSimRef(Ref("PlayerX")), "0.10000000000000001");
  EXPECT_EQ(FormatSimRef(Ref("PlayerY")), "nan");
  EXPECT_EQ(FormatSimRef(Ref("PlayerZ")), "-inf");
  EXPECT_EQ(FormatSimRef(Ref("PlayerDead")), "false");
  EXPECT_EQ(FormatSimRef(Ref("Monsters[0].Position")), "[1.5,0,-2]");
  EXPECT_EQ(FormatSimRef(Ref("Monsters[0].Rotation.Y")), "inf");
  // Inside a vector the value is quoted, because JSON has no number for infinity; printed alone,
  // as just above, it stays bare.
  EXPECT_EQ(FormatSimRef(Ref("Monsters[0].Rotation")), "[0,\"inf\",0]");
}

TEST_F(SimStateTest, DumpIsOneJsonObjectWithEveryListedName) {
  TickNow = 1000016;
  PlayerHealth = 93;
  IsJumping = true;
  PlayerY = std::numeric_limits<double>::quiet_NaN();
  // Left as constructed, so the end of the dump also shows an entity's default values, among them
  // Health 50.
  GameMap->Gores.push_back(std::make_unique<TMultiOb>());
  std::string d = DumpSimState();
  EXPECT_EQ(d.find('\n'), std::string::npos);
  // Searching backwards from position 0 can match only at the very start, so this tests a prefix
  // and fixes the order of the first names.
  EXPECT_EQ(d.rfind("{\"TickNow\":1000016,\"TimeFactor\":0,\"PlayerX\":0,\"PlayerY\":\"nan\",", 0), 0u) << d;
  // These names are checked for presence only. The quotes and the colon keep a longer name from
  // passing for a shorter one.
  for (const char* name : {"CameraYaw", "CameraPitch", "MouseYaw", "MousePitch", "PlayerDead", "IsMoving",
                           "PlayerFloorIndex", "GunState", "GunFrame", "ShotPending", "BobOffset",
                           "DamageFlashUntil", "TitleUntil", "SpeedForward", "SpeedLeft", "SpeedRight",
                           "SpeedBack"})
    EXPECT_NE(d.find(std::string("\"") + name + "\":"), std::string::npos) << name;
  // The comma closes the number, so 930 would not match.
  EXPECT_NE(d.find("\"PlayerHealth\":93,"), std::string::npos);
  EXPECT_NE(d.find("\"IsJumping\":true,"), std::string::npos);
  const std::string tail =
      "\"Monsters\":[{\"Kind\":2,\"State\":0,\"Frame\":0,\"AnimStart\":0,\"Health\":50,\"Falling\":false,"
      "\"FloorIndex\":0,\"Position\":[1.5,0,-2],\"Rotation\":[0,90,0]}],\"Plants\":[],\"Decos\":[],"
      "\"Gores\":[{\"Kind\":0,\"State\":0,\"Frame\":0,\"AnimStart\":0,\"Health\":50,\"Falling\":false,"
      "\"FloorIndex\":0,\"Position\":[0,0,0],\"Rotation\":[0,0,0]}]}";
  // Without this, a shorter dump would make the unsigned subtraction below wrap round and substr
  // throw.
  ASSERT_GE(d.size(), tail.size());
  EXPECT_EQ(d.substr(d.size() - tail.size()), tail);
}

// Ref accepts Monsters[1] with one monster in the list; the error comes when the reference is read
// or written.
TEST_F(SimStateTest, AnEntityPastItsListIsAReadableError) {
  try {
    FormatSimRef(Ref("Monsters[1].Health"));
    FAIL() << "no error";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Monsters[1].Health: no such entity (Monsters has 1)");
  }
  // With no map at all, writing must give the same kind of exception as an index past the end.
  GameMap.reset();
  EXPECT_THROW(SetSimRef(Ref("Gores[0].Kind"), TSimValue{}), std::out_of_range);
}

} // namespace

// The script file is read like every data file: a directory, a FIFO without
// a writer or a device is refused at once with its name, status 2, instead of
// running an empty script or waiting for ever.
TEST(SimScript, AScriptThatIsNotARegularFileIsRefused) {
  using namespace std::chrono_literals;
  TTempDir dir;
  std::filesystem::create_directory(dir.File("dir"));
  ::mkfifo(dir.File("fifo").c_str(), 0600);
  // Reached through a link, so the refusal has to judge what the link leads to: the message speaks
  // of a character device.
  std::filesystem::create_symlink("/dev/zero", dir.File("zero"));
  const std::pair<const char*, const char*> cases[] = {
      {"dir", "Is a directory"},
      {"fifo", "not a regular file (a FIFO)"},
      {"zero", "not a regular file (a character device)"},
  };
  for (const auto& [name, reason] : cases) {
    // Runs the built program as a separate process, since its exit status and error output are
    // what is tested.
    TProcess sim({std::string(VRESK_BIN_DIR) + "/vresk-sim", dir.File(name)}, EnvironmentFor(""), dir.File("out"),
                 dir.File("err"));
    // Opening a FIFO for reading normally blocks until a writer appears; the time limit turns such
    // a hang into a failure.
    ASSERT_TRUE(sim.WaitFor(5000ms)) << name << ": still running after 5 s";
    EXPECT_EQ(sim.ExitStatus(), 2) << name;
    const std::string err = ReadText(dir.File("err"));
    EXPECT_NE(err.find(dir.File(name) + ": cannot read: " + reason), std::string::npos) << err;
  }
}
