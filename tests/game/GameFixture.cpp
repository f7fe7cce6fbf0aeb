/*
 * Writes the JSON content for the gameplay scenario tests and starts the game from it.
 * WriteStandardContent puts down props, puzzle choices and two levels. StartGame then completes
 * the scene text, sets up the SDK on the fixture's store, builds the scene and runs one frame.
 * Files refer to each other by path, so a level, its puzzle data and its tuning share one name. A
 * test that wants other levels or hero components sets them up before StartGame. The query
 * functions at the end read the fixture's record of raised events.
 */
#include "tests/game/GameFixture.h"

#include <sstream>

namespace quillo_test {

namespace {
// Not valid JSON as it stands: LEVELS and PLAYER are bare words that StartGame swaps for text.
// Each word must be spelled in capitals in just one place, since only the first match is replaced.
// Values such as "#panel:CanvasGroup" name an object by its "id" and then a component on it;
// "#pivotA" names the object alone. The last ']' in the text has to stay the one that closes
// "objects", because the screens are inserted in front of it.
constexpr const char* kGameplayScene = R"({
  "type": "Scene",
  "objects": [
    {"name": "Hub", "components": [{"type": "EventSubscriptionManager"}]},
    {"name": "Korvo", "components": [{"type": "KorvoSingleton"}]},
    {"name": "LevelList", "components": [{"type": "LevelNameAndTuningAux", "m_Levels": LEVELS},
                                         {"type": "LevelCarrierAux"}]},
    {"name": "World", "id": "world"},
    {"name": "Quillo", "id": "character", "tag": "Player", "components": [PLAYER]},
    {"name": "Managers", "id": "managers", "components": [
      {"type": "LevelManager", "m_WorldTransform": "#world"},
      {"type": "CharacterAndCameraMovementManager", "m_MainCharacterTransform": "#character"},
      {"type": "WrongAnimationManager"},
      {"type": "PuzzleButtonsManager", "m_PuzzleButtonsGroup": "#panel:CanvasGroup",
       "m_PremiumButtonObject": "#premium",
       "m_CheckmarkA": "#checkA:Image", "m_CheckmarkB": "#checkB:Image", "m_CheckmarkPremium": "#checkP:Image",
       "m_CrossmarkA": "#crossA:Image", "m_CrossmarkB": "#crossB:Image",
       "m_PivotOptionA": "#pivotA", "m_PivotOptionB": "#pivotB", "m_PivotOptionPremium": "#pivotP"},
      {"type": "GameplayConductor"}
    ]},
    {"name": "Panel", "id": "panel", "components": [{"type": "CanvasGroup"}], "children": [
      {"name": "CheckA", "id": "checkA", "components": [{"type": "Image", "enabled": false}]},
      {"name": "CheckB", "id": "checkB", "components": [{"type": "Image", "enabled": false}]},
      {"name": "CrossA", "id": "crossA", "components": [{"type": "Image", "enabled": false}]},
      {"name": "CrossB", "id": "crossB", "components": [{"type": "Image", "enabled": false}]},
      {"name": "Premium", "id": "premium", "active": false, "children": [
        {"name": "CheckP", "id": "checkP", "components": [{"type": "Image", "enabled": false}]}
      ]}
    ]},
    {"name": "PivotA", "id": "pivotA", "position": [-10, 0, 0]},
    {"name": "PivotB", "id": "pivotB", "position": [10, 0, 0]},
    {"name": "PivotP", "id": "pivotP", "position": [0, 10, 0]}
  ]
})";

