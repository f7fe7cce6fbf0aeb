/*
 * Drives the loaded objects through one frame at a time and owns the objects, the scenes and the
 * queues that decide what runs when. Step sets the clock, works through starts, updates, delayed
 * calls, routines, late updates, rendering and end-of-frame waits, and only then frees what was
 * queued for destruction and swaps in a requested scene. Component hooks follow from state
 * changes: RefreshComponent compares the wanted state with the reached one, and the update lists
 * are kept in line with it. Hooks may add, disable or destroy things while a list is walked, so
 * removals leave null holes, passes are bounded by a size or sequence limit, and Ref handles tell
 * whether a target still lives. The counter m_Seq breaks ties between entries due at the same
 * time.
 */
#include "engine/scene/World.h"

#include <algorithm>
#include <cassert>

#include "engine/runtime/Log.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeInfo.h"

namespace engine {

using detail::RoutinePromise;
using detail::WaitKind;

// Worlds nest like a stack: the previous current world is remembered here and becomes current
// again in the destructor, so the newest world has to be destroyed first. Both starting scenes
// carry build index -1 because neither comes from the scene loader.
World::World() : m_Previous(s_Current) {
    m_Scenes.push_back(std::make_unique<Scene>("Untitled", -1));
    m_Scenes.push_back(std::make_unique<Scene>("DontDestroyOnLoad", -1));
    m_ActiveScene = m_Scenes[0].get();
    m_PersistentScene = m_Scenes[1].get();
    s_Current = this;
}

// Becomes current before the teardown, so destroy hooks that go through World::Current() reach
// this world even if another one was current.
World::~World() {
    s_Current = this;
    DestroyAll();
    s_Current = m_Previous;
}

// ---------------------------------------------------------------- frame loop

void World::Step(float dt) {
    if (!(dt >= 0)) dt = 0;  // also catches NaN
    World* prev = s_Current;
    s_Current = this;
    m_UnscaledDeltaTime = dt;
    // With dt 0.02 and a time scale of 0.5, game time advances by 0.01. At scale 0 the clock
    // stands still, yet every phase still runs with a delta of 0.
    m_DeltaTime = dt * m_TimeScale;
    m_Time += m_DeltaTime;
    ++m_FrameCount;

    m_PhaseName = "start";
    RunStartPhase();
    m_PhaseName = "update";
    RunUpdatePhase(m_UpdateList, false);
    RunFrameHooks(FramePhase::AfterUpdate, m_DeltaTime);
    m_PhaseName = "delayed calls";
    RunDelayedCalls();
    m_PhaseName = "routines";
    RunRoutinePhase();
    m_PhaseName = "animation";
    RunFrameHooks(FramePhase::Animation, m_DeltaTime);
    m_PhaseName = "late update";
    RunUpdatePhase(m_LateList, true);
    m_PhaseName = "render";
    RunFrameHooks(FramePhase::Render, m_DeltaTime);
    m_PhaseName = "end of frame";
    RunEndOfFrame();
    m_PhaseName = "destroy";
    RunDestructions();
    if (m_PendingSceneLoad >= 0) {
        // The request is cleared before the load begins, so a request for another scene made while
        // this one is built stays pending until the end of the next frame.
        const int index = std::exchange(m_PendingSceneLoad, -1);
        if (!LoadSceneNow(index))
            Log::Error("Scene with build index " + std::to_string(index) + " not found");
    }
    RunFrameHooks(FramePhase::AfterFrame, m_DeltaTime);
    m_NextFrameBatch.swap(m_NextFrame);  // next frame's routine phase resumes these
    m_PhaseName = "idle";
    s_Current = prev;
}

// Moves the queue into a batch and calls Start on each component that is still alive, pending and
// enabled. Components started here enter the update lists at once and get their first Update in
// the same frame.
void World::RunStartPhase() {
    // Components enabled during this phase start next frame.
    m_StartBatch.swap(m_StartQueue);
    for (const Ref<Component>& ref : m_StartBatch) {
        Component* c = ref.Get();
        // A component disabled and enabled again before this phase sits in the queue twice. The
        // first entry clears m_StartPending and starts it, and the second is dropped by this test.
        if (!c || !c->m_StartPending || c->m_Started) continue;
        c->m_StartPending = false;
        if (!c->m_EnabledState) continue;
        c->m_Started = true;
        if (c->m_Hooks & Component::kHasStart) c->Start();
        // Start may have disabled the component. It then counts as started but stays unlisted, and
        // the next ActivateComponent lists it without a second Start.
        if (c->m_EnabledState) AddToLists(*c);  // destruction waits for the frame end
    }
    m_StartBatch.clear();
}

// Walks the list up to the length it had on entry, so a component added by a hook waits for the
// next frame. Indexing is needed because such an addition may reallocate the vector. A component
// that is switched off and on during the pass loses its slot and is appended, so it waits as well.
void World::RunUpdatePhase(std::vector<Component*>& list, bool late) {
    const size_t n = list.size();
    if (late) {
        for (size_t i = 0; i < n; ++i) {
            if (Component* c = list[i]) c->LateUpdate();
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            if (Component* c = list[i]) c->Update();
        }
    }
    CompactList(list, late);
}

// Closes the null holes in place, keeping the order and rewriting the slot stored in each moved
// component. For example [A, null, B] becomes [A, B] and B's slot goes from 2 to 1. It must not
// run during a pass over the list, since entries change their index.
void World::CompactList(std::vector<Component*>& list, bool late) {
    bool& holes = late ? m_LateHoles : m_UpdateHoles;
    if (!holes) return;
    holes = false;
    size_t k = 0;
    for (Component* c : list) {
        if (!c) continue;
        (late ? c->m_LateSlot : c->m_UpdateSlot) = static_cast<int32_t>(k);
        list[k++] = c;
    }
    list.resize(k);
}

// The run counter allows nested calls: a hook removed meanwhile is only marked, and the outermost
// run erases it. The size is read anew on each turn, so a hook added for the phase being run is
// called in that same run.
void World::RunFrameHooks(FramePhase phase, float dt) {
    ++m_HookRuns;
    for (size_t i = 0; i < m_FrameHooks.size(); ++i) {
        FrameHook* h = m_FrameHooks[i].get();
        if (!h->removed && h->phase == phase) h->fn(dt);
    }
    if (--m_HookRuns == 0) std::erase_if(m_FrameHooks, [](const auto& h) { return h->removed; });
}

int World::AddFrameHook(FramePhase phase, std::function<void(float)> fn) {
    m_FrameHooks.push_back(std::make_unique<FrameHook>(FrameHook{m_NextHookId, phase, std::move(fn)}));
    return m_NextHookId++;
}

// An unknown id does nothing. While hooks run the entry must stay, because the std::function being
// executed may be the very one removed.
void World::RemoveFrameHook(int id) {
    for (auto& h : m_FrameHooks) {
        if (h->id == id) h->removed = true;
    }
    if (m_HookRuns == 0) std::erase_if(m_FrameHooks, [](const auto& h) { return h->removed; });
}

// ---------------------------------------------------------------- delayed calls

namespace {
// Orders by "runs later", which makes the standard heap functions keep the earliest entry at the
// front. With equal due times the lower seq wins: of seq 7 and 9, both due at 5.0, 7 runs first.
template <class T>
bool Later(const T& a, const T& b) {
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
}
}  // namespace

// Only the address of the operation is stored, so it must stay where it is until the call has run
// or been cancelled; growing the vector that holds it may move it.
void World::ScheduleCall(Component& target, const Operation& op, double delay) {
    // Written as a negation so that NaN takes this branch too, along with zero and negative
    // delays. A NaN due time would break the heap order.
    if (!(delay > 0)) {
        // Filled in place: a temporary copied in stalls on its own just-written bytes.
        DelayedCall& call = m_NowCalls.emplace_back();
        call.due = m_Time;
        call.seq = ++m_Seq;
        call.target = Ref<Component>(&target);
        call.op = &op;
        return;
    }
    m_Calls.push_back({m_Time + delay, ++m_Seq, Ref<Component>(&target), &op});
    std::push_heap(m_Calls.begin(), m_Calls.end(), Later<DelayedCall>);
}

// A null op cancels every waiting call of the target. Erasing from the middle destroys the heap
// order, so the heap is rebuilt, but only if something was removed.
void World::CancelCalls(const Component& target, const Operation* op) {
    const auto matches = [&](const DelayedCall& c) {
        return c.target.Get() == &target && (op == nullptr || c.op == op);
    };
    const auto before = m_Calls.size();
    std::erase_if(m_Calls, matches);
    if (m_Calls.size() != before) std::make_heap(m_Calls.begin(), m_Calls.end(), Later<DelayedCall>);
    // Only those still to run: the ones before the head have run (or are running now).
    const auto pending = m_NowCalls.begin() + static_cast<std::ptrdiff_t>(m_NowHead);
    // Entries before m_NowHead are left alone: removing one would shift the rest and make the head
    // skip a call that has yet to run.
    m_NowCalls.erase(std::remove_if(pending, m_NowCalls.end(), matches), m_NowCalls.end());
}

// A call that is running now is not counted, since RunDelayedCalls takes it off its queue before
// invoking it.
bool World::HasCalls(const Component& target, const Operation* op) const {
    const auto matches = [&](const DelayedCall& c) {
        return c.target.Get() == &target && (op == nullptr || c.op == op);
    };
    return std::any_of(m_Calls.begin(), m_Calls.end(), matches) ||
           std::any_of(m_NowCalls.begin() + static_cast<std::ptrdiff_t>(m_NowHead), m_NowCalls.end(), matches);
}

void World::RunDelayedCalls() {
    // Calls scheduled while this phase runs wait for the next frame.
    const uint64_t limit = m_Seq;
    // If m_Seq is 40 on entry, a call without delay made by an operation gets 41, lies above the
    // limit and stays queued. Without the limit, an operation that schedules itself again would
    // keep this loop going for ever.
    for (;;) {
        // The two queues merged on (due, seq): the order one heap would give.
        const bool timed = !m_Calls.empty() && m_Calls.front().due <= m_Time && m_Calls.front().seq <= limit;
        const bool now = m_NowHead < m_NowCalls.size() && m_NowCalls[m_NowHead].seq <= limit;
        if (!timed && !now) break;
        // The entry is copied out before it is invoked, because the operation may schedule or
        // cancel calls and so move the elements of both vectors.
        DelayedCall call;
        if (now && (!timed || Later(m_Calls.front(), m_NowCalls[m_NowHead]))) {
            call = m_NowCalls[m_NowHead++];
        } else {
            std::pop_heap(m_Calls.begin(), m_Calls.end(), Later<DelayedCall>);
            call = m_Calls.back();
            m_Calls.pop_back();
        }
        // A call whose target has died is dropped, while a disabled target still receives its
        // call. The argument is empty, so an operation registered with a parameter gets that
        // type's default value, such as 0 or an empty text.
        if (Component* c = call.target.Get()) call.op->call(*c, OperationArg{});
    }
    // What remains are the calls scheduled during the phase. They move to the front, so the head
    // can restart at 0.
    m_NowCalls.erase(m_NowCalls.begin(), m_NowCalls.begin() + static_cast<std::ptrdiff_t>(m_NowHead));
    m_NowHead = 0;
}

// ---------------------------------------------------------------- routines

namespace {
bool TimerLater(const RoutinePromise* a, const RoutinePromise* b) {
    return a->dueTime != b->dueTime ? a->dueTime > b->dueTime : a->seq > b->seq;
}
}  // namespace

// The timer heap is kept by hand rather than with the standard functions because each move must
// also update queueIndex, through which Unqueue finds a routine in the middle. The entry at 4 is
// compared with its parent at (4 - 1) / 2 = 1.
void World::HeapUp(size_t i) {
    while (i > 0) {
        const size_t parent = (i - 1) / 2;
        if (!TimerLater(m_Timers[parent], m_Timers[i])) break;
        std::swap(m_Timers[parent], m_Timers[i]);
        m_Timers[parent]->queueIndex = static_cast<uint32_t>(parent);
        m_Timers[i]->queueIndex = static_cast<uint32_t>(i);
        i = parent;
    }
}

// Swaps the entry with the earlier of its children, at 2i + 1 and 2i + 2, until neither is due
// before it.
void World::HeapDown(size_t i) {
    const size_t n = m_Timers.size();
    for (;;) {
        size_t best = i;
        const size_t l = 2 * i + 1, r = l + 1;
        if (l < n && TimerLater(m_Timers[best], m_Timers[l])) best = l;
        if (r < n && TimerLater(m_Timers[best], m_Timers[r])) best = r;
        if (best == i) return;
        std::swap(m_Timers[best], m_Timers[i]);
        m_Timers[best]->queueIndex = static_cast<uint32_t>(best);
        m_Timers[i]->queueIndex = static_cast<uint32_t>(i);
        i = best;
    }
}

// Requires a valid index into a heap that is not empty.
void World::HeapRemove(size_t i) {
    const size_t last = m_Timers.size() - 1;
    if (i != last) {
        m_Timers[i] = m_Timers[last];
        m_Timers[i]->queueIndex = static_cast<uint32_t>(i);
        m_Timers.pop_back();
        // The entry moved in may come from another branch, so it can be due later than its new
        // children or earlier than its new parent. Both directions are tried, and at most one of
        // them moves anything.
        HeapDown(i);
        HeapUp(i);
    } else {
        m_Timers.pop_back();
    }
}

void World::WaitTimer(RoutinePromise* p, double seconds) {
    p->world = this;
    // Negative and NaN waits become 0. A zero wait begun in the update phase is therefore resumed
    // by the routine phase of the same frame.
    if (!(seconds >= 0)) seconds = 0;
    p->kind = WaitKind::Seconds;
    p->dueTime = m_Time + seconds;
    p->seq = ++m_Seq;
    p->queueIndex = static_cast<uint32_t>(m_Timers.size());
    m_Timers.push_back(p);
    HeapUp(m_Timers.size() - 1);
}

void World::EnqueueGrowing(std::vector<RoutinePromise*>& queue, RoutinePromise* p) { queue.push_back(p); }

// Takes a routine out of whatever it waits in, and does nothing if it is not waiting. Frame queues
// get a null instead of an erase, so the queueIndex of the other entries stays right.
void World::Unqueue(RoutinePromise* p) {
    switch (p->kind) {
        case WaitKind::Seconds:
            HeapRemove(p->queueIndex);
            break;
        case WaitKind::NextFrame:
        case WaitKind::EndOfFrame: {
            // The entry is in the live list or in the batch being run; clear whichever holds it.
            auto& live = p->kind == WaitKind::NextFrame ? m_NextFrame : m_EndOfFrame;
            auto& batch = p->kind == WaitKind::NextFrame ? m_NextFrameBatch : m_EndOfFrameBatch;
            // The index alone does not tell whether the queue was already swapped into the batch,
            // so the pointer stored there is compared as well.
            if (p->queueIndex < live.size() && live[p->queueIndex] == p)
                live[p->queueIndex] = nullptr;
            else if (p->queueIndex < batch.size() && batch[p->queueIndex] == p)
                batch[p->queueIndex] = nullptr;
            break;
        }
        default:
            break;
    }
    p->kind = WaitKind::None;
}

void World::RunRoutinePhase() {
    // Routines that asked for the next frame in an earlier frame (the batch is filled at
    // the end of each frame, so a wait begun during this frame is not in it).
    // Routines resumed here queue into m_NextFrame, never into this batch, and a stop only
    // clears entries: the batch neither grows nor moves while it runs. An entry already run
    // needs no clearing either: its routine's wait kind says it is not waiting in the batch.
    RoutinePromise* const* batch = m_NextFrameBatch.data();
    const size_t count = m_NextFrameBatch.size();
    for (size_t i = 0; i < count; ++i) {
        RoutinePromise* p = batch[i];
        if (!p) continue;
        p->kind = WaitKind::None;
        ResumeRoutine(p);
    }
    m_NextFrameBatch.clear();

    // Timed waits that are due; waits begun during this phase wait for the next frame.
    const uint64_t limit = m_Seq;
    // A routine that keeps waiting zero seconds gets a seq above the limit each time, which ends
    // the loop. Older waits due at the same time sort in front of it, so none is held back.
    while (!m_Timers.empty() && m_Timers.front()->dueTime <= m_Time && m_Timers.front()->seq <= limit) {
        RoutinePromise* p = m_Timers.front();
        // Removed before the resume, since the routine may begin a new wait and change the heap,
        // or finish and be freed.
        HeapRemove(0);
        p->kind = WaitKind::None;
        ResumeRoutine(p);
    }
}

// The swap empties the live queue first, so a routine that waits for the end of the frame again
// while it runs here is resumed in the next frame.
void World::RunEndOfFrame() {
    m_EndOfFrameBatch.swap(m_EndOfFrame);
    for (size_t i = 0; i < m_EndOfFrameBatch.size(); ++i) {
        RoutinePromise* p = m_EndOfFrameBatch[i];
        if (!p) continue;
        m_EndOfFrameBatch[i] = nullptr;
        p->kind = WaitKind::None;
        ResumeRoutine(p);
    }
    m_EndOfFrameBatch.clear();
}

// Goes through objects in creation order and builds one text per name, such as "Door.Open" for a
// routine Open on an object Door.
std::vector<std::string> World::RunningRoutines() const {
    std::vector<std::string> out;
    for (const auto& o : m_Objects) {
        if (!o) continue;
        for (Component* c : o->components()) {
            auto* b = ComponentCast<Behaviour>(c);
            if (!b) continue;
            for (const char* n : b->RoutineNames()) out.push_back(o->name() + "." + n);
        }
    }
    return out;
}

// ---------------------------------------------------------------- objects

GameObject* World::NewObject(std::string name, Transform* parent, bool deferred) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* go = owned.get();
    go->m_World = this;
    go->m_Constructing = deferred;
    go->m_Scene = m_ActiveScene;
    // RemoveObjectEntry finds the object by this index, so whatever moves entries of m_Objects
    // must update it too.
    go->m_WorldIndex = m_Objects.size();
    m_Objects.push_back(std::move(owned));
    ++m_ObjectCount;
    if (parent) {
        go->m_Transform.SetParent(parent, false);
        // A child made under a tree still being built is held back too, even when created with
        // CreateGameObject; otherwise its hooks would run before the tree is complete.
        if (parent->gameObject().m_Constructing) go->m_Constructing = true;
    }
    return go;
}

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent, false);
}

