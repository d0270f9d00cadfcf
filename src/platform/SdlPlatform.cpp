// STUB
#include "platform/SdlGL.h"
bool SdlCreateGLWindow(const TWindowDesc&, bool, void**, void**, std::string& e) { e = "stub"; return false; }
void SdlDestroyGLWindow(void*, void*) {}
void SdlSwapWindow(void*) {}
void SdlSetWindowBounds(void*, const TRect&) {}
void* SdlGLProcAddress(const char*) { return nullptr; }
void SdlSetSwapInterval(int) {}
std::unique_ptr<TPlatformBackend> MakeSdlBackend() { return nullptr; }
