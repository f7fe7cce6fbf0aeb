// The asset cache, releasing unused assets, non-JSON loaders and the content checker.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/content/Checker.h"
#include "engine/content/ContentFiles.h"
#include "engine/content/Instantiate.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/runtime/Log.h"
#include "engine/scene/World.h"
#include "tests/engine/content/ContentTestTypes.h"

namespace engine::test {
namespace {

// Runs each test against the good fixture folder. A test that needs other files sets its own root,
// and TearDown clears whichever root is in place.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTypes();
        // Defined before the test body loads content, so that the layer name is known by then.
        Layers::Define("Props");
        Resources::SetRoot(GoodContent());
    }
    void TearDown() override { Resources::SetRoot({}); }
};

TEST_F(ResourcesTest, LoadsOnceAndReleasesWhatNothingHolds) {
    AssetRef<TestData> a = Resources::Load<TestData>("Data/Puzzle");
    ASSERT_TRUE(a);
    // With or without the extension, the path leads to the same cached object, so the pointers are
    // equal.
    EXPECT_EQ(Resources::Load<TestData>("Data/Puzzle.json").Get(), a.Get());
    EXPECT_TRUE(Resources::IsLoaded("Data/Second"));  // loaded through the reference
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 0);    // Puzzle is held here, Second by Puzzle
    // A weak pointer watches the second asset without holding it; a strong one would keep it from
    // being released below.
    std::weak_ptr<const TestData> second = a->m_Next.shared();
    a.Reset();
    // Dropping Puzzle also drops its m_Next, which was the last hold on Second. Both are counted,
    // so the release has to go on until nothing more comes free.
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 2);  // the chain goes in one call
    EXPECT_TRUE(second.expired());
    EXPECT_EQ(Resources::CachedCount(), 0u);
}

TEST_F(ResourcesTest, TemplateCopiesKeepTheirAssetsAlive) {
    World world;
    // The template reference is a temporary that ends with this statement. From then on the test
    // itself holds only the copy.
    GameObject* copy = Instantiate(Resources::Load<ObjectTemplate>("Levels/Forest"));
    ASSERT_NE(copy, nullptr);
    Resources::UnloadUnusedAssets();  // the template goes; the copy's asset stays
    EXPECT_FALSE(Resources::IsLoaded("Levels/Forest"));
    EXPECT_TRUE(Resources::IsLoaded("Data/Puzzle"));
    EXPECT_EQ(copy->GetComponent<TestMover>()->m_Data->m_Value, 7);
    Object::Destroy(copy);
    // Destroy alone isn't relied on to free the object. The step lets the destruction finish, and
    // with it the copy's hold on its asset, before the next release.
    world.Step(0.25f);
    Resources::UnloadUnusedAssets();
    EXPECT_EQ(Resources::CachedCount(), 0u);
}

TEST_F(ResourcesTest, WrongTypeAndMissingFilesAnswerEmpty) {
    LogCapture log;
    EXPECT_FALSE(Resources::Load<TestData>("Levels/Forest"));
    EXPECT_TRUE(log.Has(LogLevel::Error, "'Levels/Forest.json' holds a Template, not a TestData"));
    EXPECT_FALSE(Resources::Load<ObjectTemplate>("Levels/Nope"));
    EXPECT_TRUE(log.Has(LogLevel::Error, "no asset file at 'Levels/Nope'"));
    // The root folder is itself called good, so this path would lead back to a file that exists.
    // It is refused for its '..' part, not because nothing is there.
    EXPECT_FALSE(Resources::Load<TestData>("../good/Data/Puzzle"));
    EXPECT_TRUE(log.Has(LogLevel::Error, "'..' parts"));
}

TEST_F(ResourcesTest, RegisteredLoadersReadOtherFiles) {
    TempDir dir;
    // Replaces the root set by the fixture, so these names are looked up in the temporary folder.
    Resources::SetRoot(dir.Path());
    WriteFile(dir.Path() / "Good.tdat", "hello\n");
    WriteFile(dir.Path() / "Empty.tdat", "");
    WriteFile(dir.Path() / "Bad.tdat", "broken\n");
    LogCapture log;
    // The name has no extension, yet the .tdat file is found; path() then answers with the
    // extension included.
    AssetRef<TestBlob> good = Resources::Load<TestBlob>("Good");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->text, "hello");
    EXPECT_EQ(good->path(), "Good.tdat");
    // The loader fills in a warning but returns a blob, so the load succeeds. For "broken" it
    // returns null, which gives an empty reference and an error.
    EXPECT_TRUE(Resources::Load<TestBlob>("Empty"));
    EXPECT_TRUE(log.Has(LogLevel::Warning, "Empty.tdat: /: empty blob"));
    EXPECT_FALSE(Resources::Load<TestBlob>("Bad"));
    EXPECT_TRUE(log.Has(LogLevel::Error, "Bad.tdat: /: cannot load the file"));
}

