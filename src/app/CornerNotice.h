// A line the frame loop shows in the top-right corner, in place of the frame
// counter, while it is set: what the player must see at once, such as a
// recording that can no longer be written. Empty (the default) shows nothing.
#pragma once

#include <string>

extern std::string CornerNotice;
