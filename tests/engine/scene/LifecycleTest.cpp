// Lifecycle order, destruction timing and lookups of the scene layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Log.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

// Checks hook order, destruction timing, scene loading and object lookups by driving a World step
// by step. Recorder turns its hooks into labelled strings, and Note sends them through this global
// pointer to the running fixture's log, since components have no reference to the fixture. SetUp
// must point it at the log before a test creates recorders; while it is null, notes are dropped.
// Tests then compare the whole log with an exact sequence, so an extra hook fails them just as a
// missing one does.
std::vector<std::string>* g_Log = nullptr;

void Note(const std::string& s) {
    if (g_Log) g_Log->push_back(s);
}

class Recorder : public Behaviour {
public:
    // The default label lets AddComponent<Recorder>() work without arguments; tests with several
    // recorders pass distinct labels to tell their lines apart.
    explicit Recorder(std::string l = "r") : label(std::move(l)) {}
    std::string label;
    void Awake() override { Note(label + ".Awake"); }
    void OnEnable() override { Note(label + ".OnEnable"); }
    // Start and Update carry the frame number, so a test can tell a hook that ran a frame late
    // from one that ran on time.
    void Start() override { Note(label + ".Start@" + std::to_string(Time::frameCount())); }
    void Update() override { Note(label + ".Update@" + std::to_string(Time::frameCount())); }
    void LateUpdate() override { Note(label + ".LateUpdate"); }
    void OnDisable() override { Note(label + ".OnDisable"); }
    void OnDestroy() override { Note(label + ".OnDestroy"); }
};

// Has no per-frame hooks: must never land in the update lists.
class Quiet : public Behaviour {};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { g_Log = &log; }
    // The world is destroyed with the fixture, after TearDown, so hooks that fire during its
    // teardown find a null pointer and write nothing.
    void TearDown() override { g_Log = nullptr; }
    std::vector<std::string> log;
    World world;
};

Recorder* AddRecorder(GameObject* go, const std::string& label) { return go->AddComponent<Recorder>(label); }

TEST_F(SceneTest, StartRunsBeforeFirstUpdateInTheNextFrame) {
    GameObject* go = GameObject::Create("a");
    AddRecorder(go, "b");
    world.Step(0.25f);
    world.Step(0.25f);
    // Awake and OnEnable have no frame number because they run inside AddComponent, before the
    // first Step. Start comes once, in frame 1, ahead of that frame's Update.
    const std::vector<std::string> expected = {"b.Awake",      "b.OnEnable", "b.Start@1",   "b.Update@1",
                                               "b.LateUpdate", "b.Update@2", "b.LateUpdate"};
    EXPECT_EQ(log, expected);
}

TEST_F(SceneTest, InactiveObjectGetsHooksWhenFirstActivated) {
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("child", &parent->transform());
    // The child's own flag was never cleared; the inactive parent alone holds back Awake and
    // OnEnable.
    auto* r = child->AddComponent<Recorder>();
    world.Step(0.25f);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(child->activeInHierarchy());

    parent->SetActive(true);
    // No Step comes between, so activating the parent runs the postponed hooks of its child
    // synchronously.
    EXPECT_EQ(log, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    log.clear();
    parent->SetActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"r.OnDisable"}));
    log.clear();
    // Disabling while the object is already inactive logs nothing, since OnDisable ran when the
    // parent was switched off.
    r->SetEnabled(false);
    parent->SetActive(true);  // disabled component: no OnEnable
    EXPECT_TRUE(log.empty());
    world.Step(0.25f);
    EXPECT_TRUE(log.empty()) << "a disabled component never starts or updates";
}

TEST_F(SceneTest, DestroyIsCarriedOutAtTheEndOfTheFrame) {
    GameObject* go = GameObject::Create("doomed");
    GameObject* child = GameObject::Create("child", &go->transform());
    auto* r = AddRecorder(child, "c");
    // A Ref turns false once its object is gone, so the test can observe the destruction without
    // touching a raw pointer that may dangle.
    Ref<GameObject> ref(go);
    Ref<Recorder> compRef(r);
    world.Step(0.25f);
    log.clear();

    Object::Destroy(go);
    Object::Destroy(go);  // harmless
    EXPECT_TRUE(ref) << "alive until the end of the frame";
    EXPECT_EQ(GameObject::Find("doomed"), go);
    world.Step(0.25f);  // still updates in the frame of its destruction, then goes
    EXPECT_FALSE(ref);
    EXPECT_FALSE(compRef);
    EXPECT_EQ(GameObject::Find("doomed"), nullptr);
    // The single OnDisable and OnDestroy show that the second Destroy call added nothing. The
    // recorder sits on the child, so destroying the parent takes its subtree along.
    EXPECT_EQ(log, (std::vector<std::string>{"c.Update@2", "c.LateUpdate", "c.OnDisable", "c.OnDestroy"}));
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST_F(SceneTest, DestroyingOneComponentKeepsTheObject) {
    GameObject* go = GameObject::Create("keep");
    auto* r = AddRecorder(go, "x");
    auto* q = go->AddComponent<Quiet>();
    world.Step(0.25f);
    log.clear();
    Object::Destroy(r);
    world.Step(0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"x.Update@2", "x.LateUpdate", "x.OnDisable", "x.OnDestroy"}));
    // From here r dangles, so the lookup is compared with null and r itself is not used again.
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(go->GetComponent<Quiet>(), q);
}