// Scripts may come from a pipe (`--input <(...)`), which has no size to read by.
TEST(ReadFileTextTest, ReadsPipesToTheEndAndRefusesFolders) {
    namespace fs = std::filesystem;
    // The process id keeps test programs that run at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("quillo-read-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sent(200 * 1024, 'x');  // more than one read's worth
    // Opening a pipe waits until the other end is opened too, so writing from this thread would
    // hang before the read began. The 204800 bytes are also likely to exceed what the pipe can
    // buffer, so the writer needs a reader at work.
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << sent; });
    std::string text, error;
    EXPECT_TRUE(detail::ReadFileText(fifo, text, error)) << error;
    // Joined before anything below can leave the test, as destroying a running std::thread ends
    // the program.
    writer.join();
    EXPECT_EQ(text.size(), sent.size());

    EXPECT_FALSE(detail::ReadFileText(dir, text, error));
    EXPECT_EQ(error, "cannot read the file: it is a folder");
    EXPECT_FALSE(detail::ReadFileText(dir / "missing", text, error));
    // The second half is the system's own text for a missing file.
    EXPECT_EQ(error, "cannot read the file: No such file or directory");
    fs::remove_all(dir);
}

TEST(CheckerTest, GoodContentIsClean) {
    RegisterTestTypes();
    const std::vector<Problem> problems = CheckContent(GoodContent());
    // Fails once per problem, so the output names each of them rather than just a count.
    for (const Problem& p : problems) ADD_FAILURE() << p.ToString();
    Resources::SetRoot({});
}

TEST(CheckerTest, ReportsEveryProblem) {
    RegisterTestTypes();
    TempDir dir;
    // Holds four faults: a scene file that doesn't exist, a link that isn't https, a missing ad
    // file and an unknown member.
    WriteFile(dir.Path() / "project.json",
              R"({"type": "Project", "scenes": [{"name": "S", "path": "Missing"}],
        "links": {"home": "http://plain"}, "adConfig": "Ads.json", "extra": 1})");
    WriteFile(dir.Path() / "Two.json", R"({"type": "Template", "root": {"name": "A", "components": [
        {"type": "TestMover", "m_Speed": "x", "m_Count": "y"}, {"type": "Nope"}]}})");
    WriteFile(dir.Path() / "Notes.json", R"({"hello": 1})");
    WriteFile(dir.Path() / "Bad.tdat", "broken\n");
    // Neither JSON nor a type with a registered loader, so the list below has no line for it.
    WriteFile(dir.Path() / "README.md", "not content");
    const std::vector<Problem> problems = CheckContent(dir.Path());
    std::vector<std::string> lines;
    for (const Problem& p : problems)
        lines.push_back(p.ToString().substr(dir.Path().generic_string().size() + 1));
    // The order is compared too. The project's own members come first and its missing files last.
    // Within Two.json the unknown type of component 1 comes before the field faults of component
    // 0.
    const std::vector<std::string> expected = {
        "project.json: /extra: unknown member 'extra' of the project file",
        "project.json: /links/home: links are https addresses, got the text \"http://plain\"",
        "Bad.tdat: /: cannot load the file",
        "Notes.json: /type: a content file needs a \"type\" naming what it holds",
        "Two.json: /root/components/1/type: unknown component type 'Nope'",
        "Two.json: /root/components/0/m_Speed: object 'A': TestMover.m_Speed: expected a number, got the "
        "text \"x\"",
        "Two.json: /root/components/0/m_Count: object 'A': TestMover.m_Count: expected an integer, got the "
        "text \"y\"",
        "project.json: /scenes/0/path: no asset file at 'Missing'",
        "project.json: /adConfig: no file 'Ads.json'",
    };
    EXPECT_EQ(lines, expected);
    Resources::SetRoot({});
}

}  // namespace
}  // namespace engine::test
