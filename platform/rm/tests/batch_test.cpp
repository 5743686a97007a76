// Steady mesh builders are drawn from one batch: the picture stays the same, and any change
// (a face, a frame's pose, a visual taken away) shows in the very next render.
#include <vector>

#include "rmtest.h"

namespace rmtest {
namespace {

using Batch = RmScene;

TEST_F(Batch, SteadyMeshesJoinTheBatchAndEachChangeShowsInTheNextRender) {
  // Red left, green right, and a keyed texture in the middle whose top half is keyed out.
  IDirect3DRMFrame *redFrame = nullptr, *greenFrame = nullptr;
  IDirect3DRMMeshBuilder* red = Mesh(-1, 0, 4, &redFrame);
  IDirect3DRMMeshBuilder* green = Mesh(1, 0, 4, &greenFrame);
  IDirect3DRMMeshBuilder* keyed = Mesh(0, 0, 4);
  for (IDirect3DRMMeshBuilder* m : {red, green, keyed}) m->SetQuality(D3DRMRENDER_UNLITFLAT);
  Facing(red, 0, 0, 0, 0.3f, {1, 0, 0});
  Facing(green, 0, 0, 0, 0.3f, {0, 1, 0});
  // v = 0 blue, above it the key.
  IDirect3DRMTexture* texture = Texture(1, 2, {0x0000FF, 0xFF00FF});
  texture->SetDecalTransparency(1);
  texture->SetDecalTransparentColor(0xFF00FF);
  Facing(keyed, 0, 0, 0, 0.3f, {1, 1, 1}, texture);
  texture->Release();

  const int leftX = 32 - 16, rightX = 32 + 16, up = 32 - 10;
  auto picture = [&] { return std::vector<uint32_t>{At(leftX, 32), At(rightX, 32), At(32, 36), At(32, 28)}; };
  Render();
  const std::vector<uint32_t> first = picture();
  EXPECT_TRUE(Near(first[0], 0xFF0000));
  EXPECT_TRUE(Near(first[1], 0x00FF00));
  EXPECT_TRUE(Near(first[2], 0x0000FF));
  EXPECT_TRUE(Near(first[3], kBackground));
  for (int i = 0; i < RMStepsToJoinBatch(); ++i) Render();
  EXPECT_EQ(RMBatchedMeshes(device_), 3);
  EXPECT_EQ(picture(), first);

  // A face's colour, a frame's place, a visual taken away: each leaves the batch at once.
  red->GetFace(0)->SetColorRGB(1, 1, 0);
  red->GetFace(1)->SetColorRGB(1, 1, 0);
  Render();
  EXPECT_TRUE(Near(At(leftX, 32), 0xFFFF00));
  EXPECT_EQ(RMBatchedMeshes(device_), 2);
  greenFrame->SetPosition(root_, 1, 0.6f, 4);
  Render();
  EXPECT_TRUE(Near(At(rightX, 32), kBackground));
  EXPECT_TRUE(Near(At(rightX, up), 0x00FF00));
  EXPECT_EQ(RMBatchedMeshes(device_), 1);
  IDirect3DRMFrame* keyedFrame = root_->Children().back();
  keyedFrame->DeleteVisual(keyed);
  Render();
  EXPECT_TRUE(Near(At(32, 36), kBackground));
  EXPECT_EQ(RMBatchedMeshes(device_), 0);

  // Steady again, they join again; one that keeps changing waits longer each time.
  for (int i = 0; i < RMStepsToJoinBatch(1); ++i) Render();
  EXPECT_EQ(RMBatchedMeshes(device_), 2);
  EXPECT_TRUE(Near(At(leftX, 32), 0xFFFF00));
  EXPECT_TRUE(Near(At(rightX, up), 0x00FF00));
  EXPECT_TRUE(Near(At(32, 36), kBackground));
  red->GetFace(0)->SetColorRGB(1, 0, 0);
  for (int i = 0; i <= RMStepsToJoinBatch(1); ++i) Render();
  EXPECT_EQ(RMBatchedMeshes(device_), 1);
  EXPECT_TRUE(Near(At(leftX + 2, 34), 0xFF0000));  // the first face of the quad
}

}  // namespace
}  // namespace rmtest
