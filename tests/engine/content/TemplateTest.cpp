// Templates, nested templates with overrides, scenes from the project file, and copies of
// live objects: every copy is whole and its internal references point into itself.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/content/Instantiate.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/content/Project.h"
#include "engine/runtime/Log.h"
#include "engine/scene/World.h"
#include "tests/engine/content/ContentTestTypes.h"

namespace engine::test {
namespace {

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTypes();
        Layers::Define("Props");
        Resources::SetRoot(GoodContent());
        // The log is not a member of the fixture, so entries from an earlier test in the same
        // process would still be in it.
        HookLog().clear();
    }
    // The root is static state, so it is put back here to keep this content folder from reaching
    // later tests.
    void TearDown() override { Resources::SetRoot({}); }

    // Follows a slash-separated path below `go`, such as "Trunk/Top". Gives null when the path
    // does not resolve, so check the result before using it where the path is in doubt.
    static GameObject* Child(GameObject* go, std::string_view path) {
        Transform* t = go->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }

    // Declared before m_World, so it is constructed first and destroyed last and is there for the
    // world's whole life.
    LogCapture m_Log;
    World m_World;
};

TEST_F(TemplateTest, TwoCopiesAreIndependentAndPointIntoThemselves) {
    AssetRef<ObjectTemplate> forest = Resources::Load<ObjectTemplate>("Levels/Forest");
    ASSERT_TRUE(forest);
    // The streamed part runs only when the expectation fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(m_Log.Lines().empty()) << m_Log.Lines().front().msg;
    // Both copies are placed before either is checked, so a reference in the first that the second
    // placement redirected would show.
    GameObject* a = Instantiate(forest);
    GameObject* b = Instantiate(forest);
    ASSERT_TRUE(a && b);
    for (GameObject* copy : {a, b}) {
        SCOPED_TRACE(copy == a ? "first copy" : "second copy");
        EXPECT_EQ(copy->tag(), "Level");
        // Looked up by name, so the test does not depend on which slot Define gave the layer.
        EXPECT_EQ(copy->layer(), Layers::NameToLayer("Props"));
        auto* root = copy->GetComponent<TestMover>();
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->m_Pivots.size(), 2u);
        // Each copy has its own "Pivots/P0", so only comparing addresses shows that the reference
        // stays in this copy.
        EXPECT_EQ(root->m_Pivots[0].m_Point.Get(), &Child(copy, "Pivots/P0")->transform());
        EXPECT_EQ(root->m_Pivots[1].m_Point.Get(), &Child(copy, "Pivots/P1")->transform());
        EXPECT_EQ(root->m_Pivots[1].m_Wait, 2.f);

        GameObject* left = Child(copy, "LeftTree");
        GameObject* right = Child(copy, "RightTree");
        ASSERT_TRUE(left && right);
        auto* leftMover = left->GetComponent<TestMover>();
        auto* rightMover = right->GetComponent<TestMover>();
        // The nested template's own references land in its placement.
        EXPECT_EQ(leftMover->m_Target.Get(), &Child(left, "Trunk/Top")->transform());
        EXPECT_EQ(leftMover->m_Owner.Get(), left);
        EXPECT_EQ(leftMover->m_Speed, 1.5f);
        // Overrides of the second placement: a value, a reference into the outer file, an
        // inactive child with a patched label, and an added child.
        EXPECT_EQ(rightMover->m_Speed, 9.f);
        EXPECT_EQ(rightMover->m_Target.Get(), &Child(copy, "Pivots/P0")->transform());
        EXPECT_EQ(rightMover->m_Owner.Get(), right);
        GameObject* rightTop = Child(right, "Trunk/Top");
        EXPECT_FALSE(rightTop->activeSelf());
        EXPECT_EQ(rightTop->GetComponent<TestMover>()->m_Label, "right top");
        EXPECT_EQ(rightTop->GetComponent<TestMover>()->m_Buddy.Get(), rightMover);
        // The same child in the left placement keeps the template's label, so the patch touched
        // one placement only.
        EXPECT_EQ(Child(left, "Trunk/Top")->GetComponent<TestMover>()->m_Label, "top");
        auto* branch = Child(right, "Trunk/Branch")->GetComponent<TestDerived>();
        ASSERT_NE(branch, nullptr);
        EXPECT_EQ(branch->m_Extra, 4);
        // This reference goes from a child added to the right placement over to the left one, and
        // must still land in the same copy.
        EXPECT_EQ(branch->m_Buddy.Get(), leftMover);
        EXPECT_EQ(Child(left, "Trunk")->transform().localPosition(), Vector3(0, 1, 0));
        EXPECT_EQ(right->transform().localPosition(), Vector3(3, 0, 0));

        // Bindings call the copy's own components.
        ASSERT_EQ(root->m_OnPress.size(), 2u);
        EXPECT_EQ(root->m_OnPress[0].target.Get(), leftMover);
        // Runs once per copy. In the first pass, a binding that called into the second copy would
        // leave the counts read below unchanged.
        InvokeAll(root->m_OnPress);
        EXPECT_EQ(leftMover->m_Count, 3);
        EXPECT_EQ(rightMover->m_Count, 1);
    }
    // Assets stay shared between copies and with the cache.
    const TestData* data = a->GetComponent<TestMover>()->m_Data.Get();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data, b->GetComponent<TestMover>()->m_Data.Get());
    EXPECT_EQ(data, Resources::Load<TestData>("Data/Puzzle").Get());
    EXPECT_EQ(data->m_Value, 7);
    // Asserted because the next line dereferences it.
    ASSERT_TRUE(data->m_Next);
    EXPECT_EQ(data->m_Next->m_Value, 8);
    // The path has the extension that the load call left out; the name is the file name without
    // it.
    EXPECT_EQ(data->path(), "Data/Puzzle.json");
    EXPECT_EQ(data->name(), "Puzzle");
    // Authored values of the root component.
    const TestMover* root = a->GetComponent<TestMover>();
    EXPECT_EQ(root->m_Mode, MoveMode::Run);
    EXPECT_EQ(root->m_Tint, Color(1, 0, 0, 1));
    EXPECT_EQ(root->m_Curve.length(), 2);
    EXPECT_EQ(root->m_Curve.postWrapMode(), WrapMode::Loop);
    // An infinite tangent makes a curve step, so it has to come through loading intact, although
    // JSON has no number for infinity.
    EXPECT_TRUE(std::isinf(root->m_Curve.keys()[1].outTangent));

    // Destroying one copy leaves the other whole.
    Object::Destroy(a);
    // The step gives the world a frame to finish the destruction before the other copy is checked.
    m_World.Step(0.25f);
    EXPECT_EQ(b->GetComponent<TestMover>()->m_Pivots[0].m_Point.Get(), &Child(b, "Pivots/P0")->transform());
}

