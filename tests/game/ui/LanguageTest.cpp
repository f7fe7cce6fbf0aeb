// The player's language in the settings store, phrase lookups by key with their fallbacks, and
// the labels that follow a language change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/content/Checker.h"
#include "engine/content/Resources.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "game/ui/LanguageManager.h"
#include "tests/game/GameFixture.h"

using namespace quillo_test;
using ESM = EventSubscriptionManager;
using Lang = LanguageAux::eSupportedLanguages;

namespace {

// Checks how a stored language number turns into the text on a label. Phrase files and a small
// template are written to the content folder, and the template is spawned with a manager and two
// labels, one bound to a phrase key and one to the level's end card. The manager reads the
// language from the settings store, looks phrases up by key and refreshes the labels when the
// language changes. The last two tests need no manager: one asks the phrase data directly for its
// fallbacks, the other runs the content checker over a bare project.
class LanguageTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The position in the list is the language's number: 0 is English, 1 CN, 2 JP, 3 SP, 5 RU
        // and 7 VN. Reordering the texts would break the lookups below.
        Write("Data/Hello.json", R"({"type": "LanguageData", "m_Key": "Hello", "m_DiagBoxSize": [2, 1, 1],
            "m_Languages": ["Hello", "你好", "こんにちは", "Hola", "Olá", "Привет", "Bonjour", "Xin chào"]})");
        Write("Data/OnlyEnglish.json",
              R"({"type": "LanguageData", "m_Key": "Only", "m_Languages": ["Only"]})");
        // An empty list and, in the next file, no list at all are kept apart because each gives
        // its own message.
        Write("Data/Empty.json", R"({"type": "LanguageData", "m_Key": "Empty", "m_Languages": []})");
        Write("Data/Missing.json", R"({"type": "LanguageData", "m_Key": "Missing"})");
        // Has the key of the first file and comes later in m_Phrases, so this is the one reported
        // as the duplicate.
        Write("Data/HelloAgain.json",
              R"({"type": "LanguageData", "m_Key": "Hello", "m_Languages": ["Again"]})");
        // GetEndPhraseForLevel(3) finds this phrase by its key, which ends in the level number.
        Write("Data/LevelEnd_3.json",
              R"({"type": "LanguageData", "m_Key": "LevelEnd_3", "m_Languages": ["Three!"]})");
        Write("Data/End1.json",
              R"({"type": "LanguageData", "m_Key": "End1", "m_Languages": ["Bravo", "好"]})");
        // Links level L1 to its end card. End1 is not in the manager's m_Phrases; the end label
        // reaches it through this tuning data.
        Write("Data/L1_Tuning.json",
              R"({"type": "LevelNameAndTuningData", "m_LevelNameToLoad": "L1", "m_EndCard": "Data/End1"})");
        // The references \"#greet:Text\" and \"#end:Text\" name a component on the object with
        // that id, so the ids and the references must change together. Only the greeting carries a
        // phrase key.
        Write("Props/Languages.json", R"({"type": "Template", "root": {"name": "Languages", "components": [
            {"type": "LanguageManager", "m_Phrases": ["Data/Hello", "Data/OnlyEnglish", "Data/Empty",
                                                      "Data/Missing", "Data/HelloAgain", "Data/LevelEnd_3"]}],
            "children": [
              {"name": "Greeting", "id": "greet", "components": [{"type": "Text"},
                  {"type": "UITextTranslator", "m_Text": "#greet:Text", "m_LangKey": "Hello"}]},
              {"name": "EndCard", "id": "end", "components": [{"type": "Text"},
                  {"type": "UIEndOfLevelText", "m_Text": "#end:Text"}]}]}})");
    }
    // The tests call this after StartGame and after any change to the store, so that the new
    // manager starts from the stored language.
    LanguageManager* Make() {
        Spawn("Props/Languages");
        Step();  // the labels' first frame
        return LanguageManager::Instance();
    }
    std::string Label(const char* name) {
        return engine::GameObject::Find(std::string("Languages/") + name)
            ->GetComponent<engine::Text>()
            ->text();
    }
};

TEST_F(LanguageTest, FirstRunStoresEnglishAndLabelsFollowAChange) {
    StartGame();
    // Opened before the manager is made, because the duplicate key is reported while the phrases
    // are being collected.
    engine::LogCapture log;
    LanguageManager* m = Make();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(store->HasKey("UserLanguage"));
    EXPECT_EQ(store->GetInt("UserLanguage"), 0);
    EXPECT_EQ(Label("Greeting"), "Hello");
    EXPECT_EQ(Label("EndCard"), "") << "nothing before the first level end";
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Duplicate Key: Hello found on object HelloAgain"), 1);
    EXPECT_EQ(m->GetPhraseForKey("Hello"), "Hello") << "the first phrase with a key wins";

    m->ChangeLanguage(Lang::RU);
    EXPECT_EQ(store->GetInt("UserLanguage"), 5);
    // Read with no step after ChangeLanguage: the labels are updated within the call.
    EXPECT_EQ(Label("Greeting"), "Привет");
    // RU is index 5 and this phrase has one text, so the lookup falls back to index 0.
    EXPECT_EQ(m->GetPhraseForKey("Only"), "Only") << "English where the phrase has no Russian";
    EXPECT_EQ(m->GetPhraseForKey("Empty"), "Array not filled!");
    EXPECT_EQ(m->GetPhraseForKey("Missing"), "Array null!") << "a file without the list at all";
    EXPECT_EQ(m->GetPhraseForKey("Nope"), "Key Nope not found!");
    EXPECT_FALSE(m->CheckKey("Nope"));
    EXPECT_TRUE(m->CheckKey("Only"));
    EXPECT_EQ(m->GetDiagBoxSize("Hello"), (engine::Vector3{2, 1, 1}));
    // An unknown key gives a box of 1, 1, 1 rather than an error.
    EXPECT_EQ(m->GetDiagBoxSize("Nope"), (engine::Vector3{1, 1, 1}));
    EXPECT_EQ(m->GetEndPhraseForLevel(3), "Three!");
}

