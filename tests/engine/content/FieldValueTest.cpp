// Every field kind read from JSON and written back; bad values keep the field as it was.
#include <gtest/gtest.h>

#include "engine/content/Schema.h"
#include "engine/runtime/Log.h"
#include "engine/scene/World.h"
#include "tests/engine/content/ContentTestTypes.h"

namespace engine::test {
namespace {

// One row of the table: a field of TestMover, the JSON text to set it from, and the outcome.
struct ValueCase {
    const char* field;
    const char* input;
    const char* written;  // what the field reads back as; null when the input is refused
};

// GoogleTest finds this by argument-dependent lookup and prints, say, "m_Speed = 2.5" for a
// failing case instead of the raw bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.field << " = " << c.input; }

class FieldValueTest : public ::testing::TestWithParam<ValueCase> {
protected:
    // Registration comes before the test body, which reaches the fields by name.
    void SetUp() override { RegisterTestTypes(); }
    World m_World;
};

TEST_P(FieldValueTest, ReadsOrKeepsTheValue) {
    const ValueCase& c = GetParam();
    GameObject* go = GameObject::Create("Go");
    auto* mover = go->AddComponent<TestMover>();
    // Taken before the write, so that a refused input can be compared with the value the field
    // really had, whatever its default is.
    const Json before = *GetFieldValue(*mover, c.field);
    std::string error;
    // The input is valid JSON in each row; what is under test is whether its value fits the field.
    const bool ok = SetFieldValue(*mover, c.field, Json::parse(c.input), &error);
    EXPECT_EQ(ok, c.written != nullptr) << error;
    const Json after = *GetFieldValue(*mover, c.field);
    if (c.written) {
        EXPECT_EQ(after, Json::parse(c.written));
    } else {
        // A refused value must leave no trace, not even a partly filled vector or list, and must
        // say why.
        EXPECT_EQ(after, before);
        EXPECT_FALSE(error.empty());
    }
}

// Several rows sit just past a limit. 1e40 is above the largest float, about 3.4e38, and
// 2147483648 is one more than a 32-bit int holds. For m_Tint the alpha byte 80 is 128, and 128 /
// 255 gives 0.50196; a colour of three numbers gets alpha 1. m_Mode takes 1 as Run but refuses 3,
// which lies between Run and Fly without a name. A quaternion is written as three angles, so four
// numbers are refused.
const ValueCase kValues[] = {
    {"m_Speed", "2.5", "2.5"},
    {"m_Speed", "3", "3.0"},
    {"m_Speed", "1e40", nullptr},
    {"m_Speed", "true", nullptr},
    {"m_Count", "-7", "-7"},
    {"m_Count", "2147483648", nullptr},
    {"m_Label", "\"hello\"", "\"hello\""},
    {"m_Label", "5", nullptr},
    {"m_Axis", "[1, 2, 3]", "[1.0, 2.0, 3.0]"},
    {"m_Axis", "[1, 2]", nullptr},
    {"m_Turn", "[0, 90, 0]", "[0.0, 90.0, 0.0]"},
    {"m_Turn", "[0, 0, 0, 1]", nullptr},
    {"m_Tint", "\"#FF000080\"", "[1.0, 0.0, 0.0, 0.501960813999176]"},
    {"m_Tint", "[0.5, 0.5, 0.5]", "[0.5, 0.5, 0.5, 1.0]"},
    {"m_Tint", "\"#FFF\"", nullptr},
    {"m_Curve", "[[0, 0], [1, 2]]",
     R"({"keys": [[0.0, 0.0, 0.0, 0.0], [1.0, 2.0, 0.0, 0.0]], "preWrapMode": "Clamp", "postWrapMode": "Clamp"})"},
    {"m_Curve",
     R"({"keys": [{"time": 1, "value": 3, "outTangent": "-Infinity"}], "preWrapMode": "PingPong"})",
     R"({"keys": [[1.0, 3.0, 0.0, "-Infinity"]], "preWrapMode": "PingPong", "postWrapMode": "Clamp"})"},
    {"m_Curve", R"({"keys": [], "postWrapMode": "Forever"})", nullptr},
    {"m_Mode", "\"Fly\"", "\"Fly\""},
    {"m_Mode", "1", "\"Run\""},
    {"m_Mode", "3", nullptr},
    {"m_Range", "[2, 5]", "[2, 5]"},
    {"m_Range", "[2, 5, 6]", nullptr},
    {"m_Slots", "[4, 5, 6]", "[4, 5, 6]"},
    {"m_Pivots", R"([{"m_Wait": 2}])", R"([{"m_Point": null, "m_Wait": 2.0}])"},
    {"m_Pivots", "{}", nullptr},
    {"m_Data", "null", "null"},
    {"m_Target", "\"Go\"", nullptr},  // no file to resolve against
};

// Each row becomes a test of its own with a new fixture, so a value set by one row can't reach the
// next.
INSTANTIATE_TEST_SUITE_P(Kinds, FieldValueTest, ::testing::ValuesIn(kValues));

TEST(RegistryTest, FieldsAreListedOnceBaseFirst) {
    RegisterTestTypes();
    const ContentType* derived = ContentTypeOf(TypeRegistry::FindByName("TestDerived"));
    ASSERT_NE(derived, nullptr);
    ASSERT_FALSE(derived->fieldNames.empty());
    // m_Speed is the first member TestMover visits and m_Extra the last one TestDerived adds, so
    // the two ends show the order.
    EXPECT_EQ(derived->fieldNames.front(), "m_Speed");
    EXPECT_EQ(derived->fieldNames.back(), "m_Extra");
    EXPECT_TRUE(derived->info->IsA(*TypeRegistry::FindByName("TestMover")));
    // Operations of the base are found through the derived type.
    EXPECT_NE(derived->info->FindOperation("Add"), nullptr);
}

// Its one field uses the key "enabled", which the registry keeps for itself.
class ReservedComponent : public Component {
public:
    template <class V>
    void Fields(V& v) {
        v("enabled", m_Flag);
    }
    bool m_Flag = false;
};

TEST(RegistryTest, ReservedFieldNamesAreRefusedLoudly) {
    // The capture has to exist before the registration, because the error is logged during that
    // call. That is why this type is registered here and not in RegisterTestTypes.
    LogCapture log;
    RegisterComponent<ReservedComponent>("ReservedComponent");
    EXPECT_TRUE(log.Has(LogLevel::Error, "Field name 'enabled' of ReservedComponent is reserved"));
}

TEST(SchemaTest, DescribesEveryRegisteredType) {
    RegisterTestTypes();
    const Json schema = ExportSchema();
    const Json& defs = schema.at("definitions");
    const Json& mover = defs.at("components").at("TestMover");
    EXPECT_EQ(mover.at("additionalProperties"), false);
    EXPECT_EQ(mover.at("properties").at("m_Speed").at("type"), "number");
    // An enum field can be given by name or by number, so the schema lists the names and then the
    // values, both in the order of the entries table.
    EXPECT_EQ(mover.at("properties").at("m_Mode").at("enum"),
              Json::parse(R"(["Walk", "Run", "Fly", 0, 1, 4])"));
    // m_Slots is a std::array of 3, so its length is part of the schema.
    EXPECT_EQ(mover.at("properties").at("m_Slots").at("maxItems"), 3);
    EXPECT_EQ(mover.at("properties").at("m_Pivots").at("items").at("properties").at("m_Point").at("$ref"),
              "#/definitions/ObjectRef");
    EXPECT_TRUE(defs.at("assets").contains("TestData"));
    EXPECT_FALSE(defs.at("assets").contains("Template"));  // templates and scenes have their own shape
    EXPECT_TRUE(defs.at("OverrideEntry").at("properties").contains("TestDerived"));
    // Every $ref points at a definition that exists.
    std::vector<std::string> dangling;
    // A lambda can't name itself, so it receives itself as self. The explicit void return type is
    // needed because the recursive call comes before a type could be deduced.
    auto walk = [&](const Json& j, auto& self) -> void {
        if (j.is_object()) {
            if (auto r = j.find("$ref"); r != j.end()) {
                // Drops the leading '#': "#/definitions/ObjectRef" becomes
                // "/definitions/ObjectRef", a JSON pointer into the same schema.
                const std::string ref = r->get<std::string>().substr(1);
                if (!schema.contains(Json::json_pointer(ref))) dangling.push_back(ref);
            }
            for (const auto& [k, v] : j.items()) self(v, self);
        } else if (j.is_array()) {
            for (const Json& v : j) self(v, self);
        }
    };
    walk(schema, walk);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(dangling.empty()) << dangling.front();
}

}  // namespace
}  // namespace engine::test