TEST_F(TemplateTest, HooksRunDepthFirstAfterTheWholeTreeExists) {
    AssetRef<ObjectTemplate> tree = Resources::Load<ObjectTemplate>("Levels/Common/Tree");
    ASSERT_TRUE(tree);
    // Awake and OnEnable run back to back for one object before the next gets its turn, parent
    // first, so Tree is already enabled when Top wakes.
    const std::vector<std::string> expected = {"Tree.Awake", "Tree.OnEnable", "Top.Awake", "Top.OnEnable"};
    GameObject* go = Instantiate(*tree, Vector3(1, 2, 3), Quaternion::identity);
    EXPECT_EQ(HookLog(), expected);
    EXPECT_EQ(go->transform().position(), Vector3(1, 2, 3));

    // An inactive object's components wait for it to be activated.
    HookLog().clear();
    AssetRef<ObjectTemplate> forest = Resources::Load<ObjectTemplate>("Levels/Forest");
    GameObject* f = Instantiate(forest);
    // Only the active one of the two "Top" objects has woken.
    EXPECT_EQ(std::count(HookLog().begin(), HookLog().end(), "Top.Awake"), 1);
    // Entries from this index on come from the activation alone.
    const size_t before = HookLog().size();
    Child(f, "RightTree/Trunk/Top")->SetActive(true);
    // Two new entries match the Awake and OnEnable pair of a single object. Asserted because the
    // next line indexes the log.
    ASSERT_EQ(HookLog().size(), before + 2);
    EXPECT_EQ(HookLog()[before], "Top.Awake");
}