GameObject* World::CreateDeferred(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent, true);
}

void World::Activate(GameObject* root) {
    if (!root) return;
    // Clear the flags of the whole tree first so hooks see a finished tree.
    std::vector<GameObject*> order;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        go->m_Constructing = false;
        order.push_back(go);
        const auto& ch = go->m_Transform.children();
        // Pushed in reverse so that the first child is popped first: for children A and B, the
        // stack takes B then A, and A's whole subtree is visited before B.
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    for (GameObject* go : order) {
        Ref<GameObject> alive(go);
        if (!alive) continue;
        // Parents come before their children in the order, so the parent's flag is already up to
        // date when it is read here.
        go->m_ActiveInHierarchy =
            go->m_ActiveSelf &&
            (!go->m_Transform.parent() || go->m_Transform.parent()->gameObject().m_ActiveInHierarchy);
        // Index loop: a hook may add components.
        for (size_t i = 0; alive && i < go->m_Components.size(); ++i) RefreshComponent(*go->m_Components[i]);
    }
}

void World::AttachComponent(GameObject& go, Component& c) {
    if (go.m_Constructing) return;
    RefreshComponent(c);
}

// Brings a component from the state it has reached to the one it should have, and does nothing if
// they agree, so it can be called after any change. Awake needs only an active object: a disabled
// component is awoken but gets no OnEnable.
void World::RefreshComponent(Component& c) {
    GameObject& go = *c.m_GameObject;
    if (go.m_Constructing) return;
    const bool active = go.m_ActiveInHierarchy;
    if (active && !c.m_Awoken) {
        c.m_Awoken = true;
        c.Awake();
    }
    // m_Enabled is read after Awake, so a component that disables itself there is not enabled
    // first.
    const bool want = active && c.m_Enabled;
    if (want && !c.m_EnabledState)
        ActivateComponent(c);
    else if (!want && c.m_EnabledState)
        DeactivateComponent(c);
}

