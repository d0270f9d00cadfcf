// The shell on the scripted platform: the form's description, the key-down
// checks, the idle-driven loop and the error guard around the create event.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>

#include "app/Unit1.h"
#include "assets/Renderer.h"
#include "platform/ScriptedPlatform.h"
#include "world/DataError.h"

namespace {

// Clears the create event that TForm1's own constructor may have set. The base constructor runs
// first, so this body has the last word, and CreateForm finds no event to call when the fixture
// makes the form.
struct TBareForm : TForm1 {
  TBareForm() { OnCreate = nullptr; }
};

class Shell : public ::testing::Test {
protected:
  // Runs before each test and is also called by hand once per case in
  // AnyKeyDownWhileEscapeIsHeldCloses, so it has to work when a form from an earlier call still
  // exists.
  void SetUp() override {
    ResetGameState();
    P = &UseScriptedPlatform();
    Application.OnIdle = nullptr;
    TBareForm* form = nullptr;
    Application.CreateForm(form);
    // CreateForm hands back a bare pointer. The fixture owns the form from here on, and resetting
    // Owned frees the form of an earlier SetUp.
    Owned.reset(form);
    Form1 = form;
  }
  void TearDown() override {
    // Owned frees the form only when the fixture is destroyed, after TearDown. The global pointers
    // are cleared first, so that none of them outlives the form.
    Application.MainForm = nullptr;
    Application.OnIdle = nullptr;
    Form1 = nullptr;
    ResetGameState();
  }
  TScriptedPlatform* P = nullptr;
  std::unique_ptr<TForm1> Owned;
};

TEST_F(Shell, FormIsMadeFromItsDescription) {
  EXPECT_EQ(P->Window.Left, 263);
  EXPECT_EQ(P->Window.Top, 107);
  EXPECT_EQ(P->Window.Width, 320);
  EXPECT_EQ(P->Window.Height, 240);
  EXPECT_EQ(Form1->Caption, "Vresk 3");
  EXPECT_EQ(Form1->BorderStyle, bsNone);
  EXPECT_NE(Form1->Handle(), nullptr);
  EXPECT_FALSE(P->Shown); // Run shows it

  // Changes made after creation reach the window one by one: Top was not touched and must still be
  // 107.
  Form1->SetWidth(1920);
  Form1->SetLeft(0);
  EXPECT_EQ(P->Window.Width, 1920);
  EXPECT_EQ(P->Window.Left, 0);
  EXPECT_EQ(P->Window.Top, 107);
}

TEST_F(Shell, AnyKeyDownWhileEscapeIsHeldCloses) {
  // Held is what polling the keyboard reports and Key is what the event carries. The two are set
  // apart to show that the polled state decides.
  struct Case {
    std::set<int> Held;
    int Key;
    bool Closes;
  };
  const Case cases[] = {
      {{VK_ESCAPE}, VK_ESCAPE, true},
      {{VK_ESCAPE, VK_W, VK_SHIFT}, VK_W, true}, // other keys held too
      {{VK_ESCAPE}, VK_A, true},                 // the check polls, whatever the key
      {{VK_W}, VK_ESCAPE, false},                // Escape already released
      {{}, VK_D, false},
  };
  for (const Case& c : cases) {
    // Each case gets a new form. Otherwise a close in one case would still show in Closed() in the
    // next.
    SetUp();
    P->HeldKeys = c.Held;
    P->QueueKeyDown(c.Key);
    const bool running = Application.ProcessOnce(false);
    EXPECT_EQ(Form1->Closed(), c.Closes) << "key " << c.Key;
    EXPECT_EQ(running, !c.Closes) << "key " << c.Key;
  }
}

TEST_F(Shell, EscapeClosesAlsoWhenThePlayerIsDead) {
  PlayerDead = true;
  PlayerHealth = -20;
  P->Hold(VK_ESCAPE, true);
  P->QueueKeyDown(VK_ESCAPE);
  EXPECT_FALSE(Application.ProcessOnce(true));
  EXPECT_TRUE(Application.Terminated());
}

TEST_F(Shell, KeyDownWithEscapeUpRunsTheJumpCheck) {
  // Space held and the player standing: any key-down starts a jump.
  P->Hold(VK_SPACE, true);
  // An arbitrary clock value: the jump must record the platform's tick, so 4242 has to come back
  // as JumpStartTick.
  P->Tick = 4242;
  P->QueueKeyDown(VK_D);
  EXPECT_TRUE(Application.ProcessOnce(false));
  EXPECT_FALSE(Form1->Closed());
  EXPECT_TRUE(IsJumping);
  EXPECT_EQ(JumpStartTick, 4242u);
}

TEST_F(Shell, RunReturnsAfterTheEventThatClosedTheForm) {
  int keyDowns = 0;
  // Replaces the form's handler with a counter that keeps only the Escape check, so that the
  // number of delivered key-downs can be read after Run.
  Form1->OnKeyDown = [&](TForm*, uint16_t&, TShiftState) {
    ++keyDowns;
    CheckEscapeKey();
  };
  P->Hold(VK_ESCAPE, true);
  P->QueueKeyDown(VK_ESCAPE);
  // Queued behind the closing event and must never be delivered: the first key-down closes the
  // form, Run returns, and the count stays at 1.
  P->QueueKeyDown(VK_SPACE);
  Application.Run();
  EXPECT_TRUE(P->Shown);
  EXPECT_EQ(keyDowns, 1);
  EXPECT_EQ(Application.ExitCode, 0);
}

TEST_F(Shell, CloseRequestFromTheSystemEndsTheLoop) {
  P->CloseRequested = true;
  EXPECT_FALSE(Application.ProcessOnce(true));
  EXPECT_TRUE(Form1->Closed());
}

TEST_F(Shell, IdleHandlerThatLeavesDoneSetMakesTheLoopWaitForAnEvent) {
  EXPECT_TRUE(Application.ProcessOnce(true)); // no idle handler at all
  EXPECT_EQ(P->WaitCount, 1);

  bool more = false;
  int calls = 0;
  // The handler answers through its argument: leaving done true lets the loop wait, clearing it
  // asks for another round at once. One waiting call and three that clear it make the 4 calls
  // counted below, while WaitCount stops at 2.
  Application.OnIdle = [&](bool& done) {
    ++calls;
    EXPECT_TRUE(done); // set before every call
    if (more) done = false;
  };
  EXPECT_TRUE(Application.ProcessOnce(true));
  EXPECT_EQ(P->WaitCount, 2);
  more = true;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Application.ProcessOnce(true));
  EXPECT_EQ(P->WaitCount, 2); // frames follow each other without waiting
  EXPECT_EQ(calls, 4);
}

