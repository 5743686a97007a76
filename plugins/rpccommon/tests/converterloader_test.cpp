// The four converter plug-ins as a host sees them: loaded from the plugins folder by the loader and
// driven through their 14 operations.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "corekit/guihooks.h"
#include "rpccommon/converterloader.h"
#include "rpctest.h"

namespace {

// Message boxes the plug-ins show through the GUI hooks; onMessage runs inside the box.
std::vector<std::pair<std::string, std::string>> g_boxes;
std::function<void()> g_onMessage;

void RecordBox(const char* caption, const char* text) {
  g_boxes.emplace_back(caption, text);
  if (g_onMessage) g_onMessage();
}

struct PluginCase {
  const char* file;
  const char* description;
  const char* noSource;
  const char* noDestination;
  const char* caption;        // of ordinal 12's boxes
  const char* configCaption;  // of ordinal 10's box; null: the plug-in has a dialog
  const char* sourceEnding;
};

const PluginCase kPlugins[] = {
    {"importshape_rpc.dll", "Convert from RSF (extruded shape) to RAV (arbitrary vertex)",
     "Please enter an RSF source filename", "Please enter a RAV target filename", "3D conversion",
     "3D conversion", ".rsf"},
    {"import3ds_rpc.dll", "Convert from .3ds file (3D Studio Max) to RAV (arbitrary vertex)",
     "Please enter a .3ds source filename", "Please enter a .rav target filename", "3D conversion",
     "3D conversion", ".3ds"},
    {"importx_rpc.dll", "Convert from .x file (DirectX) to RAV (arbitrary vertex)",
     "Please enter a .x source filename", "Please enter a .rav target filename", "3D conversion",
     "3D conversion", ".x"},
    {"meshtrim_rpc.dll", "Reduce the number of polygons in an RAV (arbitrary vertex) shape",
     "Please enter a .rav source filename", "Please enter a .rav target filename", "3D conversion",
     nullptr, ".rav"},
};

void PrintTo(const PluginCase& p, std::ostream* out) { *out << p.file; }

class ConverterPlugins : public ScratchFolder, public ::testing::WithParamInterface<PluginCase> {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    g_boxes.clear();
    g_onMessage = nullptr;
    RUGuiHooks hooks{};
    hooks.showMessage = RecordBox;
    RUSetGuiHooks(&hooks);
    ASSERT_EQ(loader.CLLoad(GetParam().file), 1);
    t = loader.CLTable();
    ASSERT_EQ(t->RPCInitialise(loader.CLLoadedPath().c_str()), 1);
  }
  void TearDown() override {
    g_onMessage = nullptr;
    RUSetGuiHooks(nullptr);
    ScratchFolder::TearDown();
  }
  std::string Text(int (*get)(char*)) {
    char buffer[RPC_TEXT_SIZE] = "untouched";
    EXPECT_EQ(get(buffer), 1);
    return buffer;
  }

  CRConverterLoader loader;
  const RPCOperationTable* t = nullptr;
};

TEST_P(ConverterPlugins, DescribeThemselves) {
  const PluginCase& p = GetParam();
  EXPECT_EQ(Text(t->RPCGetRPCVersion), "RPC 1.4.444");
  EXPECT_EQ(Text(t->RPCGetDescription), p.description);
  EXPECT_EQ(t->RPCIsConfigDialogAvailable(), p.configCaption ? 0 : 1);
  EXPECT_EQ(t->RPCIsGenerateAvailable(), 1);
  for (auto next : {t->RSIGetFirstConfigFileName, t->RSIGetNextConfigFileName}) {
    char buffer[RPC_TEXT_SIZE] = "untouched";
    EXPECT_EQ(next(buffer), 0);
    EXPECT_STREQ(buffer, "untouched");
  }
  EXPECT_EQ(t->RPCLaunchConfigDialog(), 1);
  if (p.configCaption) {
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], std::make_pair(std::string(p.configCaption),
                                         std::string("RAV Generator plugin - configuration")));
  } else {
    EXPECT_TRUE(g_boxes.empty());
  }
}

TEST_P(ConverterPlugins, GenerateAsksForMissingNames) {
  const PluginCase& p = GetParam();
  EXPECT_EQ(t->RPCDoGenerate(), 0);
  ASSERT_EQ(t->RPCSetSourceFilename(Path(std::string("a") + p.sourceEnding).c_str()), 1);
  EXPECT_EQ(t->RPCDoGenerate(), 0);
  const std::vector<std::pair<std::string, std::string>> expected = {{p.caption, p.noSource},
                                                                      {p.caption, p.noDestination}};
  EXPECT_EQ(g_boxes, expected);
}

