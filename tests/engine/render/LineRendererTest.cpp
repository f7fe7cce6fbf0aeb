// Line renderers: point count and setting points, with bad indices refused.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/LineRenderer.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

TEST(LineRendererTest, PointsAreSetWithinTheCount) {
    World world;
    auto* line = GameObject::Create("Rope")->AddComponent<LineRenderer>();
    // Raising the count fills the new points with zero, so they can be read before they are set.
    line->SetPositionCount(3);
    EXPECT_EQ(line->GetPosition(2), Vector3::zero);

    line->SetPosition(1, {1, 2, 3});
    EXPECT_EQ(line->GetPosition(1), Vector3(1, 2, 3));

    const std::vector<Vector3> nodes = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    line->SetPositions(nodes);
    EXPECT_EQ(line->positionCount(), 3) << "the count stays; extra points are ignored";
    EXPECT_EQ(line->GetPosition(2), Vector3(3, 0, 0));
    // A shorter list overwrites only the points it has: index 0 changes and index 1 keeps (2, 0,
    // 0).
    line->SetPositions(std::vector<Vector3>{{9, 9, 9}});
    EXPECT_EQ(line->GetPosition(0), Vector3(9, 9, 9));
    EXPECT_EQ(line->GetPosition(1), Vector3(2, 0, 0));

    LogCapture log;
    // With three points the valid indices are 0 to 2. One past the end and a negative index are
    // each refused with a warning, and neither grows the line.
    line->SetPosition(3, {5, 5, 5});
    line->SetPosition(-1, {5, 5, 5});
    EXPECT_EQ(log.Count(LogLevel::Warning, "'Rope'"), 2);
    EXPECT_EQ(line->positionCount(), 3);

    line->SetPositionCount(1);
    EXPECT_EQ(line->positions().size(), 1u);
    line->SetPositionCount(-4);
    EXPECT_EQ(line->positionCount(), 0);
    // The count is clamped at both ends, so an absurd request cannot ask for a billion points of
    // memory.
    line->SetPositionCount(1 << 30);
    EXPECT_EQ(line->positionCount(), LineRenderer::kMaxPositions);
}

}  // namespace