TEST_F(TemplateTest, ProjectScenesLoadByBuildIndex) {
    std::vector<Problem> problems;
    auto project = Project::Load(GoodContent(), problems);
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(project->Link("store"), "https://example.com/store");
    EXPECT_EQ(project->adConfigFile(), GoodContent() / "Config/Ads.json");
    EXPECT_EQ(project->SceneIndex("Other"), 1);
    project->Install(m_World);
    ASSERT_TRUE(m_World.LoadSceneNow(0));
    EXPECT_EQ(m_World.activeScene().name(), "Main");
    const auto roots = m_World.activeScene().GetRootGameObjects();
    ASSERT_EQ(roots.size(), 2u);
    // The reference runs from one root object into the tree of the other, so both must exist
    // before it can be resolved.
    EXPECT_EQ(roots[0]->GetComponent<TestMover>()->m_Target.Get(), &Child(roots[1], "Trunk")->transform());

    // LoadSceneNow has the scene in place when it returns; this request is checked only after a
    // Step. SceneManager is given no world, yet the request reaches m_World.
    SceneManager::LoadScene(1);
    m_World.Step(0.25f);
    ASSERT_EQ(m_World.activeScene().GetRootGameObjects().size(), 1u);
    EXPECT_EQ(m_World.activeScene().GetRootGameObjects()[0]->name(), "Alone");
    EXPECT_FALSE(m_World.LoadSceneNow(2));
}

TEST_F(TemplateTest, ASceneThatCannotLoadFailsWithOneLine) {
    TempDir dir;
    WriteFile(dir.Path() / "project.json",
              R"({"type": "Project", "scenes": [{"name": "Broken", "path": "Scenes/Broken"}]})");
    // The scene file exists and is valid JSON; only the template it names is missing, so the
    // failure comes from placing the object.
    WriteFile(dir.Path() / "Scenes/Broken.json",
              R"({"type": "Scene", "objects": [{"template": "Missing"}]})");
    std::vector<Problem> problems;
    auto project = Project::Load(dir.Path(), problems);
    // The project itself still loads, since the missing template matters only once the scene is
    // loaded.
    ASSERT_NE(project, nullptr);
    project->Install(m_World);
    EXPECT_FALSE(m_World.LoadSceneNow(0));
    EXPECT_TRUE(m_World.sceneLoadFailed());
    // The message holds the file, a JSON pointer to the field and then the cause:
    // /objects/0/template is the "template" field of the first object. generic_string() keeps the
    // slashes forward on every platform.
    EXPECT_EQ(project->sceneError(),
              (dir.Path() / "Scenes/Broken.json").generic_string() +
                  ": /objects/0/template: cannot place template 'Missing': no asset file at 'Missing'");
}

TEST_F(TemplateTest, LiveCopiesRemapInternalReferencesOnly) {
    GameObject* outside = GameObject::Create("Outside");
    GameObject* root = GameObject::Create("Root");
    root->transform().SetLocalPosition({1, 0, 0});
    GameObject* child = GameObject::Create("Child", &root->transform());
    // The inactive flag here and the disabled component below are state the copy must carry over.
    child->SetActive(false);
    auto* rootMover = root->AddComponent<TestMover>();
    auto* childMover = child->AddComponent<TestMover>();
    // Together these references point down to a child, out of the tree, to the root itself from
    // inside a list entry, and from the child back up to a component.
    rootMover->m_Target = &child->transform();
    rootMover->m_Owner = outside;
    rootMover->m_Pivots = {{&root->transform(), 1.f}};
    rootMover->m_Speed = 4;
    childMover->m_Buddy = rootMover;
    childMover->SetEnabled(false);

    GameObject* copy = Instantiate(*root);
    ASSERT_NE(copy, nullptr);
    GameObject* copyChild = Child(copy, "Child");
    auto* m = copy->GetComponent<TestMover>();
    EXPECT_EQ(m->m_Target.Get(), &copyChild->transform());
    EXPECT_EQ(m->m_Owner.Get(), outside);  // outside the copied tree: kept
    EXPECT_EQ(m->m_Pivots[0].m_Point.Get(), &copy->transform());
    EXPECT_EQ(m->m_Speed, 4.f);
    EXPECT_EQ(copyChild->GetComponent<TestMover>()->m_Buddy.Get(), m);
    EXPECT_FALSE(copyChild->activeSelf());
    EXPECT_FALSE(copyChild->GetComponent<TestMover>()->enabled());
    EXPECT_EQ(copy->transform().position(), Vector3(1, 0, 0));
    EXPECT_EQ(childMover->m_Buddy.Get(), rootMover);  // the original is untouched
}

}  // namespace
}  // namespace engine::test