// The state flag is set before OnEnable so that a disable from inside the hook is seen as a change
// and undone properly. The first activation queues Start, and the lists are joined only after it;
// later activations join them directly.
void World::ActivateComponent(Component& c) {
    c.m_EnabledState = true;
    c.OnEnable();
    if (!c.m_EnabledState) return;  // disabled itself
    if (!c.m_Started) {
        if (!c.m_StartPending) {
            c.m_StartPending = true;
            m_StartQueue.push_back(Ref<Component>(&c));
        }
    } else {
        AddToLists(c);
    }
}

// The flag goes first, so a refresh from inside OnDisable does not come back here. Clearing
// m_StartPending makes a waiting start entry void. Routines are stopped after the hook, which also
// catches those the hook itself started.
void World::DeactivateComponent(Component& c) {
    c.m_EnabledState = false;
    c.m_StartPending = false;
    RemoveFromLists(c);
    c.OnDisable();
    c.StopAllRoutines();
}

// A slot of -1 means not listed. The test prevents double entries, for example when Start disables
// and enables its own component and RunStartPhase then adds it again.
void World::AddToLists(Component& c) {
    if ((c.m_Hooks & Component::kHasUpdate) && c.m_UpdateSlot < 0) {
        c.m_UpdateSlot = static_cast<int32_t>(m_UpdateList.size());
        m_UpdateList.push_back(&c);
    }
    if ((c.m_Hooks & Component::kHasLateUpdate) && c.m_LateSlot < 0) {
        c.m_LateSlot = static_cast<int32_t>(m_LateList.size());
        m_LateList.push_back(&c);
    }
}