// The screens part of the gameplay scene. Paths: Menu, Levels/Grid, Play/Chunk0..7, Play/Label,
// Continue/{Ring,Count,Free,Paid,Glow}, Finish/{Winnings,Claim/Multiply}, Settings, RateUs;
// cameras HomeCam, GameCam (tagged MainCamera), WinCam.
constexpr const char* kScreensDoc = R"(,
    {"name": "Screens", "components": [
      {"type": "UIScreensManager", "m_GameplayGroup": "#play:CanvasGroup", "m_ContinueGroup": "#continue:CanvasGroup",
       "m_FinishGroup": "#finish:CanvasGroup", "m_MainMenu": "#menu:CanvasGroup", "m_LevelSelect": "#levels:CanvasGroup",
       "m_SettingsPopup": "#settings:CanvasGroup", "m_RateUsPopup": "#rateUs:CanvasGroup"},
      {"type": "CamerasManager", "m_GameplayCamera": "#gameCam:Camera", "m_HomeCamera": "#homeCam:Camera",
       "m_VictoryCamera": "#winCam:Camera"},
      {"type": "UIContinueManager", "m_CountdownTime": 5, "m_CountdownImage": "#ring:Image", "m_CountdownText": "#count:Text",
       "m_FreeContinueButton": "#free"},
      {"type": "UILevelProgressionManager",
       "m_ProgressionChunks": ["#c0", "#c1", "#c2", "#c3", "#c4", "#c5", "#c6", "#c7"],
       "m_ProgressionChunksImages": ["#c0:Image", "#c1:Image", "#c2:Image", "#c3:Image", "#c4:Image", "#c5:Image",
                                     "#c6:Image", "#c7:Image"]},
      {"type": "EconomyManager"},
      {"type": "UILevelSelectPopulator", "m_ContentCanvas": "#grid:RectTransform", "m_Button": "UI/LevelButton"}
    ]},
    {"name": "HomeCam", "id": "homeCam", "components": [{"type": "Camera"}]},
    {"name": "GameCam", "id": "gameCam", "tag": "MainCamera", "components": [{"type": "Camera", "enabled": false},
                                                                          {"type": "CameraBrain"}]},
    {"name": "WinCam", "id": "winCam", "components": [{"type": "Camera", "enabled": false}]},
    {"name": "UI", "components": [{"type": "Canvas"}], "children": [
      {"name": "Menu", "id": "menu", "components": [{"type": "CanvasGroup"}]},
      {"name": "Levels", "id": "levels", "components": [{"type": "CanvasGroup"}], "children": [
        {"name": "Grid", "id": "grid", "components": [{"type": "RectTransform", "m_AnchorMin": [0, 1], "m_AnchorMax": [1, 1],
                                                       "m_SizeDelta": [0, 0]}]}]},
      {"name": "Play", "id": "play", "components": [{"type": "CanvasGroup"}], "children": [
        {"name": "Chunk0", "id": "c0", "components": [{"type": "Image"}]},
        {"name": "Chunk1", "id": "c1", "components": [{"type": "Image"}]},
        {"name": "Chunk2", "id": "c2", "components": [{"type": "Image"}]},
        {"name": "Chunk3", "id": "c3", "components": [{"type": "Image"}]},
        {"name": "Chunk4", "id": "c4", "components": [{"type": "Image"}]},
        {"name": "Chunk5", "id": "c5", "components": [{"type": "Image"}]},
        {"name": "Chunk6", "id": "c6", "components": [{"type": "Image"}]},
        {"name": "Chunk7", "id": "c7", "components": [{"type": "Image"}]},
        {"name": "Label", "id": "label", "components": [{"type": "Text"},
                                                        {"type": "UICurrentLevelDisplay", "m_LevelDisplay": "#label:Text"}]},
        {"name": "Coins", "id": "coins", "components": [{"type": "Text"}, {"type": "CurrencyDisplay", "m_Text": "#coins:Text"}]}
      ]},
      {"name": "Continue", "id": "continue", "components": [{"type": "CanvasGroup"}], "children": [
        {"name": "Ring", "id": "ring", "components": [{"type": "Image", "m_Type": "Filled", "m_FillMethod": "Radial360"}]},
        {"name": "Count", "id": "count", "components": [{"type": "Text"}]},
        {"name": "Free", "id": "free", "components": [{"type": "Image"}, {"type": "Button"}]},
        {"name": "Glow", "id": "glow"},
        {"name": "Paid", "id": "paid", "components": [{"type": "Image"}, {"type": "Button"},
          {"type": "ButtonSubtractCurrency", "m_CostText": "#paidLabel:Text", "m_Button": "#paid:Button",
           "m_OnPaid": [{"target": "#managers:GameplayConductor", "operation": "ResetPuzzle"}]},
          {"type": "ObjectDisableOnCannotAfford", "m_Object": "#glow"}],
         "children": [{"name": "Label", "id": "paidLabel", "components": [{"type": "Text"}]}]}
      ]},
      {"name": "Finish", "id": "finish", "components": [{"type": "CanvasGroup"}], "children": [
        {"name": "Winnings", "id": "winnings", "components": [{"type": "Text"},
                                                              {"type": "UIDIsplayWinnings", "m_CurrencyText": "#winnings:Text"}]},
        {"name": "Claim", "id": "claim", "components": [
          {"type": "UIButtonClaimWithVideorewardManager", "m_ClaimCoins": "#multiply"}], "children": [
          {"name": "Multiply", "id": "multiply", "components": [{"type": "Image"}, {"type": "Button"},
            {"type": "UIButtonMultiplyCurrency", "m_CurrencyText": "#multiplyLabel:Text", "m_Button": "#multiply:Button",
             "m_Multiplier": 2, "m_ColorEnabled": [1, 1, 0, 1], "m_ColorDisabled": [0.5, 0.5, 0.5, 1]}],
           "children": [{"name": "Label", "id": "multiplyLabel", "components": [{"type": "Text"}]}]}]}
      ]},
      {"name": "Settings", "id": "settings", "components": [{"type": "CanvasGroup"}]},
      {"name": "RateUs", "id": "rateUs", "components": [{"type": "CanvasGroup"}]}
    ]})";

