// What the frame loop shows in the top-right corner, in place of the frame
// counter: the lasting notice (Shell.CornerNotice: what the player must see
// at once, such as a recording that can no longer be written) while it is
// set, else a brief one (what a quick save or load did) for a few seconds of
// real time. Both are kept in the shell's state (app/ShellState.h).
#pragma once

#include <string>

// Shows text for BriefNoticeSeconds from now, in place of any brief notice
// before it. The time is the wall clock's, not the game's: a notice changes
// nothing that play reads, and takes no reading a demo would record.
constexpr double BriefNoticeSeconds = 3;
void ShowBriefNotice(const std::string& text);
// What the corner shows now: the lasting notice, else a brief one that has
// not run out, else nothing.
std::string CornerNoticeText();
