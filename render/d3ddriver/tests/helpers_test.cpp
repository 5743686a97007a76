// The mesh helpers every builder uses: faces with and without textures, quads in their three
// modes, the unlit rule of decals on each path, and the helpers' failures.
#include <algorithm>

#include "dxstate.h"
#include "dxtest.h"

namespace dxtest {
namespace {

struct Helpers : public ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(d.Open());
    red = d.Loaded(d.Texture("red.bmp", kRed, kRed));
    texture = DXFindTexture(&red);
    ASSERT_NE(texture, nullptr);
  }
  IDirect3DRMMeshBuilder* NewMesh() {
    int mesh = -1;
    d.AddFrame(0, 0, 0, &mesh);
    IDirect3DRMMeshBuilder* builder = nullptr;
    EXPECT_TRUE(DXGetMeshBuilder(mesh, &builder));
    return builder;
  }
  Driver d;
  CRCompText red;
  IDirect3DRMTexture* texture = nullptr;
  const D3DVECTOR a{0, 0, 1}, b{0, 0, 0}, c{0, 1, 0}, e{0, 1, 1};
};

TEST_F(Helpers, QuadsMakeTwoOrFourFacesAndTheSkysModeInsetsItsCoordinates) {
  struct Case {
    int mode, backFaces, faces;
  };
  for (const Case& q : {Case{0, 0, 2}, {0, 1, 4}, {1, 1, 2}, {2, 1, 2}, {2, 0, 2}}) {
    d->VVSetBackFaces(q.backFaces);
    IDirect3DRMMeshBuilder* mesh = NewMesh();
    ASSERT_EQ(DXAddQuadFaces(&red, mesh, texture, &a, &b, &c, &e, 3, 3, q.mode), 1);
    EXPECT_EQ(mesh->GetFaceCount(), q.faces) << q.mode << " " << q.backFaces;
    float low = 10, high = -10;
    for (int f = 0; f < mesh->GetFaceCount(); ++f)
      for (int k = 0; k < 3; ++k) {
        float u = 0, v = 0;
        mesh->GetFace(f)->GetTextureCoordinates(k, &u, &v);
        low = std::min({low, u, v});
        high = std::max({high, u, v});
      }
    EXPECT_FLOAT_EQ(low, q.mode == 2 ? 0.005f : 0.0f) << q.mode;  // tiling 3 x 3 but for the sky
    EXPECT_FLOAT_EQ(high, q.mode == 2 ? 0.995f : 3.0f) << q.mode;
  }
}

TEST_F(Helpers, AFaceWithoutTextureKeepsItsColourAndADecalIsUnlitByThePathsRule) {
  // No texture: vertices and colour, no coordinates, and nothing to animate.
  IDirect3DRMMeshBuilder* mesh = NewMesh();
  ASSERT_EQ(DXAddVectorFace(&red, 0, 1, 0, mesh, nullptr, &a, &b, &c, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
                            0.5f),
            1);
  IDirect3DRMFace* face = mesh->GetFace(0);
  EXPECT_EQ(face->GetVertexCount(), 3);
  EXPECT_EQ(face->GetTexture(), nullptr);
  EXPECT_FLOAT_EQ(face->GetColor().y, 1.0f);
  float u = -1, v = -1;
  face->GetTextureCoordinates(0, &u, &v);
  EXPECT_FLOAT_EQ(u, 0.0f);

  // A decal on the surface path: the whole mesh builder goes unlit flat, faces made before too.
  CRCompText decal = red;
  decal.CTSetIsDecalOrLight(1);
  ASSERT_EQ(g_rw.clipperPath, 0);
  EXPECT_EQ(mesh->GetQuality(), D3DRMRENDER_GOURAUD);
  ASSERT_EQ(DXAddVectorFace(&decal, mesh, texture, &a, &b, &c, 0, 0, 0, 1, 1), 1);
  EXPECT_EQ(mesh->GetQuality(), D3DRMRENDER_UNLITFLAT);
  EXPECT_FLOAT_EQ(mesh->GetFace(1)->GetEmissive().x, 0.0f);
  // On the clipper path each decal face glows instead: white, or its colour when untextured.
  g_rw.clipperPath = 1;
  IDirect3DRMMeshBuilder* glowing = NewMesh();
  ASSERT_EQ(DXAddVectorFace(&decal, glowing, texture, &a, &b, &c, 0, 0, 0, 1, 1), 1);
  ASSERT_EQ(DXAddVectorFace(&decal, 0, 0, 1, glowing, nullptr, &a, &b, &c, 0, 0, 0, 0, 0, 0), 1);
  g_rw.clipperPath = 0;
  EXPECT_EQ(glowing->GetQuality(), D3DRMRENDER_GOURAUD);
  const D3DVECTOR white = glowing->GetFace(0)->GetEmissive(), blue = glowing->GetFace(1)->GetEmissive();
  EXPECT_FLOAT_EQ(white.x + white.y + white.z, 3.0f);
  EXPECT_FLOAT_EQ(blue.x + blue.y, 0.0f);
  EXPECT_FLOAT_EQ(blue.z, 1.0f);
}

TEST_F(Helpers, FailuresSetTheirCodeAndCommentAndANullFrameSetsNothing) {
  IDirect3DRMMeshBuilder* made = nullptr;
  const unsigned code = d.Error();
  const std::string comment = d.Comment();
  EXPECT_EQ(DXAddMeshNoRelease(nullptr, &made), 0);
  EXPECT_EQ(d.Error(), code);
  EXPECT_EQ(d.Comment(), comment);
  struct Case {
    const char* call;
    unsigned code;
    const char* comment;
  };
  const Case cases[] = {{"CreateFace", 867, "CreateFace() in DXAddVectorFace()"},
                        {"AddVertex", 867, "AddVertex() in DXAddVectorFace()"},
                        {"SetTexture", 403, "SetTexture() in DXAddVectorFace()"}};
  IDirect3DRMMeshBuilder* mesh = NewMesh();
  for (const Case& failing : cases) {
    RMInjectFailure(failing.call, RM_E_OUTOFMEMORY);
    EXPECT_EQ(DXAddVectorFace(&red, mesh, texture, &a, &b, &c, 0, 0, 0, 1, 1), 0);
    EXPECT_EQ(d.Error(), failing.code) << failing.call;
    EXPECT_EQ(d.Comment(), failing.comment);
  }
  RMClearFailures();
}

}  // namespace
}  // namespace dxtest
