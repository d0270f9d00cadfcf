// The per-frame drawing sequence and the GL state its stages hand on.
// The frame loop calls RenderFrame once per frame, right before the swap.
#pragma once

void RenderFrame();
