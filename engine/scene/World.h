#pragma once
// The world runs the frame loop over every loaded object. One world is current at a time
// (the most recently constructed one that still lives); the static accessors of the
// engine (Time, GameObject::Find, SceneManager, Destroy) use it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/Routine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

struct Operation;

// Places in the frame where subsystems (animation, physics, render) hook in.
enum class FramePhase {
    AfterUpdate,  // after the update phase (physics steps here)
    Animation,    // state machines and timelines, before late-update hooks
    Render,       // desktop drawing
    AfterFrame,   // after pending destructions and scene loads
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The current world, or null.
    static World* Current() { return s_Current; }

    // Runs one frame of `dt` seconds of game time (scaled by timeScale).
    void Step(float dt);

    // Time of the current frame.
    double time() const { return m_Time; }
    float deltaTime() const { return m_DeltaTime; }
    float unscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    uint64_t frameCount() const { return m_FrameCount; }
    float timeScale() const { return m_TimeScale; }
    void SetTimeScale(float s) { m_TimeScale = s < 0 ? 0 : s; }
    // Which step of the frame is running (for diagnostics).
    const char* CurrentPhaseName() const { return m_PhaseName; }

    // Objects.
    GameObject* CreateGameObject(std::string name, Transform* parent);
    // Creates an object whose component hooks are held back until Activate(root) runs for
    // its tree, so a whole tree can be built before any hook sees it.
    GameObject* CreateDeferred(std::string name, Transform* parent);
    // Runs the held-back hooks of `root`'s subtree: depth-first, components in order.
    void Activate(GameObject* root);
    void QueueDestroy(Object* obj);
    // Called with every object whose destruction is asked for, while it is still whole (debug
    // inspection keeps their paths); null to stop. One observer for every world.
    static void SetDestroyObserver(std::function<void(const GameObject&)> observer);
    // Destroys every object now (hooks run); used at shutdown.
    void DestroyAll();
    // True while DestroyAll or a scene load tears objects down: what is missing then is going,
    // not missing from the content.
    bool isTearingDown() const { return m_TearingDown; }
    // Every live object in creation order.
    template <class F>
    void ForEachObject(F&& f) const {
        for (const auto& o : m_Objects) {
            if (o) f(*o);
        }
    }
    size_t ObjectCount() const { return m_ObjectCount; }

