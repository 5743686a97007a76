#include "support/answerfiles.h"

#include <gtest/gtest.h>

#include "answers.h"
#include "helperstate.h"
#include "recordkit/itemprop.h"
#include "recordkit/roomprop.h"
#include "recordkit/tagfile.h"
#include "recordkit/worldprop.h"

namespace whtest {

namespace {

template <class Record, class Save>
int ApplyAnswer(const std::filesystem::path& file, Record& record, const char* task, Save save) {
  std::filesystem::remove(file);
  EXPECT_EQ(save(file.c_str(), &record), 1) << file;
  return ApplyAnswerFile(file, task);
}

}  // namespace

int ApplyAnswerFile(const std::filesystem::path& file, const char* task) {
  WHHelperRequest request;
  request.file = file.string();
  request.task = task;
  return WHApplyAnswer(request);
}

int ApplyRoomAnswer(const std::filesystem::path& folder, CRoomProp& record, const char* task) {
  return ApplyAnswer(folder / "room.answer", record, task, &FFSaveRoomProp);
}

int ApplyWorldAnswer(const std::filesystem::path& folder, CWorldProp& record, const char* task) {
  return ApplyAnswer(folder / "world.answer", record, task, &FFSaveWorldProp);
}

int ApplyItemAnswer(const std::filesystem::path& folder, CItemProp& record, const char* task) {
  return ApplyAnswer(folder / "item.answer", record, task, &FFSaveItemProp);
}

std::string WithoutSelection(std::string saved) {
  for (const char* flag : {"[SEL][1]1", "[SEL][1]0"})
    for (std::size_t at = saved.find(flag); at != std::string::npos; at = saved.find(flag, at))
      saved.replace(at, 9, "[SEL]");
  return saved;
}

}  // namespace whtest
