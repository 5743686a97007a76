// The player's commands against what its project allows, on a running world.
#include <gtest/gtest.h>

#include <vector>

#include "corekit/registry.h"
#include "lumbrixapp.h"
#include "mainframe.h"
#include "platform/ui/harness.h"
#include "playercommands.h"
#include "support/playerscratch.h"
#include "worldhost/display.h"

namespace {

struct Case {
  int id;
  bool nothingAllowed, allAllowed;  // enabled when the project allows nothing, and everything
};

// With the world running, nothing selected, outside design mode.
const Case kCases[] = {
    {32816, false, true},   // open world
    {32817, false, true},   // save as
    {32818, false, true},   // save
    {32829, false, true},   // new world
    {32871, false, true},
    {32865, false, true},   // current world
    {32847, false, false},  // current room: design mode too
    {32832, false, false},  // autosave: never
    {32863, false, false},  // normaliser: never
    {32882, true, true},    // find/open/run
    {32888, true, true},    // ping user
    {32889, false, false},  // room under cursor: nothing selected
    {32890, false, false},  // quick edit: nothing selected
    {32885, false, false},  // "Lumbrix...": no handler
    {32884, false, false},  // the desktop's commands the player does not have
    {32891, false, false},
    {32895, false, false},
    {32864, true, true},    // reload a named world
    {32795, true, true},    // delete: refused by its handler, not by its rule
};

TEST(PlayerCommands, WhatTheProjectAllowsGatesTheCommands) {
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all);
    RMUProject project = lvtest::SampleProject();
    project.allowEdit = project.allowSave = project.allowNewWorld = all ? 1 : 0;
    const std::string path = lvtest::WriteProject(lvtest::FreshFolder("commands"), project);
    platform::ui::TestSeams seams;
    CLumbrixApp app(DKOptions{path, 0, 0});
    ASSERT_TRUE(app.InitInstance());
    app.OnIdle(0);
    app.OnIdle(1);
    ASSERT_EQ(app.Display()->RDGetLoadType(), 1);
    const DKCommandMaps& commands = app.Commands();
    for (const Case& c : kCases) EXPECT_EQ(commands.State(c.id).enabled, all ? c.allAllowed : c.nothingAllowed) << c.id;

    // Design mode through the player's toggle; the current room follows it where editing is allowed.
    ASSERT_TRUE(commands.Run(32789));
    EXPECT_TRUE(app.Display()->RDIsDesignMode());
    EXPECT_EQ(commands.State(32847).enabled, all);
    ASSERT_TRUE(commands.Run(32789));
    EXPECT_FALSE(app.Display()->RDIsDesignMode());

    seams.prompter.Answer(platform::ui::IDNO);
    app.MainFrame()->CloseDocument();
    app.ExitInstance();
    RMUSetMenuBase("");
  }
}

}  // namespace
