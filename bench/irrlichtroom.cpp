// The walled room of the world-step benchmark as Irrlicht triangles, each wall quad two triangles,
// walked on the same path. Built as C++17: Irrlicht's headers name constructors with template ids,
// which C++20 no longer accepts (g++ refuses them).
#include "irrlichtroom.h"

#include <irrlicht/irrlicht.h>

#include <initializer_list>

struct IrrlichtRoom::Impl {
  irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
  irr::scene::SMesh* mesh = new irr::scene::SMesh;
  irr::scene::ITriangleSelector* selector = nullptr;
  irr::scene::ISceneCollisionManager* collision = nullptr;
  irr::core::vector3df position{5, 1.4f, 5}, front{1, 0, 0};
  const float step;
  const int pathSteps;

  Impl(float side, float stepLength, int pathLength) : step(stepLength), pathSteps(pathLength) {
    using namespace irr;
    auto* buffer = new scene::SMeshBuffer;
    const core::vector3df corners[] = {{0, 0, 0}, {side, 0, 0}, {side, 0, side}, {0, 0, side}};
    for (int i = 0; i < 4; ++i) {
      const core::vector3df& a = corners[i];
      const core::vector3df& b = corners[(i + 1) % 4];
      const u16 base = static_cast<u16>(buffer->Vertices.size());
      for (const core::vector3df& p : {a, b, b + core::vector3df(0, 3, 0), a + core::vector3df(0, 3, 0)})
        buffer->Vertices.push_back(video::S3DVertex(p, core::vector3df(0, 0, 1), video::SColor(255, 255, 255, 255), {}));
      for (u16 k : {0, 1, 2, 0, 2, 3}) buffer->Indices.push_back(static_cast<u16>(base + k));
    }
    buffer->recalculateBoundingBox();
    mesh->addMeshBuffer(buffer);
    buffer->drop();
    mesh->recalculateBoundingBox();
    scene::ISceneManager* scene = device->getSceneManager();
    selector = scene->createTriangleSelector(mesh, nullptr);
    collision = scene->getSceneCollisionManager();
  }
  ~Impl() {
    selector->drop();
    mesh->drop();
    device->drop();
  }
  void Step(int i) {
    if (i % pathSteps == 0) {
      position = {5, 1.4f, 5};
      front = {1, 0, 0};
    }
    if (i % 20 == 19) {
      front.rotateXZBy(-0.5 * 180.0 / 3.14159265358979);
      return;
    }
    irr::core::triangle3df triangle;
    irr::core::vector3df hit;
    bool falling = false;
    irr::scene::ISceneNode* node = nullptr;
    position = collision->getCollisionResultPosition(selector, position, {1.0f, 1.4f, 1.0f}, front * step, triangle,
                                                     hit, falling, node, 0.0005f, {0, 0, 0});
  }
};


IrrlichtRoom::IrrlichtRoom(float side, float step, int pathSteps) : impl(std::make_unique<Impl>(side, step, pathSteps)) {}
IrrlichtRoom::~IrrlichtRoom() = default;
void IrrlichtRoom::Step(int i) { impl->Step(i); }
