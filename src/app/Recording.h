// What --record needs around the demo recorder: the check of where it may
// write, made before the window opens; the first write error shown at once;
// the state dump beside the demo at the end.
#pragma once

#include <string>

// Where --record may write: never inside the data pack (dataDir/data), never
// a FIFO, a device or a file of another kind; an existing demo only when
// force is set. The same for its state dump (demo + ".state"). Throws
// TDemoError naming the path.
void CheckRecordTargets(const std::string& demo, const std::string& dataDir, bool force);

// The first write error of a recording, at once: on stderr and in the
// corner of the screen for the rest of the session.
void ReportRecordingError(const std::string& error);

// Writes the game's state dump to demo + ".state". Throws TFileWriteError.
void WriteStateDump(const std::string& demo);