TEST_F(Shell, ErrorInTheCreateEventIsReportedAndGoingOnLeavesAWindowWithoutFrames) {
  // Chooses the answer that lets the program continue after the error dialog. The death test below
  // takes the other answer.
  P->DialogGoesOn = true;
  Application.Title = "Vresk Remake";
  struct TFailingForm : TForm {
    TFailingForm() {
      OnCreate = [](TForm*) { throw TDataError("data\\Maps\\E1M1: file not found"); };
    }
  };
  TFailingForm* form = nullptr;
  ::testing::internal::CaptureStderr();
  // The exception does not leave CreateForm, and the form is still handed back, so the test has to
  // own it.
  Application.CreateForm(form);
  std::unique_ptr<TForm> owned(form);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "vresk: data\\Maps\\E1M1: file not found\n");
  EXPECT_EQ(P->LastDialogText, "data\\Maps\\E1M1: file not found");

  // The form is up, no frame runs, and the loop sleeps between events.
  EXPECT_TRUE(Application.ProcessOnce(true));
  EXPECT_EQ(P->WaitCount, 1);
  EXPECT_EQ(P->SwapCount, 0);
  // The failing form is freed when this body ends, before TearDown runs. MainForm is put back on
  // the fixture's form so that it cannot point at a freed one in between.
  Application.MainForm = Form1;
}

TEST_F(Shell, RendererWithoutAContextFailsWithAClearError) {
  P->WithGL = false; // the scripted platform then has no GL to give
  try {
    InitRenderer();
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("OpenGL"), std::string::npos) << e.what();
  }
}

TEST(ShellDeathTest, EndingTheErrorDialogEndsTheProgramWithStatusOne) {
  // This style starts the test binary afresh for the child process instead of carrying on from a
  // bare fork, so the child does not inherit a half-copied threaded state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TScriptedPlatform& p = UseScriptedPlatform();
        p.DialogGoesOn = false;
        struct TFailingForm : TForm {
          // Thrown as a plain runtime_error, where the test above throws TDataError: the guard has
          // to report both kinds.
          TFailingForm() { OnCreate = [](TForm*) { throw std::runtime_error("no GL context"); }; }
        };
        TFailingForm* form = nullptr;
        Application.CreateForm(form);
        std::exit(0); // not reached when the guard ends the program
      },
      ::testing::ExitedWithCode(1), "vresk: no GL context");
}

TEST(ShellInitialize, KeepsAnInstalledBackendAndFindsTheExecutable) {
  TScriptedPlatform& p = UseScriptedPlatform();
  // With no arguments given, the executable's path cannot come from argv and has to be found
  // another way.
  Application.Initialize(0, nullptr);
  EXPECT_EQ(&PlatformBackend(), &p);
  EXPECT_TRUE(std::filesystem::path(Application.ExeName).is_absolute()) << Application.ExeName;
  EXPECT_NE(Application.ExeName.find("unit_app_shell"), std::string::npos) << Application.ExeName;
}

} // namespace
