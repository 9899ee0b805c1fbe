// Story pages: typed a character a frame, held 5 s, chained by activation, and
// the last page handing over to what the scene runs next.
#include <gtest/gtest.h>

#include <string>

#include "../platform/TestSupport.h"
#include "platform/Utf8.h"

namespace {

// Sits on the object the intro hands over to: records what it saw when it woke.
class HandOverProbe : public platform::Behaviour {
  public:
    // The scene builds the probe from its type name, so the test never holds a pointer to it and
    // reads the results through static members. They keep their values from one test to the next;
    // the only test that reads them does so after its own Director has woken.
    static bool introShownAtWake;
    static std::uint64_t wakeFrame;
    // Needs an object named Intro in the scene, because the lookup is dereferenced at once.
    // Looking it up during the wake itself is what reveals the order: afterwards the intro is
    // hidden either way.
    void onEnabled() override {
        introShownAtWake = world().findPath("Intro")->activeSelf();
        wakeFrame = time().frameCount();
    }
};
bool HandOverProbe::introShownAtWake = false;
std::uint64_t HandOverProbe::wakeFrame = 0;
// The name must stay the same as the behaviour type given to Director in the scene text below.
const platform::BehaviourType<HandOverProbe> probeType{"TestHandOverProbe", {}};

class StoryIntroTest : public ::testing::Test {
  protected:
    static constexpr double kStep = 0.02;
    static constexpr int kHoldFrames = 250; // 5 s

    // The page texts are set on the parsed scene rather than spliced into the raw string, so
    // quotes or non-ASCII characters need no escaping by hand. The indices follow the order in the
    // JSON: object 1 is Intro, and its children 1 and 2 are Page1 and Page2, after Backdrop.
    // Reordering the scene means changing them too.
    void load(const std::string& firstPage, const std::string& lastPage) {
        const platform::Json scene = platform::Json::parse(R"({"objects": [
            {"name": "Director", "active": false, "behaviours": [{"type": "TestHandOverProbe"}]},
            {"name": "Intro", "position": [640, 360, 0], "ui": {"type": "canvas", "size": [1280, 720]}, "children": [
                {"name": "Backdrop", "ui": {"type": "image", "size": [1280, 720], "color": [0, 0, 0, 1]}},
                {"name": "Page1", "ui": {"type": "text", "size": [1000, 500]},
                 "behaviours": [{"type": "StoryIntro", "fields": {"storyText": "Intro/Page1", "nextText": "Intro/Page2"}}]},
                {"name": "Page2", "active": false, "ui": {"type": "text", "size": [1000, 500]},
                 "behaviours": [{"type": "StoryIntroFinal", "fields": {"storyText": "Intro/Page2",
                     "introObject": "Intro", "scriptLocation": "Director"}}]}
            ]}]})");
        platform::Json edited = scene;
        edited["objects"][1]["children"][1]["ui"]["text"] = firstPage;
        edited["objects"][1]["children"][2]["ui"]["text"] = lastPage;
        world.loadSceneFileNow(testing_support::writeTempFile("intro.json", edited.dump()));
    }
    void frames(int count) { testing_support::runFrames(world, count, kStep); }
    platform::GameObject& at(const std::string& path) const { return *world.findPath(path); }
    std::string text(const std::string& page) const { return at("Intro/" + page).widget()->text; }

    platform::World world;
};

TEST_F(StoryIntroTest, APageTypesACharacterAFrameHoldsFiveSecondsThenShowsTheNext) {
    const std::string page(120, 'x');
    load(page, "The end.");
    for (std::size_t typed = 1; typed <= page.size(); ++typed) {
        frames(1);
        ASSERT_EQ(text("Page1").size(), typed) << "the first character shows in the creation tick";
    }
    // 120 typing frames and 250 more make frame 370, the last one that still shows Page1; the
    // switch comes in frame 371.
    frames(kHoldFrames);
    EXPECT_TRUE(at("Intro/Page1").activeSelf());
    EXPECT_FALSE(at("Intro/Page2").activeSelf());
    frames(1); // the frame wait after the last character, then 5 s
    EXPECT_FALSE(at("Intro/Page1").activeSelf());
    EXPECT_TRUE(at("Intro/Page2").activeSelf());
    EXPECT_EQ(text("Page2"), "T") << "the next page starts typing as it wakes";
}

TEST_F(StoryIntroTest, AnEmptyPageShowsNothingForFiveSecondsThenHandsOver) {
    load("", "Later.");
    for (int frame = 1; frame <= kHoldFrames; ++frame) {
        frames(1);
        ASSERT_EQ(text("Page1"), "") << frame;
        ASSERT_TRUE(at("Intro/Page1").activeSelf()) << frame;
    }
    frames(1);
    EXPECT_TRUE(at("Intro/Page2").activeSelf());
}

TEST_F(StoryIntroTest, TheLastPageWakesWhatRunsNextBeforeHidingTheIntroInOneTick) {
    load("", "");
    // With nothing to type, Page2 wakes in frame 251. Its own hold counts from that frame, so the
    // intro is still up 249 frames later and the hand-over falls on the 250th, frame 501 overall.
    frames(kHoldFrames + 1);
    ASSERT_TRUE(at("Intro/Page2").activeSelf()); // set up in the frame it woke
    frames(kHoldFrames - 1);
    EXPECT_TRUE(at("Intro").activeSelf());
    EXPECT_FALSE(at("Director").activeSelf());
    frames(1);
    EXPECT_TRUE(at("Director").activeSelf());
    EXPECT_FALSE(at("Intro").activeSelf());
    EXPECT_TRUE(HandOverProbe::introShownAtWake) << "woken first, then the intro hidden";
    EXPECT_EQ(HandOverProbe::wakeFrame, world.time().frameCount()) << "both in the same tick";
}

TEST_F(StoryIntroTest, APageTypesWholeCharactersAndStopsWhenHidden) {
    // Several characters take more than one byte in UTF-8. After one frame the page must show the
    // whole Ü, which is two bytes, so the lengths are compared through prefix and not by size().
    const std::string page = "Ünder the pier, Łukasz waited — 雨.";
    load(page, "Never shown.");
    for (std::size_t typed = 1; typed <= 10; ++typed) {
        frames(1);
        EXPECT_EQ(text("Page1"), platform::utf8::prefix(page, typed));
    }
    at("Intro/Page1").setActive(false);
    // 24 of the 34 characters are still untyped, so a page that kept running would hand over after
    // 24 + 251 = 275 frames. Running 310 goes past that point.
    frames(kHoldFrames + 60);
    EXPECT_EQ(text("Page1"), platform::utf8::prefix(page, 10)) << "hiding a page ends its typing";
    EXPECT_FALSE(at("Intro/Page2").activeSelf()) << "and the chain there";
}

} // namespace