// Leaves null in place of the component, so a pass in progress and the slots of the others keep
// their indexes. The marked holes are closed after the next pass over that list.
void World::RemoveFromLists(Component& c) {
    if (c.m_UpdateSlot >= 0) {
        m_UpdateList[static_cast<size_t>(c.m_UpdateSlot)] = nullptr;
        c.m_UpdateSlot = -1;
        m_UpdateHoles = true;
    }
    if (c.m_LateSlot >= 0) {
        m_LateList[static_cast<size_t>(c.m_LateSlot)] = nullptr;
        c.m_LateSlot = -1;
        m_LateHoles = true;
    }
}

void World::OnActiveChanged(GameObject& go) {
    // Recompute the subtree's hierarchy flags and run the hooks that follow.
    const bool parentActive =
        !go.m_Transform.parent() || go.m_Transform.parent()->gameObject().m_ActiveInHierarchy;
    const bool now = go.m_ActiveSelf && parentActive;
    // An unchanged flag ends the descent. When a parent is switched on, a child that is itself
    // switched off stays inactive and nothing below it is visited.
    if (now == go.m_ActiveInHierarchy) return;
    go.m_ActiveInHierarchy = now;
    // In a tree still being built only the flags are carried down; Activate runs the hooks later.
    if (go.m_Constructing) {
        for (Transform* child : go.m_Transform.children()) OnActiveChanged(child->gameObject());
        return;
    }
    Ref<GameObject> alive(&go);
    for (size_t i = 0; alive && i < go.m_Components.size(); ++i) RefreshComponent(*go.m_Components[i]);
    if (!alive) return;
    // Copy: hooks may re-parent children.
    std::vector<Transform*> children = go.m_Transform.children();
    for (Transform* child : children) {
        if (Ref<Transform>(child)) OnActiveChanged(child->gameObject());
    }
}

