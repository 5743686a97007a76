// The icon wizard's side of the converter contract: a chosen .3ds shape becomes a RAV mesh file
// through the 3DS converter plug-in, loaded from the plug-ins folder for the one conversion.
#pragma once

#include <string>

class QWidget;

namespace glyphsmith {

// The plug-in that converts .3ds files.
inline constexpr char kConverterPlugin[] = "import3ds_rpc.dll";

// Converts source into destination with the plug-in: 1 on success (the two paths then hold the
// names the plug-in reports), else 0, with why the plug-in did not load in *why (when given).
// Names the contract cannot carry are refused before the plug-in is loaded; afterwards no plug-in
// stays loaded.
int RCRunConversion(std::string& source, std::string& destination, QWidget* parent = nullptr,
                    const char* plugin = kConverterPlugin, std::string* why = nullptr);

// The shape file that a browse for a shape gives: a .3ds file is offered for conversion and
// becomes its .rav when that works; any other path is taken as it is.
std::string ChosenShape(QWidget* parent, const std::string& chosen);

}  // namespace glyphsmith