    // All components of type T in the loaded scenes, in creation order.
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& o : m_Objects) {
            if (!o || (!includeInactive && !o->activeInHierarchy())) continue;
            for (Component* c : o->components()) {
                if (auto* t = ComponentCast<T>(c)) out.push_back(t);
            }
        }
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& o : m_Objects) {
            if (!o || (!includeInactive && !o->activeInHierarchy())) continue;
            for (Component* c : o->components()) {
                if (auto* t = ComponentCast<T>(c)) return t;
            }
        }
        return nullptr;
    }

    // Scenes. `name` answers the name of a build index (nullopt: no such scene); `build`
    // fills the new active scene and returns false when its content cannot load.
    struct SceneLoader {
        std::function<std::optional<std::string>(int buildIndex)> name;
        std::function<bool(int buildIndex, Scene& scene)> build;
    };
    void SetSceneLoader(SceneLoader loader) { m_SceneLoader = std::move(loader); }
    Scene& activeScene() { return *m_ActiveScene; }
    Scene& persistentScene() { return *m_PersistentScene; }
    // Replaces the active scene by build index at the end of the frame.
    // A request for the scene that is already pending or being built is refused with an
    // error: content asking for its own scene as it loads would reload it for ever.
    void RequestSceneLoad(int buildIndex);
    // Replaces the active scene now (start-up and tests). False when there is no such
    // scene (the current one stays) or when its content failed to build.
    bool LoadSceneNow(int buildIndex);
    // Set when the last scene build failed; the app stops on it.
    bool sceneLoadFailed() const { return m_SceneLoadFailed; }
    // Content the game cannot go on without was found missing at run time (a level template,
    // say): the app stops with this line (the first one reported) as a content failure.
    void ReportFatalContent(std::string line) {
        if (m_FatalContent.empty()) m_FatalContent = std::move(line);
    }
    const std::string& fatalContent() const { return m_FatalContent; }
    // Moves a root object (with its subtree) to the persistent scene.
    void DontDestroyOnLoad(GameObject* obj);

    // Subsystem hooks; returns an id for RemoveFrameHook.
    int AddFrameHook(FramePhase phase, std::function<void(float dt)> fn);
    void RemoveFrameHook(int id);

    // Delayed calls of named operations.
    void ScheduleCall(Component& target, const Operation& op, double delay);
    void CancelCalls(const Component& target, const Operation* op);
    bool HasCalls(const Component& target, const Operation* op) const;

    // Debug: "Owner.name" of every running routine.
    std::vector<std::string> RunningRoutines() const;

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class Behaviour;
    friend struct detail::RoutinePromise;
    friend struct WaitSeconds;
    friend struct NextFrame;
    friend struct EndOfFrame;
    friend class Routine;

    // Component state changes.
    void AttachComponent(GameObject& go, Component& c);
    void OnActiveChanged(GameObject& go);
    void RefreshComponent(Component& c);
    void ActivateComponent(Component& c);
    void DeactivateComponent(Component& c);
    void AddToLists(Component& c);
    void RemoveFromLists(Component& c);
    void RunStartPhase();
    void RunUpdatePhase(std::vector<Component*>& list, bool late);
    void CompactList(std::vector<Component*>& list, bool late);
    void RunDelayedCalls();
    void RunRoutinePhase();
    void RunEndOfFrame();
    void RunDestructions();
    void RunFrameHooks(FramePhase phase, float dt);
    void DestroyObjectNow(GameObject& go);
    void DestroyComponentNow(Component& c);
    void RemoveObjectEntry(GameObject& go);
    GameObject* NewObject(std::string name, Transform* parent, bool deferred);

    // Routine scheduling.
    // The root frame cannot be freed while its chain runs (a stop from inside only marks
    // it), so it is still here when resume() returns.
    void ResumeRoutine(detail::RoutinePromise* leaf) {
        detail::RoutinePromise* root = leaf->root;
        root->executing = true;
        leaf->Handle().resume();
        root->executing = false;
        if (root->finished || root->cancelled) root->Handle().destroy();
    }
    void WaitTimer(detail::RoutinePromise* p, double seconds);
    // Inlined into every routine's body: growing the queue stays out of line, so the body
    // saves few registers per suspension.
    void WaitNextFrame(detail::RoutinePromise* p) { Enqueue(m_NextFrame, p, detail::WaitKind::NextFrame); }
    void WaitEndOfFrame(detail::RoutinePromise* p) { Enqueue(m_EndOfFrame, p, detail::WaitKind::EndOfFrame); }
    void Enqueue(std::vector<detail::RoutinePromise*>& queue, detail::RoutinePromise* p, detail::WaitKind kind) {
        p->world = this;
        p->kind = kind;
        p->queueIndex = static_cast<uint32_t>(queue.size());
        if (queue.size() != queue.capacity()) [[likely]]
            queue.push_back(p);
        else
            EnqueueGrowing(queue, p);
    }
    [[gnu::noinline]] static void EnqueueGrowing(std::vector<detail::RoutinePromise*>& queue,
                                                 detail::RoutinePromise* p);
    void Unqueue(detail::RoutinePromise* p);
    void HeapUp(size_t i);
    void HeapDown(size_t i);
    void HeapRemove(size_t i);

    static inline World* s_Current = nullptr;
    World* m_Previous = nullptr;

    double m_Time = 0;
    float m_DeltaTime = 0;
    float m_UnscaledDeltaTime = 0;
    float m_TimeScale = 1;
    uint64_t m_FrameCount = 0;
    const char* m_PhaseName = "idle";
    uint64_t m_Seq = 0;

    std::vector<std::unique_ptr<GameObject>> m_Objects;  // creation order, null holes
    size_t m_ObjectCount = 0;
    std::vector<std::unique_ptr<Scene>> m_Scenes;
    Scene* m_ActiveScene = nullptr;
    Scene* m_PersistentScene = nullptr;
    SceneLoader m_SceneLoader;
    int m_PendingSceneLoad = -1;
    int m_BuildingScene = -1;  // build index of the scene being built, -1 outside a build
    bool m_SceneLoadFailed = false;
    std::string m_FatalContent;
    bool m_TearingDown = false;

    std::vector<Ref<Component>> m_StartQueue;
    std::vector<Ref<Component>> m_StartBatch;
    std::vector<Component*> m_UpdateList;
    std::vector<Component*> m_LateList;
    bool m_UpdateHoles = false;
    bool m_LateHoles = false;

    std::vector<ObjectTable::Handle> m_PendingDestroy;

    struct FrameHook {
        int id;
        FramePhase phase;
        std::function<void(float)> fn;
        bool removed = false;
    };
    // Owned one by one so a hook stays put while it runs, even if hooks are added meanwhile.
    std::vector<std::unique_ptr<FrameHook>> m_FrameHooks;
    int m_HookRuns = 0;  // >0 while hooks run: removals are only marked
    int m_NextHookId = 1;

    struct DelayedCall {
        double due;
        uint64_t seq;
        Ref<Component> target;
        const Operation* op;
    };
    std::vector<DelayedCall> m_Calls;  // min-heap on (due, seq)
    // Calls without a delay, in the order made (so in (due, seq) order too): most reactions
    // wait for nothing, and a queue costs them less than the heap.
    std::vector<DelayedCall> m_NowCalls;
    size_t m_NowHead = 0;  // the next one to run; those before it have run

    std::vector<detail::RoutinePromise*> m_Timers;  // min-heap on (dueTime, seq)
    std::vector<detail::RoutinePromise*> m_NextFrame;
    std::vector<detail::RoutinePromise*> m_NextFrameBatch;
    std::vector<detail::RoutinePromise*> m_EndOfFrame;
    std::vector<detail::RoutinePromise*> m_EndOfFrameBatch;
    uint64_t m_NextRoutineId = 1;
};

