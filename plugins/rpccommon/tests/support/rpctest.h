// What the converter plug-ins' tests share: a reporter that records what a conversion tells the user
// and cancels at a chosen step, a scratch folder per test, and RAV files read back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "corekit/ravbuilder.h"
#include "rpccommon/reporter.h"
#include "scratchfolder.h"

// Records message boxes, progress captions and texts; with cancelAt > 0 the user presses Cancel
// at that pump of the progress window (counted over the reporter's life).
class RecordingReporter : public RPCReporter {
 public:
  explicit RecordingReporter(int cancelAt = 0) : cancelAt(cancelAt) {}

  void ShowMessage(const char* caption, const char* text) override {
    messages.emplace_back(caption, text);
  }
  std::unique_ptr<RPCProgress> OpenProgress(const char* caption) override {
    captions.push_back(caption);
    return std::make_unique<Window>(*this);
  }

  std::vector<std::pair<std::string, std::string>> messages;  // caption, text
  std::vector<std::string> captions;
  std::vector<std::string> texts;  // every text shown, repeats dropped
  std::vector<int> positions;
  int pumps = 0;
  int cancelAt;

 private:
  class Window : public RPCProgress {
   public:
    explicit Window(RecordingReporter& owner) : owner(owner) {}
    void Pump() override {
      if (++owner.pumps == owner.cancelAt) Cancel();
    }

   protected:
    void ShowText(const std::string& text) override {
      if (owner.texts.empty() || owner.texts.back() != text) owner.texts.push_back(text);
    }
    void ShowPosition(int position) override { owner.positions.push_back(position); }

   private:
    RecordingReporter& owner;
  };
};

class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root = systest::MakeScratchFolder("talvo_rpc_" +
                                      std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  }
  void TearDown() override { systest::RemoveScratchFolder(root); }
  std::string Path(const std::string& name) const { return (root / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path root;
};

// A RAV file read back; empty when it cannot be read.
struct LoadedMesh {
  explicit LoadedMesh(const std::string& path) {
    mesh.VBInitialise();
    loaded = mesh.VBLoadFrom3DFile(path.c_str()) == 1;
    CRAVBaseTriangle* t = nullptr;
    for (int r = mesh.VBGetFirstTriangle(&t); r; r = mesh.VBGetNextTriangle(&t)) faces.push_back(t);
  }
  CRAVBuilder mesh;
  bool loaded = false;
  std::vector<CRAVBaseTriangle*> faces;
};

// Folders of the sample models that CI installs (assimp-testmodels).
inline const std::string kModels = "/usr/share/assimp/models";