TEST_F(SceneTest, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Behaviour {
        // Without this flag the second frame would add another recorder, whose Awake and OnEnable
        // would spoil the expected log.
        bool done = false;
        void Update() override {
            if (done) return;
            done = true;
            AddRecorder(&gameObject(), "late");
        }
    };
    GameObject* go = GameObject::Create("s");
    go->AddComponent<Spawner>();
    world.Step(0.25f);
    world.Step(0.25f);
    // Awake and OnEnable run at once inside the spawner's Update in frame 1, but that frame gives
    // the newcomer neither Start, Update nor LateUpdate.
    EXPECT_EQ(log, (std::vector<std::string>{"late.Awake", "late.OnEnable", "late.Start@2", "late.Update@2",
                                             "late.LateUpdate"}))
        << "starts in the frame after it was enabled";
}

TEST_F(SceneTest, FindersRespectActiveStateAndTags) {
    GameObject* a = GameObject::Create("Pivot");
    GameObject* b = GameObject::Create("Pivot");
    GameObject* c = GameObject::Create("Hidden");
    a->SetTag("Player");
    b->SetTag("Player");
    c->SetTag("Player");
    c->SetActive(false);
    GameObject::Create("Child", &a->transform());
    // Two active objects share this name, and the one created first is returned; the tag lookup
    // below picks the same one.
    EXPECT_EQ(GameObject::Find("Pivot"), a);
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
    EXPECT_EQ(GameObject::Find("Pivot/Child"), GameObject::Find("Child"));
    EXPECT_EQ(GameObject::FindWithTag("Player"), a);
    // Three objects carry the tag, but the inactive one is left out, giving 2.
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 2u);
    a->AddComponent<Quiet>();
    c->AddComponent<Quiet>();
    EXPECT_EQ(world.FindObjectsOfType<Quiet>().size(), 1u);
    // Passing true includes components on inactive objects, which adds the one on Hidden.
    EXPECT_EQ(world.FindObjectsOfType<Quiet>(true).size(), 2u);
}

TEST_F(SceneTest, SceneLoadReplacesTheSceneButKeepsPersistentObjects) {
    // The loader is a pair of callbacks: the first gives the scene name for an index, or nullopt
    // when there is no such scene, and the second builds the content.
    world.SetSceneLoader({[](int i) -> std::optional<std::string> {
                              if (i < 0 || i > 1) return std::nullopt;
                              return i == 0 ? "Loader" : "Gameplay";
                          },
                          [](int i, Scene&) {
                              GameObject::Create(i == 0 ? "LoaderThing" : "GameplayThing");
                              return true;
                          }});
    ASSERT_TRUE(world.LoadSceneNow(0));
    GameObject* keeper = GameObject::Create("Keeper");
    DontDestroyOnLoad(keeper);
    // Held as a Ref because the scene change frees the object, and the test then asks whether it
    // is gone.
    Ref<GameObject> loaderThing(GameObject::Find("LoaderThing"));
    ASSERT_TRUE(loaderThing);

    SceneManager::LoadScene(1);
    EXPECT_TRUE(loaderThing) << "the load happens at the end of the frame";
    world.Step(0.25f);
    EXPECT_FALSE(loaderThing);
    EXPECT_NE(GameObject::Find("GameplayThing"), nullptr);
    EXPECT_EQ(GameObject::Find("Keeper"), keeper);
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Gameplay");
    // The name callback returns nullopt for 7, so the load fails before the current scene is torn
    // down.
    EXPECT_FALSE(world.LoadSceneNow(7));
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 1) << "an unknown index keeps the scene";
}

TEST_F(SceneTest, DeferredTreeRunsHooksDepthFirstAfterTheTreeIsBuilt) {
    GameObject* root = world.CreateDeferred("root", nullptr);
    GameObject* a = world.CreateDeferred("a", &root->transform());
    GameObject* a1 = world.CreateDeferred("a1", &a->transform());
    GameObject* b = world.CreateDeferred("b", &root->transform());
    // Recorders are added in the order b, a1, root, a, unlike the tree, so the expected sequence
    // can come from the hierarchy alone.
    AddRecorder(b, "b");
    AddRecorder(a1, "a1");
    AddRecorder(root, "root");
    AddRecorder(a, "a");
    EXPECT_TRUE(log.empty());
    world.Activate(root);
    // Each object gets Awake and OnEnable together before its children are visited, and a1 comes
    // before b because a's subtree is finished first.
    EXPECT_EQ(log, (std::vector<std::string>{"root.Awake", "root.OnEnable", "a.Awake", "a.OnEnable",
                                             "a1.Awake", "a1.OnEnable", "b.Awake", "b.OnEnable"}));
}

