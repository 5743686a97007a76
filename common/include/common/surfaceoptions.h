// The texture options dialog over a surface record: the record's light modulation, stream,
// sampled animation and transparency settings into the dialog, and back after OK. Tiling, source
// and icon index are the caller's: each caller keeps them by its own rules.
#pragma once

class CIconExtra;
class CRCompText;

namespace common {

void SurfaceToOptions(const CRCompText& surface, CIconExtra& options);
void OptionsToSurface(const CIconExtra& options, CRCompText& surface);

}  // namespace common
