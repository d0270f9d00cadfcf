// STUB
#include "platform/Forms.h"
TApplication Application; TScreen Screen; TMouse Mouse;
void TForm::SetLeft(int32_t v) { FLeft = v; }
void TForm::SetTop(int32_t v) { FTop = v; }
void TForm::SetWidth(int32_t v) { FWidth = v; }
void TForm::SetHeight(int32_t v) { FHeight = v; }
bool TForm::Active() const { return true; }
void TForm::Close() { FClosed = true; }
void TForm::SetDescriptionBounds(int32_t l, int32_t t, int32_t w, int32_t h) { FLeft=l; FTop=t; FWidth=w; FHeight=h; }
void TForm::ApplyBounds() {}
void TApplication::Initialize(int, char**) {}
void TApplication::Run() {}
bool TApplication::ProcessOnce(bool) { return false; }
bool TApplication::Terminated() const { return true; }
void TApplication::CreateWindowFor(TForm&) {}
void TApplication::FireCreate(TForm&) {}
bool ReportError(const std::string&) { return false; }
