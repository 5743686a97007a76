// Runs the fuzz target's seed corpus through it, so that every build checks the corpus.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(TagFileFuzzCorpus, EveryInputReadsWithoutHarm) {
  size_t inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TALVO_FUZZ_CORPUS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0)
        << entry.path();
    ++inputs;
  }
  EXPECT_GT(inputs, 5u);
}