// Written to UI/LevelButton.json, the path that UILevelSelectPopulator's m_Button names in
// kScreensDoc, so the two have to change together.
constexpr const char* kLevelButton = R"({"type": "Template", "root": {"name": "LevelButton",
    "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"},
                   {"type": "ButtonLevelLoad", "m_Lock": "#lock:Image", "m_LevelText": "#number:Text"}],
    "children": [{"name": "Number", "id": "number", "components": [{"type": "Text"}]},
                 {"name": "Lock", "id": "lock", "components": [{"type": "Image"}]}]}})";
}  // namespace

// SetUp calls this for each test, so every file is written afresh into that test's own folder.
// Only L1 and L2 are made here; a test that calls StartGame with more levels first has to write L3
// and so on with WriteLevel, because the scene lists them by those names.
void GameFixture::WriteStandardContent() {
    // The only prop with a child object; the other two are single objects.
    Write("Props/Cube.json",
          R"({"type": "Template", "root": {"name": "Cube", "children": [{"name": "Face"}]}})");
    Write("Props/Ball.json", R"({"type": "Template", "root": {"name": "Ball"}})");
    Write("Props/Star.json", R"({"type": "Template", "root": {"name": "Star"}})");
    // One curve text with two keys, shared by the three axes, so that no axis runs ahead of the
    // others during a walk.
    const std::string line = R"({"keys": [[0, 0, 1, 1], [1, 1, 1, 1]]})";
    Write("Data/Walk.json", R"({"type": "ObjectMovementData", "m_InterpolationAxisX": )" + line +
                                R"(, "m_InterpolationAxisY": )" + line + R"(, "m_InterpolationAxisZ": )" +
                                line + "}");
    // The part of the file name after "Choice" is what WriteLevel takes in its list: "A" leads to
    // Data/ChoiceA. A new kind of puzzle needs a file named the same way.
    Write(
        "Data/ChoiceA.json",
        R"({"type": "PuzzleButtonsData", "m_OptionA": "Props/Cube", "m_OptionB": "Props/Ball", "m_CorrectA": true})");
    Write(
        "Data/ChoiceB.json",
        R"({"type": "PuzzleButtonsData", "m_OptionA": "Props/Cube", "m_OptionB": "Props/Ball", "m_CorrectB": true})");
    // Both options are marked correct here, so either answer fits.
    Write(
        "Data/ChoiceAB.json",
        R"({"type": "PuzzleButtonsData", "m_OptionA": "Props/Cube", "m_OptionB": "Props/Ball", "m_CorrectA": true, "m_CorrectB": true})");
    // Neither m_CorrectA nor m_CorrectB is given, so the file marks no option as correct.
    Write("Data/ChoiceNone.json",
          R"({"type": "PuzzleButtonsData", "m_OptionA": "Props/Cube", "m_OptionB": "Props/Ball"})");
    // The only choice with a premium option. A is still the one marked correct.
    Write(
        "Data/ChoiceP.json",
        R"({"type": "PuzzleButtonsData", "m_OptionA": "Props/Cube", "m_OptionB": "Props/Ball", "m_OptionPremium": "Props/Star", "m_CorrectA": true})");
    // Two puzzles after the opening walk: three entries in the puzzle data and four pivots.
    WriteLevel("L1", {"A", "B"});
    WriteLevel("L2", {"P"});
}

