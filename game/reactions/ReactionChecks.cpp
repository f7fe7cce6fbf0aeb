/*
 * Walks the level templates on disk, finds the reactions placed in them and turns mistakes in
 * their settings into warnings. CheckLevelReactions collects and loads the files, then hands each
 * tree to a LevelCheck, which asks every reaction for its rules through DescribeContent and
 * compares them with the content. No object is instantiated for this: field values come from the
 * prototypes, and references within a file come from the fixup lists recorded beside them.
 * Findings of all files go into one shared vector, in file order.
 */
#include "game/reactions/ReactionChecks.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/content/ContentFiles.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "game/core/LevelData.h"
#include "game/reactions/AnimationEventDelegate.h"
#include "game/reactions/AnimatorReactions.h"

namespace fs = std::filesystem;

namespace {

// Checks one template. It keeps references to the tree and to the problem list, so both must
// outlive it.
class LevelCheck {
public:
    LevelCheck(const engine::ObjectTree& tree, std::string file, std::vector<engine::Problem>& out)
        : m_Tree(tree), m_File(std::move(file)), m_Out(out) {
        // Inverts the objects' component lists. If object 0 owns components 0 and 1 and object 1
        // owns component 2, the table becomes 0, 0, 1.
        m_OwnerOf.assign(tree.components().size(), 0);
        for (uint32_t o = 0; o < tree.objects().size(); ++o)
            for (uint32_t c : tree.objects()[o].components) m_OwnerOf[c] = o;
    }

    void Run() {
        const int stages = StageCount();
        const auto& components = m_Tree.components();
        for (uint32_t i = 0; i < components.size(); ++i) {
            // The cast accepts every kind derived from the reaction base, so a new kind is checked
            // without being listed here.
            const auto* reaction = dynamic_cast<const AnimationEventDelegate*>(components[i].prototype.get());
            if (reaction) CheckReaction(i, *reaction, stages);
        }
    }

private:
    // Stages of the level (the opening walk and each puzzle); -1 when the file is no level.
    int StageCount() const {
        // The first CompleteLevelData decides. If it has no puzzle data the answer is -1 at once,
        // which switches the stage check off and leaves the other checks running.
        for (const engine::ProtoComponent& pc : m_Tree.components())
            if (const auto* data = dynamic_cast<const CompleteLevelData*>(pc.prototype.get()))
                return data->m_LevelPuzzleData ? static_cast<int>(data->m_LevelPuzzleData->Data().size())
                                               : -1;
        return -1;
    }

    // An empty member makes the warning point at the component itself; otherwise the member is
    // appended, so the pointer ends at the field.
    void Warn(const engine::ProtoComponent& pc, const std::string& member, const std::string& message) {
        m_Out.push_back({engine::ProblemLevel::Warning, m_File,
                         member.empty() ? pc.source : pc.source + "/" + member, message});
    }

    std::string Describe(uint32_t component) const {
        const engine::ProtoComponent& pc = m_Tree.components()[component];
        return pc.type->info->name + " on '" + m_Tree.objects()[m_OwnerOf[component]].name + "'";
    }

    static int FieldIndex(const engine::ProtoComponent& pc, std::string_view field) {
        const auto& names = pc.type->fieldNames;
        const auto it = std::find(names.begin(), names.end(), field);
        return it == names.end() ? -1 : static_cast<int>(it - names.begin());
    }

    // The same-file target a reference field points at, or null.
    static const engine::RefTarget* TargetOf(const engine::ProtoComponent& pc, std::string_view field) {
        // Fixups identify fields by position, so the name has to be turned into its index in
        // fieldNames first.
        const int index = FieldIndex(pc, field);
        for (const engine::RefFixup& f : pc.fixups)
            if (static_cast<int>(f.field) == index) return &f.target;
        return nullptr;
    }

    // The JSON form of a prototype's field (prototypes are never attached, so their type is
    // taken from the tree).
    static std::optional<engine::Json> ValueOf(const engine::ProtoComponent& pc, std::string_view field) {
        engine::Json out;
        if (!pc.type->writeField(pc.type->Self(*pc.prototype), field, out)) return std::nullopt;
        return out;
    }

    // A reference can be recorded in two places: as a fixup when its target is in this file,
    // otherwise in the field's own JSON value. Null and an empty string count as unset.
    bool IsSet(const engine::ProtoComponent& pc, std::string_view field) const {
        if (TargetOf(pc, field)) return true;
        const auto value = ValueOf(pc, field);
        return value && !value->is_null() &&
               !(value->is_string() && value->get_ref<const std::string&>().empty());
    }

    // The first component of type T on object `object`, as its index, or -1.
    template <class T>
    int FindOn(uint32_t object) const {
        for (uint32_t c : m_Tree.objects()[object].components)
            if (dynamic_cast<const T*>(m_Tree.components()[c].prototype.get())) return static_cast<int>(c);
        return -1;
    }