TEST_P(ConverterPlugins, KeepNamesUntilInitialisedAgain) {
  const std::string source = Path("in.any"), destination = Path("out.rav");
  ASSERT_EQ(t->RPCSetSourceFilename(source.c_str()), 1);
  ASSERT_EQ(t->RPCSetDestinationFilename(destination.c_str()), 1);
  EXPECT_EQ(Text(t->RPCGetSourceFilename), source);
  EXPECT_EQ(Text(t->RPCGetDestinationFilename), destination);
  // Names that would not fit a caller's buffer on the way back are refused.
  const std::string longName(RPC_TEXT_SIZE, 'n');
  EXPECT_EQ(t->RPCSetSourceFilename(longName.c_str()), 0);
  EXPECT_EQ(t->RPCSetDestinationFilename(longName.c_str()), 0);
  EXPECT_EQ(Text(t->RPCGetSourceFilename), source);
  EXPECT_EQ(t->RPCSetSourceFilename(longName.substr(1).c_str()), 1);
  EXPECT_EQ(t->RPCInitialise(loader.CLLoadedPath().c_str()), 1);
  EXPECT_EQ(Text(t->RPCGetSourceFilename), "");
  EXPECT_EQ(Text(t->RPCGetDestinationFilename), "");
}

TEST_P(ConverterPlugins, FailOnAWrongSourceEndingOrAMissingFile) {
  const PluginCase& p = GetParam();
  Write("model.txt", "not a model");
  Write("out.rav", "old");
  ASSERT_EQ(t->RPCSetDestinationFilename(Path("out.rav").c_str()), 1);
  for (const std::string& source : {std::string("model.txt"), "missing" + std::string(p.sourceEnding)}) {
    ASSERT_EQ(t->RPCSetSourceFilename(Path(source).c_str()), 1);
    EXPECT_EQ(t->RPCDoGenerate(), 0) << source;
    ASSERT_FALSE(g_boxes.empty());
    EXPECT_EQ(g_boxes.back(), std::make_pair(std::string(p.caption), std::string("Sorry. Generation failed.")));
  }
  EXPECT_EQ(ReadFile(Path("out.rav")), "old");
}

// While a conversion runs (here: inside its closing message box) the plug-in answers nothing else.
TEST_P(ConverterPlugins, RefuseEveryCallDuringAConversion) {
  ASSERT_EQ(t->RPCSetSourceFilename(Path("missing.any").c_str()), 1);
  ASSERT_EQ(t->RPCSetDestinationFilename(Path("out.rav").c_str()), 1);
  std::vector<int> answers;
  g_onMessage = [&] {
    char buffer[RPC_TEXT_SIZE];
    answers = {t->RPCInitialise(""),         t->RPCTerminate(),
               t->RPCGetRPCVersion(buffer),  t->RPCGetDescription(buffer),
               t->RPCSetSourceFilename("x"), t->RPCGetSourceFilename(buffer),
               t->RPCSetDestinationFilename("y"), t->RPCGetDestinationFilename(buffer),
               t->RPCIsConfigDialogAvailable(), t->RPCLaunchConfigDialog(),
               t->RPCIsGenerateAvailable(),  t->RPCDoGenerate()};
  };
  EXPECT_EQ(t->RPCDoGenerate(), 0);
  EXPECT_EQ(answers, std::vector<int>(12, 0));
  g_onMessage = nullptr;
  EXPECT_EQ(Text(t->RPCGetSourceFilename), Path("missing.any"));
}

INSTANTIATE_TEST_SUITE_P(All, ConverterPlugins, ::testing::ValuesIn(kPlugins),
                         [](const auto& info) { return std::string(info.param.file).substr(0, std::strlen(info.param.file) - 8); });

TEST(ConverterLoader, BindsOnlyConvertersOfThePluginsFolder) {
  CRConverterLoader loader;
  EXPECT_EQ(loader.CLLoad(""), 0);
  EXPECT_EQ(loader.CLLoad("teststream_rsi.dll"), 0);  // a stream plug-in is no converter
  EXPECT_EQ(loader.CLLoad("absent_rpc.dll"), 0);
  EXPECT_EQ(loader.CLTable(), nullptr);
  // Of a path only the file name counts: the plug-in comes from the plugins folder.
  ASSERT_EQ(loader.CLLoad("/somewhere/else/IMPORT3DS_RPC.DLL"), 1);
  EXPECT_NE(loader.CLLoadedPath().find("/plugins/"), std::string::npos);
  EXPECT_NE(loader.CLTable(), nullptr);
  loader.CLUnload();
  EXPECT_EQ(loader.CLTable(), nullptr);
}

}  // namespace