TEST_F(LanguageTest, TheEndCardFollowsTheLevelEndAndALanguageChangeWhileShown) {
    StartGame();
    LanguageManager* m = Make();
    // Raised by hand, so no level has to be played; the end label fills in during the call.
    ESM::Raise(&ESM::OnLevelEnd);
    EXPECT_EQ(Label("EndCard"), "Bravo");
    m->ChangeLanguage(Lang::CN);
    EXPECT_EQ(Label("EndCard"), "好") << "updated at once";
    EXPECT_EQ(Label("Greeting"), "你好");
}

TEST_F(LanguageTest, CyclingWrapsAndAStoredValueOutsideTheLanguagesReadsAsEnglish) {
    struct Case {
        int stored;
        Lang current;
        // The number in the store after one cycle, counted from the language in use and not from
        // the stored number: 7 wraps to 0, 3 goes to 4, and -3 reads as 0 and goes to 1.
        int afterCycle;
        bool warned;
    };
    for (const Case c : {Case{7, Lang::VN, 0, false}, Case{3, Lang::SP, 4, false},
                         Case{-3, Lang::EN, 1, true}, Case{8, Lang::EN, 1, true}}) {
        SCOPED_TRACE(c.stored);
        // Removes the previous pass's manager and labels, so that Instance returns the one made in
        // this pass.
        world.DestroyAll();
        store->SetInt("UserLanguage", c.stored);
        // A new capture for each pass, so a warning from one case cannot satisfy the next.
        engine::LogCapture log;
        StartGame();
        LanguageManager* m = Make();
        EXPECT_EQ(m->CurrentLanguage(), c.current);
        EXPECT_EQ(log.Has(engine::LogLevel::Warning, "stored language"), c.warned);
        // An impossible value is read as English but not overwritten; the first cycle replaces it.
        EXPECT_EQ(store->GetInt("UserLanguage"), c.stored) << "kept until the player picks";
        m->CycleLanguages();
        EXPECT_EQ(store->GetInt("UserLanguage"), c.afterCycle);
    }
}

TEST(LanguageDataTest, TextsFallBackToEnglishForEveryMissingOrImpossibleLanguage) {
    LanguageData d;
    // A default-built phrase counts as having an empty list, not a missing one.
    EXPECT_EQ(d.GetLanguageString(Lang::EN), "Array not filled!");
    d.m_Languages = {"Yes", "是", ""};
    EXPECT_EQ(d.GetLanguageString(Lang::CN), "是");
    // Index 2 exists, so its empty text is returned; falling back depends on the index being out
    // of range, not on the text being empty.
    EXPECT_EQ(d.GetLanguageString(Lang::JP), "") << "an authored empty text is shown as it is";
    EXPECT_EQ(d.GetLanguageString(Lang::VN), "Yes");
    // With three texts, only 0 to 2 are valid indexes. VN (7), -1 and MAX all give the English
    // text.
    EXPECT_EQ(d.GetLanguageString(static_cast<Lang>(-1)), "Yes");
    EXPECT_EQ(d.GetLanguageString(Lang::MAX), "Yes");
}

TEST(LanguageDataTest, TheCheckerWarnsAboutPhrasesWithoutTexts) {
    // This test has no game fixture, so the types named in the files must be registered before
    // they are checked.
    RegisterGameTypes();
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("quillo-phrases-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // checker reads it.
    std::ofstream(dir / "project.json")
        << R"({"type": "Project", "contentRoot": ".", "scenes": [{"name": "S", "path": "S"}]})";
    std::ofstream(dir / "S.json") << R"({"type": "Scene", "objects": []})";
    std::ofstream(dir / "Missing.json") << R"({"type": "LanguageData", "m_Key": "Missing"})";
    std::ofstream(dir / "Empty.json") << R"({"type": "LanguageData", "m_Key": "Empty", "m_Languages": []})";
    std::ofstream(dir / "Fine.json") << R"({"type": "LanguageData", "m_Key": "Fine", "m_Languages": ["Hi"]})";
    // The phrase files' lines only: the game's checks also say this bare project has no levels.
    std::vector<std::string> lines;
    for (const engine::Problem& p : engine::CheckContent(dir)) {
        // Cuts off the folder and the slash after it, leaving lines that do not depend on where
        // the temporary folder is.
        const std::string line = p.ToString().substr(dir.generic_string().size() + 1);
        if (!line.starts_with("project.json") && !line.starts_with("S.json")) lines.push_back(line);
    }
    // Both faulty phrases are reported, each with the text a player would see, and Fine.json adds
    // no line.
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "Empty.json: /m_Languages: asset 'Empty': no texts: the phrase shows \"Array not filled!\"",
                  "Missing.json: /: asset 'Missing': no m_Languages: the phrase shows \"Array null!\""}));
    // The content root is shared by the whole process, so it is cleared before the folder is
    // deleted and does not point at a missing one in later tests.
    engine::Resources::SetRoot({});
    std::filesystem::remove_all(dir);
}

}  // namespace