    // The Animator that trigger `t` of `component` fires on (through an AnimatorInterface too),
    // or null when there is none to check in this file.
    const engine::Animator* AnimatorFor(uint32_t component, std::string_view field, bool ownWhenUnset) const {
        const engine::ProtoComponent& pc = m_Tree.components()[component];
        // The search starts on the reaction's own object; a target in the same file replaces it
        // below.
        uint32_t object = m_OwnerOf[component];
        if (!field.empty()) {
            if (const engine::RefTarget* target = TargetOf(pc, field)) {
                object = static_cast<uint32_t>(target->object);
                // The target's component number counts within its object's list, so it is
                // translated to a tree-wide index. A negative number means the object itself was
                // referenced, and the search at the end looks for an Animator there.
                if (target->component >= 0) {
                    const uint32_t c =
                        m_Tree.objects()[object].components[static_cast<size_t>(target->component)];
                    const engine::Component* proto = m_Tree.components()[c].prototype.get();
                    if (const auto* a = dynamic_cast<const engine::Animator*>(proto)) return a;
                    // An AnimatorInterface passes the question on to its own "anim" field, and an
                    // unset "anim" means the Animator beside the interface.
                    if (dynamic_cast<const AnimatorInterface*>(proto)) return AnimatorFor(c, "anim", true);
                    return nullptr;
                }
            } else if (IsSet(pc, field) || !ownWhenUnset) {
                return nullptr;  // outside this file, or nothing to fire on
            }
        }
        const int a = FindOn<engine::Animator>(object);
        return a < 0 ? nullptr
                     : static_cast<const engine::Animator*>(
                           m_Tree.components()[static_cast<uint32_t>(a)].prototype.get());
    }

    void CheckReaction(uint32_t index, const AnimationEventDelegate& reaction, int stages) {
        const engine::ProtoComponent& pc = m_Tree.components()[index];
        // With 4 stages, numbers 0 to 3 pass and 4 is reported. A stage count of -1 skips the
        // test.
        if (stages >= 0 && (reaction.puzzleNumber < 0 || reaction.puzzleNumber >= stages)) {
            Warn(pc, "puzzleNumber",
                 Describe(index) + ": stage " + std::to_string(reaction.puzzleNumber) +
                     " is past the level's " + std::to_string(stages) + " stages (0 to " +
                     std::to_string(stages - 1) + "); it never acts");
        }
        // The rules depend on the reaction's settings: a throw needs pointA only when it does not
        // use the character's hand, for example. They are therefore asked of each prototype, not
        // of each type.
        ReactionContentRules rules;
        reaction.DescribeContent(rules);
        for (std::string_view field : rules.required) {
            if (!IsSet(pc, field))
                Warn(pc, "",
                     Describe(index) + ": the required reference '" + std::string(field) + "' is unset");
        }
        for (const ReactionContentRules::Trigger& t : rules.triggers) {
            // The rule holds either the trigger's name or, with triggerIsField, the name of the
            // field that stores it.
            std::string name(t.trigger);
            if (t.triggerIsField) {
                const auto value = ValueOf(pc, t.trigger);
                name = value && value->is_string() ? value->get<std::string>() : "";
                if (name.empty()) {
                    Warn(pc, "", Describe(index) + ": '" + std::string(t.trigger) + "' names no trigger");
                    continue;
                }
            }
            const engine::Animator* anim = AnimatorFor(index, t.animatorField, t.ownWhenUnset);
            const auto& controller = anim ? anim->runtimeAnimatorController() : nullptr;
            const engine::AnimatorController* machine = controller ? controller->stateMachine() : nullptr;
            if (!machine) continue;  // a missing machine is the kind's own warning at run time
            const auto& params = machine->parameters();
            // The parameter's type must match too: a bool or float of the same name does not
            // satisfy the rule.
            const bool found = std::any_of(params.begin(), params.end(), [&](const auto& p) {
                return p.type() == engine::AnimatorControllerParameterType::Trigger && p.name() == name;
            });
            // The warning points at the field when the trigger's name came from one, and at the
            // component when the name is fixed by the kind.
            if (!found)
                Warn(pc, t.triggerIsField ? std::string(t.trigger) : "",
                     Describe(index) + ": the state machine '" + controller.path() + "' has no trigger '" +
                         name + "'");
        }
    }

    const engine::ObjectTree& m_Tree;
    std::string m_File;
    std::vector<engine::Problem>& m_Out;
    // Index of the owning object for each component, parallel to the tree's component list.
    std::vector<uint32_t> m_OwnerOf;
};

}  // namespace

// Replaces the resource system's problem sink while it loads, and puts the former one back before
// returning.
std::vector<engine::Problem> CheckLevelReactions() {
    std::vector<engine::Problem> problems;
    const fs::path levels = engine::Resources::Root() / "Levels";
    std::error_code ec;
    // A content root without this folder yields an empty list, not a problem.
    if (!fs::is_directory(levels, ec)) return problems;
    std::vector<std::string> files;
    // An error during the walk ends it through ec, and the files found so far are still checked.
    for (fs::recursive_directory_iterator it(levels, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".json")
            files.push_back(fs::relative(it->path(), engine::Resources::Root()).generic_string());
    }
    // Directory order is unspecified, so sorting keeps the warnings in the same order from run to
    // run.
    std::sort(files.begin(), files.end());
    // The loader's own problems were reported by the content check already.
    engine::ProblemSink previous = engine::Resources::SetProblemSink([](const engine::Problem&) {});
    for (const std::string& rel : files) {
        // Load gets the path without its extension: "Levels/A.json" has 13 characters, and the
        // first 8 give "Levels/A".
        const std::string path = rel.substr(0, rel.size() - 5);  // without ".json"
        const auto tmpl = engine::Resources::Load<engine::ObjectTemplate>(path);
        if (!tmpl) continue;
        LevelCheck(tmpl->tree(), engine::detail::DisplayPath(rel), problems).Run();
    }
    engine::Resources::SetProblemSink(std::move(previous));
    return problems;
}
