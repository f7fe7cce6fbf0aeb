/*
 * Holds the parts of field reading that need no template: the wording of problems, operation
 * bindings, tangents and wrap modes, and the guess at a misspelt field name. ReadOperationCall is
 * reached from ReadValue and checks the shape, then target and operation, then the argument, and
 * writes its output last, so a failure leaves the binding as it was. Its target is not set here
 * but queued in ctx.pendingRefs for the visitor that numbers references. Warnings go through
 * ReadContext::Warn, which puts the owner and field in front.
 */
#include "engine/content/FieldIO.h"

#include <algorithm>

namespace engine {

// With ownerKind object, ownerName Door, typeName Hinge and fieldName speed the text starts with:
// object 'Door': Hinge.speed: and then comes what. Without an owner and type name, what stands
// alone; without a problem list nothing is reported.
void ReadContext::Warn(const JsonPath& at, std::string_view what) const {
    if (!problems) return;
    std::string msg;
    if (!ownerName.empty() || !typeName.empty()) {
        msg += ownerKind;
        msg += " '";
        msg += ownerName;
        msg += "': ";
        if (!fieldName.empty()) {
            msg += typeName;
            msg += '.';
            msg += fieldName;
            msg += ": ";
        }
    }
    msg += what;
    problems->push_back(
        {ProblemLevel::Warning, file ? *file : std::string(), at.ToPointer(), std::move(msg)});
}

bool ReadOperationCall(const Json& j, OperationCall& out, ReadContext& ctx, const JsonPath& at) {
    if (!j.is_object())
        return ctx.Warn(at, "expected {\"target\": ..., \"operation\": ...}, got " + detail::Describe(j)),
               false;
    if (!ctx.refs) return ctx.Warn(at, "data assets cannot bind operations of scene objects"), false;
    auto target = j.find("target");
    auto op = j.find("operation");
    auto arg = j.find("arg");
    // Unknown members draw a warning but do not stop the binding from being read.
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() != "target" && it.key() != "operation" && it.key() != "arg" && it.key() != "$comment") {
            ctx.Warn(at.Key(it.key()), "unknown member '" + it.key() + "' of an operation binding");
        }
    }
    if (target == j.end() || !target->is_string())
        return ctx.Warn(at.Key("target"), "expected the target object"), false;
    if (op == j.end() || !op->is_string())
        return ctx.Warn(at.Key("operation"), "expected an operation name"), false;
    RefTarget t;
    const Operation* found = nullptr;
    std::string error;
    const std::string& opName = op->get_ref<const std::string&>();
    if (!ctx.refs->ResolveOperation(target->get_ref<const std::string&>(), opName, t, found, error)) {
        ctx.Warn(at, error);
        return false;
    }
    OperationArg value;
    if (arg != j.end()) {
        const JsonPath argAt = at.Key("arg");
        bool ok = true;
        switch (found->arg) {
            case OperationArgKind::None:
                ok = false;
                break;
            case OperationArgKind::Int: {
                int v = 0;
                // The integer reader would report in its own words; its problems go to a list that
                // is dropped, and the warning below names the operation instead.
                ReadContext quiet = ctx;
                std::vector<Problem> ignored;
                quiet.problems = &ignored;
                ok = ReadValue(*arg, v, quiet, argAt);
                if (ok) value = v;
                break;
            }
            case OperationArgKind::Float: {
                float f = 0;
                ok = detail::ReadFloat(*arg, f);
                if (ok) value = f;
                break;
            }
            case OperationArgKind::Bool:
                ok = arg->is_boolean();
                if (ok) value = arg->get<bool>();
                break;
            case OperationArgKind::Text:
                ok = arg->is_string();
                if (ok) value = arg->get<std::string>();
                break;
        }
        if (!ok) {
            // Indexed by the numeric value of OperationArgKind, so the order has to follow that
            // enumeration.
            static const char* kinds[] = {"no argument", "an integer", "a number", "true or false", "a text"};
            ctx.Warn(argAt, "operation '" + opName + "' takes " + kinds[static_cast<int>(found->arg)] +
                                ", got " + detail::Describe(*arg));
            return false;
        }
    }
    out.target.Reset();
    out.operation = opName;
    out.arg = std::move(value);
    // The address of the target inside out is the key by which the reference is found later, so
    // out must not move until then.
    ctx.pendingRefs.emplace_back(&out.target, t);
    return true;
}

namespace detail {

std::string Describe(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return j.get<bool>() ? "true" : "false";
        case Json::value_t::string: {
            // The dump carries quotes and escapes. Over 40 characters it is cut to 37, opening
            // quote included, and gets dots and a closing quote.
            std::string s = j.dump();
            if (s.size() > 40) s = s.substr(0, 37) + "...\"";
            return "the text " + s;
        }
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "the number " + j.dump();
        case Json::value_t::array:
            return "a list of " + std::to_string(j.size());
        case Json::value_t::object:
            return "an object";
        default:
            return "a " + std::string(j.type_name());
    }
}

const char* WrapModeName(WrapMode m) {
    switch (m) {
        case WrapMode::Loop:
            return "Loop";
        case WrapMode::PingPong:
            return "PingPong";
        default:
            return "Clamp";
    }
}

bool WrapModeFromName(std::string_view s, WrapMode& out) {
    if (s == "Clamp")
        out = WrapMode::Clamp;
    else if (s == "Loop")
        out = WrapMode::Loop;
    else if (s == "PingPong")
        out = WrapMode::PingPong;
    else
        return false;
    return true;
}

// Accepts the two texts that WriteValue puts out for infinite tangents; other texts fail.
bool ReadTangent(const Json& j, float& out) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s == "Infinity")
            out = std::numeric_limits<float>::infinity();
        else if (s == "-Infinity")
            out = -std::numeric_limits<float>::infinity();
        else
            return false;
        return true;
    }
    return ReadFloat(j, out);
}

namespace {
// Levenshtein distance, ignoring case, kept in one row: before row[j] is overwritten it holds the
// value from the row above, and diag holds the one above and to the left.
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}
}  // namespace

std::string ClosestName(std::string_view key, const std::vector<std::string>& names) {
    std::string best;
    // Allows a third of the key's length in edits, but at least 2. For Sped the limit is 2, so
    // speed at distance 1 is proposed; a key of 12 letters allows 4. In a tie the earlier name
    // stays, and with nothing near the result is empty.
    size_t bestDistance = std::max<size_t>(2, key.size() / 3) + 1;
    for (const std::string& n : names) {
        const size_t d = EditDistance(key, n);
        if (d < bestDistance) {
            bestDistance = d;
            best = n;
        }
    }
    return best;
}

}  // namespace detail

}  // namespace engine
