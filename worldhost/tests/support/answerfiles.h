// Helper answers for the engine's tests: a record written to an answer file and applied under its
// task word, as the pickup applies a helper's answer; and saved worlds compared as a second save
// writes them.
#pragma once

#include <filesystem>
#include <string>

class CItemProp;
class CRoomProp;
class CWorldProp;

namespace whtest {

// The record written to a fresh answer file in folder and applied under the task word; the
// answer's result (1 applied, 2 refused).
int ApplyRoomAnswer(const std::filesystem::path& folder, CRoomProp& record, const char* task = "THISSPACESMITH");
int ApplyWorldAnswer(const std::filesystem::path& folder, CWorldProp& record, const char* task = "REALMSMITH");
int ApplyItemAnswer(const std::filesystem::path& folder, CItemProp& record, const char* task = "GLYPHSMITH");
// An answer file as a helper left it, applied under the task word; the answer's result.
int ApplyAnswerFile(const std::filesystem::path& file, const char* task);

// A saved world without its selection flags: an answer selects what came in, a load nothing.
std::string WithoutSelection(std::string saved);

}  // namespace whtest