inline void WaitSeconds::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept {
    if (World* w = World::Current()) w->WaitTimer(&h.promise(), seconds);
}
inline void NextFrame::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept {
    if (World* w = World::Current()) w->WaitNextFrame(&h.promise());
}
inline void EndOfFrame::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept {
    if (World* w = World::Current()) w->WaitEndOfFrame(&h.promise());
}

// Game time of the current world.
struct Time {
    static float deltaTime() { return World::Current() ? World::Current()->deltaTime() : 0.f; }
    static float unscaledDeltaTime() {
        return World::Current() ? World::Current()->unscaledDeltaTime() : 0.f;
    }
    static double time() { return World::Current() ? World::Current()->time() : 0.0; }
    static uint64_t frameCount() { return World::Current() ? World::Current()->frameCount() : 0; }
    static float timeScale() { return World::Current() ? World::Current()->timeScale() : 1.f; }
};

struct SceneManager {
    // Loads the scene with this build index at the end of the frame, replacing the
    // active scene (objects kept across loads stay).
    static void LoadScene(int buildIndex) {
        if (World::Current()) World::Current()->RequestSceneLoad(buildIndex);
    }
    static Scene* GetActiveScene() { return World::Current() ? &World::Current()->activeScene() : nullptr; }
};

// Keeps a root object across scene loads.
inline void DontDestroyOnLoad(GameObject* obj) {
    if (World::Current() && obj) World::Current()->DontDestroyOnLoad(obj);
}

}  // namespace engine