namespace {
std::function<void(const GameObject&)>& DestroyObserver() {
    static std::function<void(const GameObject&)> observer;
    return observer;
}
}  // namespace

void World::SetDestroyObserver(std::function<void(const GameObject&)> observer) {
    DestroyObserver() = std::move(observer);
}

// Needs a non-null object, which lives on until RunDestructions. A handle is stored rather than a
// pointer, so an object queued twice, or freed along with its parent, is skipped when its turn
// comes.
void World::QueueDestroy(Object* obj) {
    if (DestroyObserver())
        if (const auto* go = dynamic_cast<const GameObject*>(obj)) DestroyObserver()(*go);
    m_PendingDestroy.push_back(obj->GetHandle());
}

void World::RunDestructions() {
    // Index loop: OnDestroy hooks may destroy more; handles skip what went with a parent.
    for (size_t i = 0; i < m_PendingDestroy.size(); ++i) {
        Object* obj = ObjectTable::Get(m_PendingDestroy[i]);
        if (!obj) continue;
        if (auto* go = dynamic_cast<GameObject*>(obj))
            DestroyObjectNow(*go);
        else
            DestroyComponentNow(static_cast<Component&>(*obj));
    }
    m_PendingDestroy.clear();
    // Compact the object list once holes dominate.
    if (m_Objects.size() > 64 && m_ObjectCount < m_Objects.size() / 2) {
        size_t k = 0;
        for (auto& o : m_Objects) {
            if (!o) continue;
            o->m_WorldIndex = k;
            // Until the first hole, source and target are the same element. Moving a unique_ptr
            // onto itself keeps its object, so no special case is needed.
            m_Objects[k++] = std::move(o);
        }
        m_Objects.resize(k);
    }
}

