// The per-frame drawing sequence and the GL state its stages hand on.
#pragma once

void RenderFrame();
