// A line the frame loop shows in the top-right corner, in place of the frame
// counter, while it is set: what the player must see at once, such as a
// recording that can no longer be written. Empty (the default) shows nothing.
// A brief notice (what a quick save or load did) shows there for a few
// seconds of real time when no lasting one is set.
#pragma once

#include <string>

extern std::string CornerNotice;

// Shows text for BriefNoticeSeconds from now, in place of any brief notice
// before it. The time is the wall clock's, not the game's: a notice changes
// nothing that play reads, and takes no reading a demo would record.
constexpr double BriefNoticeSeconds = 3;
void ShowBriefNotice(const std::string& text);
// What the corner shows now: the lasting notice, else a brief one that has
// not run out, else nothing.
std::string CornerNoticeText();