namespace {
// Lists each parent before its children, so DestroyObjectNow can free children first by walking
// the result backwards.
void CollectSubtree(GameObject& go, std::vector<GameObject*>& out) {
    out.push_back(&go);
    for (Transform* child : go.transform().children()) CollectSubtree(child->gameObject(), out);
}
}  // namespace

// Works in three passes over the whole subtree, so every OnDisable comes before the first
// OnDestroy, and no object is freed until all these hooks have run.
void World::DestroyObjectNow(GameObject& root) {
    std::vector<GameObject*> tree;
    CollectSubtree(root, tree);
    std::vector<Ref<GameObject>> refs(tree.begin(), tree.end());
    for (GameObject* go : tree) go->m_DestroyRequested = true;
    // Disable hooks, then destroy hooks, then free children before parents.
    for (auto& ref : refs) {
        GameObject* go = ref.Get();
        if (!go) continue;
        go->m_ActiveInHierarchy = false;
        for (size_t i = 0; i < go->m_Components.size(); ++i) {
            Component* c = go->m_Components[i];
            if (c->m_EnabledState) DeactivateComponent(*c);
        }
    }
    for (auto& ref : refs) {
        GameObject* go = ref.Get();
        if (!go) continue;
        for (size_t i = 0; i < go->m_Components.size(); ++i) {
            Component* c = go->m_Components[i];
            // Also stops routines that a hook of another component started after this one was
            // disabled.
            c->StopAllRoutines();
            // Components that were never awoken get no OnDestroy. The flag is cleared before the
            // call so that the hook cannot run twice.
            if (c->m_Awoken) {
                c->m_Awoken = false;
                c->OnDestroy();
            }
            // Done after OnDestroy, so the update lists hold no pointer to the component when its
            // memory goes, even if a hook had it listed again.
            RemoveFromLists(*c);
        }
    }
    for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
        if (GameObject* go = it->Get()) {
            go->m_Transform.Detach();
            RemoveObjectEntry(*go);
        }
    }
}