TEST_F(SceneTest, ASceneAskingForItselfAsItLoadsIsRefused) {
    int builds = 0;
    world.SetSceneLoader({[](int i) -> std::optional<std::string> {
                              if (i < 0 || i > 1) return std::nullopt;
                              return i == 0 ? "Loader" : "Gameplay";
                          },
                          [&builds](int i, Scene&) {
                              ++builds;
                              if (i == 1) SceneManager::LoadScene(1);  // content that loads its own scene
                              return true;
                          }});
    ASSERT_TRUE(world.LoadSceneNow(0));
    // Hides the fixture's log of hook strings; this one captures engine messages.
    engine::LogCapture log;
    SceneManager::LoadScene(1);
    SceneManager::LoadScene(1);  // asked twice before it loads
    // The first request is accepted and waits for the end of the frame; the second is refused
    // straight away, before a Step.
    EXPECT_EQ(log.Count(LogLevel::Error, "loading already"), 1);
    // The first step builds scene 1, whose content asks for itself and is refused. The further
    // steps give a reload loop the chance to show: it would push builds past 2 and log more
    // errors.
    for (int i = 0; i < 5; ++i) world.Step(0.25f);
    EXPECT_EQ(builds, 2) << "the loader, then the gameplay scene once";
    EXPECT_EQ(log.Count(LogLevel::Error, "loading already"), 2);
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 1);
}

}  // namespace

namespace {

// A second base puts the interface part of the component at an offset from its Component part.
struct Tagged {
    // Makes the type polymorphic, as a dynamic_cast from a component to this unrelated base
    // requires.
    virtual ~Tagged() = default;
    // Read back through the pointer a lookup returns: a pointer not adjusted to the Tagged part
    // would miss this value.
    int tagValue = 7;
};
// One component that has to answer for two bases, Quiet and Tagged, at different addresses.
class TaggedQuiet : public Quiet, public Tagged {};
class Marker : public Behaviour {};

}  // namespace

TEST_F(SceneTest, TypeLookupsAnswerWhatACastWouldPastTheInlineComponents) {
    GameObject* go = GameObject::Create("many");
    auto* r = AddRecorder(go, "a");
    auto* tq = go->AddComponent<TaggedQuiet>();
    auto* q = go->AddComponent<Quiet>();
    auto* m = go->AddComponent<Marker>();
    auto* r2 = AddRecorder(go, "b");
    GameObject* other = GameObject::Create("other");
    auto* lone = other->AddComponent<Quiet>();
    // Twice: the first answer fills the tables the second reads.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        // The cast shifts the pointer to the Tagged part, so this checks the adjusted address and
        // not just that something was found.
        EXPECT_EQ(go->GetComponent<Tagged>(), static_cast<Tagged*>(tq));
        EXPECT_EQ(go->GetComponent<Tagged>()->tagValue, 7);
        EXPECT_EQ(go->GetComponent<Quiet>(), tq) << "a derived type answers for its base, in order";
        EXPECT_EQ(go->GetComponents<Quiet>(), (std::vector<Quiet*>{tq, q}));
        EXPECT_EQ(go->GetComponents<Recorder>(), (std::vector<Recorder*>{r, r2}));
        EXPECT_EQ(go->GetComponent<Marker>(), m);
        // This object holds a Quiet but no Tagged, so an answer remembered from the other object
        // must not leak into this one.
        EXPECT_EQ(other->GetComponent<Tagged>(), nullptr);
        EXPECT_EQ(other->GetComponent<Quiet>(), lone);
        EXPECT_EQ(go->GetComponent<Transform>(), &go->transform());
        const GameObject* constGo = go;
        EXPECT_EQ(constGo->GetComponent<const Marker>(), m);
    }
    // The transform counts as a component, so the five added ones make six.
    EXPECT_EQ(go->components().size(), 6u);
    Object::Destroy(tq);
    world.Step(0.25f);
    EXPECT_EQ(go->GetComponent<Tagged>(), nullptr);
    EXPECT_EQ(go->GetComponents<Quiet>(), (std::vector<Quiet*>{q}));
    const std::vector<Component*> list = go->components();
    // Removing tq from the middle closes the gap and keeps the others in the order they were
    // added, which lookups by base type depend on.
    EXPECT_EQ(list, (std::vector<Component*>{&go->transform(), r, q, m, r2}));
    EXPECT_EQ(world.FindObjectsOfType<Quiet>(), (std::vector<Quiet*>{q, lone}));
}

#if defined(__SANITIZE_ADDRESS__)
// Components live in a pool; a freed slot is poisoned, so the sanitizer still reports its use.
TEST_F(SceneTest, UsingAFreedComponentIsStillCaughtBySanitizer) {
    GameObject* go = GameObject::Create("gone");
    auto* r = AddRecorder(go, "x");
    Object::Destroy(go);
    // The destruction is carried out at the end of this step; after it r points to a freed slot.
    world.Step(0.25f);
    g_Log = nullptr;
    // The write runs in a child process, so the sanitizer's abort does not end the test run.
    // Either report is accepted, for a poisoned pool slot or for freed heap memory.
    EXPECT_DEATH(r->label = "after", "use-after-poison|use-after-free");
}
#endif
