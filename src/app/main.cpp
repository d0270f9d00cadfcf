// Program entry: the application object runs the main form until it closes.
#include "app/Unit1.h"

int main(int argc, char** argv) {
  Application.Title = "Vresk Remake";
  Application.Initialize(argc, argv);
  Application.CreateForm(Form1);
  Application.Run();
  return Application.ExitCode;
}