void World::DestroyComponentNow(Component& c) {
    // The Transform is a member of its GameObject and not a separate allocation, so it must not
    // reach the delete below.
    if (&c == &c.m_GameObject->m_Transform) {
        Log::Warning("Destroying the Transform of '" + c.GetName() +
                     "' is not allowed; destroy the object instead");
        c.m_DestroyRequested = false;
        return;
    }
    // OnDisable or OnDestroy may lead to the component being freed, so the handle is checked after
    // each before the component is touched again.
    Ref<Component> alive(&c);
    if (c.m_EnabledState) DeactivateComponent(c);
    if (!alive) return;
    c.StopAllRoutines();
    if (c.m_Awoken) {
        c.m_Awoken = false;
        c.OnDestroy();
    }
    if (!alive) return;
    RemoveFromLists(c);
    auto& list = c.m_GameObject->m_Components;
    auto it = std::find(list.begin(), list.end(), &c);
    if (it != list.end()) list.erase(it);
    delete &c;
}

// Frees the object and leaves a null entry, so loops over m_Objects and the indexes of other
// objects stay valid. The reference passed in is dangling afterwards.
void World::RemoveObjectEntry(GameObject& go) {
    const size_t idx = go.m_WorldIndex;
    assert(idx < m_Objects.size() && m_Objects[idx].get() == &go);
    --m_ObjectCount;
    m_Objects[idx].reset();
}