// Produces three files tied together by the level's name: Data/<name>_Puzzles with the timings,
// Data/<name>_Tuning with the name to load, and Levels/<name> with the template. Calling it again
// with the same name replaces all three, which lets a test give L1 other puzzles or timings before
// StartGame.
void GameFixture::WriteLevel(const std::string& name, const std::vector<std::string>& choices, float delay,
                             float duration, float wrongDelay, float wrongDuration) {
    std::ostringstream entries, pivots, pivotRefs;
    // Every entry of a level, the opening walk included, gets the same four timings and the same
    // walk data. The text has no braces, so that it can follow m_PuzzleButtonData inside an entry.
    const auto timing = [&] {
        std::ostringstream t;
        t << R"("m_CharacterMovementData": "Data/Walk", "m_AnimationDelay": )" << delay
          << R"(, "m_MovementDuration": )" << duration << R"(, "m_IncorrectAnimationDelay": )" << wrongDelay
          << R"(, "m_IncorrectAnimationDuration": )" << wrongDuration;
        return t.str();
    };
    // The opening walk is the entry without m_PuzzleButtonData. It comes first and is always
    // there, so each puzzle after it can begin with a comma.
    entries << "{" << timing() << "}";
    for (const std::string& c : choices)
        entries << R"(, {"m_PuzzleButtonData": "Data/Choice)" << c << R"(", )" << timing() << "}";
    // Makes choices.size() + 2 pivots, one more than there are entries, so each entry has a pivot
    // to start from and one to reach. For {"A", "B"} these are P0 to P3 at x = 0, 4, 8 and 12; an
    // empty list still gives two.
    for (size_t i = 0; i <= choices.size() + 1; ++i) {
        pivots << (i ? ", " : "") << R"({"name": "P)" << i << R"(", "id": "p)" << i << R"(", "position": [)"
               << 4 * i << ", 0, 0]}";
        pivotRefs << (i ? ", " : "") << R"({"m_PivotCharacter": "#p)" << i << R"("})";
    }
    // The template below points at this path without the ".json" ending, as the other content
    // references do.
    Write("Data/" + name + "_Puzzles.json",
          R"({"type": "LevelPuzzlesData", "m_PuzzleData": [)" + entries.str() + "]}");
    // StartGame lists this file in the scene as "Data/<name>_Tuning", so the suffix has to match
    // there.
    Write("Data/" + name + "_Tuning.json",
          R"({"type": "LevelNameAndTuningData", "m_LevelNameToLoad": ")" + name + R"("})");
    // The pivots are children of the object that holds LevelPivotData, and its "#p0", "#p1"
    // references point at them by id within this same template.
    Write("Levels/" + name + ".json", R"({"type": "Template", "root": {"name": ")" + name +
                                          R"(", "components": [
        {"type": "CompleteLevelData", "m_LevelPivotData": "#pivots:LevelPivotData", "m_LevelPuzzleData": "Data/)" +
                                          name + R"(_Puzzles"}],
        "children": [{"name": "Pivots", "id": "pivots",
                      "components": [{"type": "LevelPivotData", "m_PivotsPerPuzzle": [)" +
                                          pivotRefs.str() + R"(]}],
                      "children": [)" + pivots.str() +
                                          "]}]}}");
}

// The ASSERT lines leave only this function when they fail, not the test that called it; a test
// that goes on to use app or the scene can check HasFatalFailure first.
void GameFixture::StartGame(int levels, const std::string& sdkJson) {
    std::string list;
    // For two levels this gives "Data/L1_Tuning", "Data/L2_Tuning"; for none it stays empty and
    // the scene gets an empty array.
    for (int i = 1; i <= levels; ++i)
        list += (i > 1 ? ", " : "") + std::string("\"Data/L") + std::to_string(i) + "_Tuning\"";
    std::string scene = kGameplayScene;
    // Both words are six letters long, hence the 6. LEVELS goes first, so hero components put in
    // by the next line are not searched for it.
    scene.replace(scene.find("LEVELS"), 6, "[" + list + "]");
    // With playerComponents left empty the hero simply gets an empty component array.
    scene.replace(scene.find("PLAYER"), 6, playerComponents);
    if (withScreens) {
        // Inserts before the bracket that closes "objects". kScreensDoc starts with a comma, so
        // its objects carry on the same array after PivotP.
        scene.insert(scene.rfind(']'), kScreensDoc);
        Write("UI/LevelButton.json", kLevelButton);
    }
    Write("Scenes/Gameplay.json", scene);

    std::string error;
    auto json = nlohmann::json::parse(sdkJson);
    // A count given in sdkJson wins, so a test can let the SDK's number of levels differ from the
    // scene's list.
    if (!json.contains("levels")) json["levels"] = levels;
    std::optional<sdk::Config> config = sdk::Config::FromJson(json, &error);
    ASSERT_TRUE(config) << error;
    // The application is given a plain pointer to the store, and the fixture keeps ownership;
    // TearDown resets app while the store still exists.
    app = std::make_unique<sdk::GameApplication>(*config, store.get());
    // Installed before the scene is built and before the first Step, so that the very first frame
    // already includes the SDK.
    app->InstallFrameHook(world);

    auto sceneAsset = engine::Resources::Load<engine::SceneAsset>("Scenes/Gameplay");
    ASSERT_TRUE(sceneAsset);
    sceneAsset->tree().Build(nullptr);
    Step();  // first frames: the SDK loads, the conductor brings up the main menu
}

// Only events raised after the call count, so waiting twice for the same event finds two separate
// occurrences. The limit is in game time and is checked before each frame: at 1/64 s a frame the
// default 30 s is 1920 frames, and a limit of zero returns false without stepping.
bool GameFixture::RunUntil(const std::string& event, double limit) {
    const size_t from = raised.size();
    const double end = world.time() + limit;
    while (world.time() < end) {
        Step();
        for (size_t i = from; i < raised.size(); ++i) {
            // Checked after a whole frame, so anything else raised in that frame is in the record
            // too when this returns.
            if (raised[i].event == event) return true;
        }
    }
    return false;
}

// Searches the whole record, including what was raised during StartGame. An event that never came
// gives an empty list.
std::vector<double> GameFixture::TimesOf(const std::string& event) const {
    std::vector<double> out;
    for (const Raised& r : raised) {
        if (r.event == event) out.push_back(r.t);
    }
    return out;
}

// Usually given a raised.size() noted earlier, which makes the result just what came after that
// moment. An index at or past the end gives an empty list.
std::vector<std::string> GameFixture::EventsSince(size_t index) const {
    std::vector<std::string> out;
    for (size_t i = index; i < raised.size(); ++i) out.push_back(raised[i].event);
    return out;
}

}  // namespace quillo_test