void World::DestroyAll() {
    World* prev = s_Current;
    s_Current = this;
    m_TearingDown = true;
    // Repeat: destroy hooks may create objects.
    for (int round = 0; round < 8 && m_ObjectCount > 0; ++round) {
        std::vector<Ref<GameObject>> roots;
        for (auto& o : m_Objects) {
            if (o && !o->m_Transform.parent()) roots.emplace_back(o.get());
        }
        for (auto& r : roots) {
            // Destroying one root may have taken another with it, so each is looked up again
            // through its handle.
            if (GameObject* go = r.Get()) DestroyObjectNow(*go);
        }
    }
    m_PendingDestroy.clear();
    m_Objects.clear();
    m_ObjectCount = 0;
    m_Calls.clear();
    m_NowCalls.clear();
    m_NowHead = 0;
    m_TearingDown = false;
    s_Current = prev;
}

// ---------------------------------------------------------------- scenes

void World::RequestSceneLoad(int buildIndex) {
    if (buildIndex >= 0 && (buildIndex == m_PendingSceneLoad || buildIndex == m_BuildingScene)) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " is loading already; the second request to load it is refused");
        return;
    }
    // The last request wins: asking for 2 and then 3 in one frame loads 3. A negative index
    // withdraws a pending request, since Step acts only on values from 0 up.
    m_PendingSceneLoad = buildIndex;
}

bool World::LoadSceneNow(int buildIndex) {
    std::optional<std::string> name;
    if (m_SceneLoader.name) name = m_SceneLoader.name(buildIndex);
    // The name is asked for before anything is torn down, so an unknown index leaves the current
    // scene untouched. Without a name callback, each load ends here.
    if (!name) return false;
    World* prev = s_Current;
    s_Current = this;
    // Tear down everything outside the persistent scene first, so the new scene's
    // creation hooks never see the old one.
    std::vector<Ref<GameObject>> roots;
    for (auto& o : m_Objects) {
        if (o && !o->m_Transform.parent() && o->m_Scene != m_PersistentScene) roots.emplace_back(o.get());
    }
    m_TearingDown = true;
    for (auto& r : roots) {
        if (GameObject* go = r.Get()) DestroyObjectNow(*go);
    }
    m_TearingDown = false;
    // Frees the old Scene records, so pointers to them, m_ActiveScene included, are invalid until
    // the new scene is set below.
    std::erase_if(m_Scenes, [this](const std::unique_ptr<Scene>& s) { return s.get() != m_PersistentScene; });
    m_Scenes.push_back(std::make_unique<Scene>(*name, buildIndex));
    m_ActiveScene = m_Scenes.back().get();
    m_BuildingScene = buildIndex;
    // Without a build callback the load succeeds with an empty scene. After a failed build the new
    // scene stays active, as the old one is already gone.
    m_SceneLoadFailed = m_SceneLoader.build && !m_SceneLoader.build(buildIndex, *m_ActiveScene);
    m_BuildingScene = -1;
    s_Current = prev;
    return !m_SceneLoadFailed;
}

// Changes only the scene the object belongs to, not its place in m_Objects. LoadSceneNow selects
// what to destroy by the scene of each root, so children survive with theirs.
void World::DontDestroyOnLoad(GameObject* obj) {
    if (obj->m_Transform.parent()) {
        Log::Warning("DontDestroyOnLoad only works for root objects: '" + obj->name() + "'");
        return;
    }
    obj->SetSceneRecursive(m_PersistentScene);
}

// Searches all objects of the current world and returns the matches in creation order; the result
// is empty when no world is current.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    if (World* w = World::Current()) {
        w->ForEachObject([&](GameObject& go) {
            if (go.scene() == this && !go.transform().parent()) out.push_back(&go);
        });
    }
    return out;
}

}  // namespace engine
