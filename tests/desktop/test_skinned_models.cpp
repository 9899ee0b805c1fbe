// The character models, their clips and the state tables that play them:
// reading the shipped .glb files, sampling and blending poses, skinning, and
// the playback's choices (speed blend, cross-fades, triggers, dying held).
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <tuple>

#include <nlohmann/json.hpp>

#include "app/desktop/AnimationStateTable.h"
#include "bosses/BossLevel2.h"
#include "platform/Components.h"
#include "platform/SceneLoader.h"
#include "platform/World.h"
#include "platform/desktop/AnimationStates.h"
#include "platform/desktop/ModelLoader.h"
#include "platform/desktop/SkeletonPose.h"
#include "platform/desktop/SkinnedRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

namespace {

using namespace platform::desktop;
using platform::Animator;
using platform::Quat;
using platform::Vec3;
namespace fs = std::filesystem;

const std::string kAssets = FISTFALL_ASSETS_DIR;

// Each model is read from disk once and shared by the tests after that. Map nodes do not move when
// others are added, so a returned reference stays good while more models load. If loadModel
// throws, nothing is stored and the next call tries the file again.
const SkinnedModel& shipped(const std::string& name) {
    static std::map<std::string, SkinnedModel> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        it = cache.emplace(name, loadModel(kAssets + "/models/" + name + ".glb")).first;
    }
    return it->second;
}

// Turns +Z by the rotation and reads its heading on the ground plane: +Z gives 0, +X gives
// atan2(1, 0) = 90 degrees. Pitch and roll are lost, so it suits only rotations about Y.
float degreesAboutY(const Quat& q) {
    const Vec3 forward = q * Vec3(0.0f, 0.0f, 1.0f);
    return glm::degrees(std::atan2(forward.x, forward.z));
}

// Two joints, a root at 1 m and a child 1 m above it; one clip turns the child
// from facing +Z to facing +X over a second.
SkinnedModel twoJoints() {
    SkinnedModel m;
    m.joints.resize(2);
    m.joints[0].name = "root";
    m.joints[0].translation = Vec3(0.0f, 1.0f, 0.0f);
    // The inverse bind matrix undoes the joint's rest place in model space. The root rests at
    // height 1, hence -1.
    m.joints[0].inverseBind = glm::translate(glm::mat4(1.0f), Vec3(0.0f, -1.0f, 0.0f));
    m.joints[1].name = "tip";
    m.joints[1].parent = 0;
    m.joints[1].translation = Vec3(0.0f, 1.0f, 0.0f);
    // The translation is relative to the parent but the inverse bind is not: the tip rests at 1 +
    // 1 = 2 m, hence -2. Change one height without the other and the rest pose no longer gives
    // identity skin matrices.
    m.joints[1].inverseBind = glm::translate(glm::mat4(1.0f), Vec3(0.0f, -2.0f, 0.0f));
    ModelClip turn;
    turn.name = "Turn";
    turn.duration = 1.0f;
    ClipChannel c;
    c.joint = 1;
    // Only rotation is keyed, and only on the tip, so the tests can check that the root and the
    // tip's own translation keep their rest values. The first quaternion, w first, is no turn at
    // all.
    c.rotationTimes = {0.0f, 1.0f};
    c.rotations = {Quat(1.0f, 0.0f, 0.0f, 0.0f), glm::angleAxis(glm::radians(90.0f), Vec3(0.0f, 1.0f, 0.0f))};
    turn.channels.push_back(c);
    m.clips.push_back(turn);
    return m;
}

TEST(CharacterModels, EveryTableNamesAShippedModelWithAllTheClipsItPlays) {
    const AnimationStateTables& tables = fistfall::animationStates(kAssets);
    // Names the kinds that must have a table. The loop after it walks whatever tables there are,
    // so by itself it would not notice one that had gone missing.
    for (const char* kind :
         {"Player", "EnemyMeleeStrike", "EnemyMeleeSpear", "EnemyMeleeBat", "EnemyMeleeKnife", "EnemyShooter",
          "EnemyThrower", "EnemyAnimal", "EnemyAnimalCharge", "EnemyCharger", "BossLevel1", "BossLevel2",
          "BossLevel2Rider", "Dog", "Bystander"}) {
        ASSERT_TRUE(tables.count(kind)) << kind << " has no state table";
    }
    for (const auto& [name, table] : tables) {
        const SkinnedModel& model = shipped(name);
        // The message is built only when the check fails, so front() is never called on an empty
        // list.
        EXPECT_TRUE(missingClips(table, model).empty())
            << name << " lacks the clip " << missingClips(table, model).front();
        EXPECT_LE(model.joints.size(), static_cast<std::size_t>(kMaxModelJoints)) << name;
        ASSERT_FALSE(model.meshes.empty()) << name;
        EXPECT_EQ(model.meshes.front().name, "Body") << name;
        // A prop is tied to its mesh by name alone: a table's "Pistol" needs a mesh called
        // "Prop:Pistol".
        for (const auto& [prop, parameter] : table.props) {
            EXPECT_TRUE(std::any_of(model.meshes.begin(), model.meshes.end(),
                                    [&](const ModelMesh& m) { return m.name == "Prop:" + prop; }))
                << name << " has no prop " << prop;
        }
        for (const ModelMesh& mesh : model.meshes) {
            for (const ModelVertex& v : mesh.vertices) {
                // Skinning adds up the joints' matrices by these weights. A sum below one would
                // pull the vertex toward the model's origin, and a sum above one would push it
                // away.
                EXPECT_NEAR(v.weights[0] + v.weights[1] + v.weights[2] + v.weights[3], 1.0f, 1e-4f) << name;
            }
        }
    }
}

TEST(CharacterModels, WeaponsAreHeldByTheHandBone) {
    for (const char* name :
         {"EnemyMeleeSpear", "EnemyMeleeBat", "EnemyMeleeKnife", "Player", "EnemyShooter"}) {
        const SkinnedModel& model = shipped(name);
        const int hand = model.jointIndex("handR");
        ASSERT_GE(hand, 0) << name;
        int props = 0;
        for (const ModelMesh& mesh : model.meshes) {
            if (mesh.name.rfind("Prop:", 0) != 0) {
                continue;
            }
            ++props;
            // The whole prop hangs on one joint at full weight, so it moves rigidly with the hand
            // and does not bend. ASSERT stops at the first bad vertex rather than reporting each
            // vertex of the mesh.
            for (const ModelVertex& v : mesh.vertices) {
                ASSERT_EQ(v.joints[0], hand) << name << " " << mesh.name;
                ASSERT_FLOAT_EQ(v.weights[0], 1.0f) << name << " " << mesh.name;
            }
        }
        // Without this count a model with no prop meshes would pass, since the loop above would
        // have checked nothing.
        EXPECT_GT(props, 0) << name;
    }
}

TEST(CharacterModels, TheLoaderReadsTheSkeletonAsItWasBuilt) {
    const SkinnedModel& player = shipped("Player");
    const int hand = player.jointIndex("handR");
    const int fore = player.jointIndex("foreArmR");
    const int upper = player.jointIndex("upperArmR");
    ASSERT_GE(hand, 0);
    // Parents are indices into the same joints list. The chain is followed from the hand up to the
    // chest, so a loader that mixed up file order and joint order would show here.
    EXPECT_EQ(player.joints[static_cast<std::size_t>(hand)].parent, fore);
    EXPECT_EQ(player.joints[static_cast<std::size_t>(fore)].parent, upper);
    EXPECT_EQ(player.joints[static_cast<std::size_t>(upper)].parent, player.jointIndex("chest"));
    // At rest every skin matrix is the identity: bind pose and rest pose agree.
    for (const glm::mat4& m : skinMatrices(player, restPose(player))) {
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                EXPECT_NEAR(m[c][r], c == r ? 1.0f : 0.0f, 1e-4f);
            }
        }
    }
    EXPECT_GT(player.clipIndex("Punch4"), 0);
    EXPECT_EQ(player.clipIndex("NoSuchClip"), -1);
}

TEST(CharacterModels, AFileThatIsNoModelIsRefusedWithItsName) {
    const fs::path bad = fs::temp_directory_path() / "fistfall-not-a-model.glb";
    // The stream is a temporary, closed and flushed at the end of this statement, so the text is
    // on disk before loadModel opens the file.
    std::ofstream(bad) << "glTF but not really";
    try {
        loadModel(bad.string());
        FAIL() << "a broken file loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("fistfall-not-a-model.glb"), std::string::npos) << e.what();
    }
    fs::remove(bad);
    EXPECT_THROW(loadModel(kAssets + "/models/NoSuchModel.glb"), std::runtime_error);
}

TEST(SkeletonPoses, AClipAtATimeGivesTheKeyedRotationLoopedOrHeld) {
    const SkinnedModel m = twoJoints();
    struct Case {
        float time;
        bool loop;
        float degrees;
    };
    // Over a one-second quarter turn, 0.5 s is 45 degrees. At 1.25 s a looped clip wraps to 0.25
    // s, so 22.5 degrees, while an unlooped one stays at its last key, 90. A time before the start
    // holds the first key.
    for (const Case& c : {Case{0.0f, true, 0.0f}, Case{0.5f, true, 45.0f}, Case{1.25f, true, 22.5f},
                          Case{1.25f, false, 90.0f}, Case{-1.0f, false, 0.0f}}) {
        const SkeletonPose pose = sampleClip(m, m.clips[0], c.time, c.loop);
        EXPECT_NEAR(degreesAboutY(pose[1].rotation), c.degrees, 0.01f)
            << "t=" << c.time << " loop=" << c.loop;
        EXPECT_NEAR(degreesAboutY(pose[0].rotation), 0.0f, 1e-4f) << "an unkeyed joint stays at rest";
        EXPECT_FLOAT_EQ(pose[1].translation.y, 1.0f);
    }
}

TEST(SkeletonPoses, SkinningMovesAVertexAboutItsJoint) {
    SkinnedModel m = twoJoints();
    // A point bound to the tip, 1 m in front of it (at y = 2, z = 1), swings to x = 1.
    const std::vector<glm::mat4> skin = skinMatrices(m, sampleClip(m, m.clips[0], 1.0f, false));
    // The inverse bind takes the point to (0, 0, 1) in the tip's own space, the quarter turn about
    // Y swings that to (1, 0, 0), and the joint's place lifts it back to height 2.
    const glm::vec4 moved = skin[1] * glm::vec4(0.0f, 2.0f, 1.0f, 1.0f);
    EXPECT_NEAR(moved.x, 1.0f, 1e-4f);
    EXPECT_NEAR(moved.y, 2.0f, 1e-4f);
    EXPECT_NEAR(moved.z, 0.0f, 1e-4f);
    // A joint's parent carries it: turning the root moves the tip's point too.
    SkeletonPose pose = restPose(m);
    // The root's pivot is at height 1 and the point is 1 m above it, so a quarter turn about X
    // lays the point level with the pivot: y = 1 and 1 m out along Z. The check on z takes either
    // direction.
    pose[0].rotation = glm::angleAxis(glm::radians(90.0f), Vec3(1.0f, 0.0f, 0.0f));
    const glm::vec4 carried = skinMatrices(m, pose)[1] * glm::vec4(0.0f, 2.0f, 0.0f, 1.0f);
    EXPECT_NEAR(carried.y, 1.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(carried.z), 1.0f, 1e-4f);
}

TEST(SkeletonPoses, BlendingTwoPosesWeighsTheirRotations) {
    const SkinnedModel m = twoJoints();
    SkeletonPose sum;
    // The sum starts empty and takes each pose by its share. normalise is then given the total of
    // the shares, 0.75 + 0.25 = 1.
    accumulate(sum, sampleClip(m, m.clips[0], 0.0f, false), 0.75f);
    accumulate(sum, sampleClip(m, m.clips[0], 1.0f, false), 0.25f);
    normalise(sum, 1.0f);
    const float degrees = degreesAboutY(sum[1].rotation);
    // A quarter of the way to 90 degrees is 22.5, but a weighted sum of quaternions, normalised,
    // comes to about 21.6. The bounds leave room for either way of blending.
    EXPECT_GT(degrees, 15.0f);
    EXPECT_LT(degrees, 30.0f);
}

// The playback against the shipped player table and model.
class Playback : public ::testing::Test {
  protected:
    const AnimationStateTable& table = fistfall::animationStates(kAssets).at("Player");
    const SkinnedModel& model = shipped("Player");
    // gtest builds a new fixture for each test, so the animator and the playback start fresh every
    // time, while the table and the model are only referred to.
    Animator animator;
    AnimationPlayback playback;

    // Adds up every entry playing the clip, since the mix is a list and one clip may stand in it
    // more than once, as when it fades out of one state and into another.
    float weightOf(const std::string& clip) const {
        float w = 0.0f;
        for (const WeightedClip& c : playback.clips()) {
            w += c.clip == model.clipIndex(clip) ? c.weight : 0.0f;
        }
        return w;
    }
    void run(float seconds, float step = 1.0f / 60.0f) {
        // Takes whole steps until the time is covered, so a span that is no multiple of the step
        // runs a little over: 0.25 s in steps of 0.1 makes three updates. The small slack keeps a
        // tiny rounding error in t from adding another.
        for (float t = 0.0f; t < seconds - 1e-6f; t += step) {
            playback.update(animator, table, model, step);
        }
    }
    float fade() const { return table.fadeSeconds; }
};

TEST_F(Playback, IdleWalkAndRunBlendBySpeed) {
    animator.setFloat("MoveSpeed", 0.0f);
    run(0.5f);
    EXPECT_FLOAT_EQ(weightOf("Idle"), 1.0f);
    animator.setFloat("MoveSpeed", 1.0f);
    playback.update(animator, table, model, 1.0f / 60.0f);
    // The shown speed has only begun to follow: mostly idle, some walk, no run yet.
    EXPECT_GT(weightOf("Idle"), 0.5f);
    EXPECT_GT(weightOf("Walk"), 0.0f);
    EXPECT_FLOAT_EQ(weightOf("Run"), 0.0f);
    run(2.0f);
    EXPECT_NEAR(weightOf("Run"), 1.0f, 1e-3f);
    float total = 0.0f;
    for (const WeightedClip& c : playback.clips()) {
        total += c.weight;
    }
    // Following the speed moves weight between the locomotion clips but must not create or lose
    // any.
    EXPECT_NEAR(total, 1.0f, 1e-5f);
}

TEST_F(Playback, APunchCrossFadesInAndBackOutToIdle) {
    run(0.5f);
    animator.setTrigger("Attack1");
    // Two steps of a quarter fade must bring the punch to one half. That holds only if the fade is
    // linear and the update that first sees the trigger already counts toward it.
    const float step = fade() / 4.0f;
    playback.update(animator, table, model, step);
    playback.update(animator, table, model, step);
    EXPECT_NEAR(weightOf("Punch1"), 0.5f, 0.01f);
    EXPECT_NEAR(weightOf("Idle"), 0.5f, 0.01f);
    run(fade(), step);
    EXPECT_FLOAT_EQ(weightOf("Punch1"), 1.0f);
    const float length = model.clips[static_cast<std::size_t>(model.clipIndex("Punch1"))].duration;
    // Long enough for the rest of the punch and the whole fade back to idle, whatever length the
    // shipped clip has.
    run(length + fade(), step);
    EXPECT_FLOAT_EQ(weightOf("Punch1"), 0.0f);
    EXPECT_FLOAT_EQ(weightOf("Idle"), 1.0f);
}

TEST_F(Playback, TheNextPunchOfAComboTakesOverFromTheFirst) {
    run(0.2f);
    animator.setTrigger("Attack1");
    run(0.2f);
    animator.setTrigger("Attack2");
    // The extra 0.02 s is a little more than one frame of 1/60 s, so the fade is over even if it
    // ends between two frames.
    run(fade() + 0.02f);
    EXPECT_FLOAT_EQ(weightOf("Punch2"), 1.0f);
    EXPECT_FLOAT_EQ(weightOf("Punch1"), 0.0f);
}

TEST_F(Playback, PlaybackSpeedStretchesAClipAndZeroHoldsIt) {
    const float length = model.clips[static_cast<std::size_t>(model.clipIndex("Punch1"))].duration;
    animator.speed = 0.5f;
    run(0.2f);
    animator.setTrigger("Attack1");
    // At half speed a clip of length L lasts 2L. After 1.5L it is three quarters through; the next
    // run brings the total to 2.1L, past its end, with two fades to spare.
    run(length * 1.5f);
    EXPECT_GT(weightOf("Punch1"), 0.99f) << "at half speed the punch is still on after 1.5 of its lengths";
    run(length * 0.6f + 2.0f * fade());
    EXPECT_FLOAT_EQ(weightOf("Punch1"), 0.0f);

    animator.speed = 0.0f;
    animator.setTrigger("Attack1");
    run(1.0f);
    // A copy, taken after a second in which the new trigger can settle. Later updates change the
    // playback's own list, so a reference would compare it with itself.
    const std::vector<WeightedClip> held = playback.clips();
    run(1.0f);
    ASSERT_EQ(playback.clips().size(), held.size());
    for (std::size_t i = 0; i < held.size(); ++i) {
        EXPECT_FLOAT_EQ(playback.clips()[i].time, held[i].time) << "a stopped animator holds its pose";
    }
}

TEST_F(Playback, DyingEndsLyingStillAndAheadOfEveryOtherState) {
    run(0.3f);
    animator.setBool("IsDying", true);
    animator.setTrigger("Attack1"); // a trigger after death does not get up again
    animator.setBool("IsBlocking", true);
    run(5.0f);
    EXPECT_FLOAT_EQ(weightOf("Dying"), 1.0f);
    const SkeletonPose lying = playback.pose(model);
    run(3.0f);
    const SkeletonPose later = playback.pose(model);
    const int head = model.jointIndex("head");
    const std::vector<glm::mat4> placed = modelSpaceJoints(model, later);
    // Column 3 of a joint's model-space matrix is its position, so this is the head's height in
    // metres.
    EXPECT_LT(placed[static_cast<std::size_t>(head)][3].y, 0.45f) << "the head is down by the ground";
    for (std::size_t j = 0; j < lying.size(); ++j) {
        EXPECT_NEAR(glm::distance(lying[j].translation, later[j].translation), 0.0f, 1e-5f);
        // A quaternion and its negative are the same rotation, so a dot product of -1 counts as
        // equal too.
        EXPECT_NEAR(std::fabs(glm::dot(lying[j].rotation, later[j].rotation)), 1.0f, 1e-5f);
    }
}

TEST_F(Playback, ACharacterFirstSeenDeadIsAlreadyLyingDown) {
    animator.setBool("IsDying", true);
    // One frame is all it gets: a playback that has shown nothing yet must go straight to the end
    // of the fall, with no fade and no second death on screen.
    playback.update(animator, table, model, 1.0f / 60.0f);
    const std::vector<glm::mat4> placed = modelSpaceJoints(model, playback.pose(model));
    EXPECT_LT(placed[static_cast<std::size_t>(model.jointIndex("head"))][3].y, 0.45f);
}

TEST_F(Playback, AStandingStateGivesWayToWalkingAndPropsFollowTheirBool) {
    animator.setBool("IsPistol", true);
    run(0.5f);
    EXPECT_FLOAT_EQ(weightOf("PistolAim"), 1.0f);
    EXPECT_TRUE(propShown(table, animator, "Pistol"));
    EXPECT_FALSE(propShown(table, animator, "Shotgun"));
    animator.setFloat("MoveSpeed", 1.0f);
    run(1.0f);
    // IsPistol is still set; movement alone makes the aiming pose give way to locomotion.
    EXPECT_FLOAT_EQ(weightOf("PistolAim"), 0.0f);
    EXPECT_GT(weightOf("Run"), 0.9f);
}

// Clip and time of each part of what is shown, weights and all.
std::vector<std::tuple<int, float, float>> shown(const AnimationPlayback& p) {
    // Compared with exact equality, so a held frame must repeat the last one to the bit.
    std::vector<std::tuple<int, float, float>> out;
    for (const WeightedClip& c : p.clips()) {
        out.emplace_back(c.clip, c.time, c.weight);
    }
    return out;
}

TEST_F(Playback, AHeldPoseStandsStillForItsTimeThenPlaysOnFromWhereItStood) {
    const float frame = 1.0f / 60.0f;
    run(0.5f);
    // A copy of the same moment that is never held, as a yardstick. Both are updated from one
    // animator, and one update must not use up the trigger before the other sees it.
    AnimationPlayback unheld = playback;
    const auto before = shown(playback);
    playback.hold(4.0f * frame);
    playback.hold(2.0f * frame); // a shorter hold does not cut a longer one short
    animator.setTrigger("Hit");  // a blow that lands as the hold starts...
    for (int i = 0; i < 4; ++i) {
        playback.update(animator, table, model, frame);
        unheld.update(animator, table, model, frame);
        EXPECT_EQ(shown(playback), before) << "held, frame " << i;
        EXPECT_FLOAT_EQ(weightOf("Hit"), 0.0f) << "...waits for it";
    }
    EXPECT_NE(shown(unheld), before);
    EXPECT_FLOAT_EQ(playback.heldFor(), 0.0f);
    playback.update(animator, table, model, frame);
    unheld.update(animator, table, model, frame);
    EXPECT_NE(shown(playback), before) << "it plays on";
    EXPECT_GT(weightOf("Hit"), 0.0f) << "the blow's clip starts as the hold ends";
    // Finds Idle's time while the fade into Hit still has Idle in the mix. No clip time is
    // negative, so -1 stands for Idle being gone, which the check below catches.
    const auto idleTime = [&](const AnimationPlayback& p) {
        for (const auto& [clip, time, weight] : shown(p)) {
            if (clip == model.clipIndex("Idle")) {
                return time;
            }
        }
        return -1.0f;
    };
    ASSERT_GE(idleTime(playback), 0.0f);
    EXPECT_NEAR(idleTime(unheld) - idleTime(playback), 4.0f * frame, 1e-5f) << "it does not catch up";
}

TEST_F(Playback, AHoldCanWaitAndHoldsGivenTogetherMakeOneFromTheSoonerStartToTheLaterEnd) {
    const float frame = 1.0f / 60.0f;
    run(0.5f);
    // The second argument is a delay: two frames play on, then three are held. Entry seen[1] is
    // the last moving frame, and seen[2] to seen[4] must repeat it.
    playback.hold(3.0f * frame, 2.0f * frame);
    std::vector<std::vector<std::tuple<int, float, float>>> seen;
    for (int i = 0; i < 7; ++i) {
        playback.update(animator, table, model, frame);
        seen.push_back(shown(playback));
    }
    // Two frames on, then three standing still, then on again.
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_EQ(seen[1], seen[2]);
    EXPECT_EQ(seen[2], seen[3]);
    EXPECT_EQ(seen[3], seen[4]);
    EXPECT_NE(seen[4], seen[5]);
    EXPECT_NE(seen[5], seen[6]);

    struct Case {
        float firstSeconds, firstAfter, secondSeconds, secondAfter, total;
    };
    // The numbers are frames. Two from frame 3 and two from frame 0 cover 3 to 5 and 0 to 2, and
    // join into one hold from 0 to 5 with the gap filled. A hold of zero length adds nothing.
    for (const Case& c : {Case{4, 0, 2, 0, 4}, Case{2, 0, 4, 0, 4}, Case{2, 3, 2, 0, 5}, Case{3, 0, 3, 2, 5},
                          Case{1, 0, 0, 0, 1}}) {
        AnimationPlayback p;
        p.hold(c.firstSeconds * frame, c.firstAfter * frame);
        p.hold(c.secondSeconds * frame, c.secondAfter * frame);
        EXPECT_NEAR(p.heldFor(), c.total * frame, 1e-6f)
            << c.firstSeconds << "@" << c.firstAfter << " and " << c.secondSeconds << "@" << c.secondAfter;
    }
}

// The bosses' shipped tables against their models: each attack and wind-up a player
// must read shows its own clip.
class BossPlayback : public ::testing::Test {
  protected:
    // A negative state means no table state is on and locomotion shows; otherwise it indexes the
    // table's states. This reads the state chosen, not the blend weights, so a test need not wait
    // for a cross-fade.
    std::string shown(const AnimationPlayback& p, const std::string& model) const {
        const int state = p.state();
        return state < 0 ? "locomotion"
                         : fistfall::animationStates(kAssets)
                               .at(model)
                               .states[static_cast<std::size_t>(state)]
                               .clip;
    }
    void run(AnimationPlayback& p, const Animator& animator, const std::string& model, float seconds,
             const platform::GameObject* figure = nullptr) {
        const float step = 1.0f / 60.0f;
        for (float t = 0.0f; t < seconds - 1e-6f; t += step) {
            p.update(animator, fistfall::animationStates(kAssets).at(model), shipped(model), step, 0.0f,
                     figure);
        }
    }
};

// One trigger opens the disc throw, the ground slam and each throw of the barrage;
// the pace each is wound up at picks its clip.
TEST_F(BossPlayback, TheBrutesOneSpecialTriggerPlaysTheMoveItsPaceWindsUp) {
    const struct {
        float pace;
        const char* clip;
    } cases[] = {{0.2f, "Discus"}, {0.4f, "Slam"}, {1.0f, "Hurl"}};
    for (const auto& c : cases) {
        Animator animator;
        animator.setBool("IsCombat", true);
        animator.setFloat("CombatMoveSpeed", 0.0f);
        AnimationPlayback playback;
        run(playback, animator, "BossLevel1", 0.2f);
        ASSERT_EQ(shown(playback, "BossLevel1"), "CombatIdle");
        // The pace must be in place before the update that sees the trigger, because the
        // animator's speed at that moment decides which of the states sharing the trigger starts.
        animator.speed = c.pace;
        animator.setTrigger("SpecialAttack1");
        run(playback, animator, "BossLevel1", 0.2f);
        EXPECT_EQ(shown(playback, "BossLevel1"), c.clip) << "wound up at " << c.pace;
    }
    // A throw fired during the slam takes over from it: a fire goes to the move it opens.
    Animator animator;
    animator.setBool("IsCombat", true);
    AnimationPlayback playback;
    run(playback, animator, "BossLevel1", 0.2f);
    animator.speed = 0.4f;
    animator.setTrigger("SpecialAttack1");
    run(playback, animator, "BossLevel1", 0.5f);
    animator.speed = 1.0f;
    animator.setTrigger("SpecialAttack1");
    run(playback, animator, "BossLevel1", 0.2f);
    EXPECT_EQ(shown(playback, "BossLevel1"), "Hurl");
}

// The mount fires its trigger at the blow; its wind-up is read from its attack under way,
// from the attack's start until the blow, and not again while it recovers.
TEST_F(BossPlayback, TheMountRearsFromItsAttacksStartToItsBlowAndNotAfter) {
    platform::World world;
    platform::GameObject& figure = world.createObject("Mount");
    // The cast is unchecked, so the name given to addBehaviour must be the one that makes this
    // type.
    auto& mount = static_cast<fistfall::BossLevel2&>(figure.addBehaviour("BossLevel2"));
    Animator animator;
    AnimationPlayback playback;
    run(playback, animator, "BossLevel2", 0.3f, &figure);
    EXPECT_EQ(shown(playback, "BossLevel2"), "locomotion");
    // No trigger is fired here: the table's state reads this field from the figure's behaviour,
    // which is why the figure is handed to each run.
    mount.isAttacking = true;
    run(playback, animator, "BossLevel2", 0.3f, &figure);
    EXPECT_EQ(shown(playback, "BossLevel2"), "Gather");
    run(playback, animator, "BossLevel2", 0.6f, &figure);
    EXPECT_EQ(shown(playback, "BossLevel2"), "Gather") << "a late blow finds it still reared";
    animator.setTrigger("Attack");
    run(playback, animator, "BossLevel2", 0.2f, &figure);
    EXPECT_EQ(shown(playback, "BossLevel2"), "Stamp");
    run(playback, animator, "BossLevel2", 1.0f, &figure);
    EXPECT_EQ(shown(playback, "BossLevel2"), "locomotion") << "recovering, the attack still under way";
    mount.isAttacking = false;
    // One update with the field down lets the playback see that the attack ended. Raised again
    // without it, the field would look like the same attack going on, and Gather would not return.
    run(playback, animator, "BossLevel2", 1.0f / 60.0f, &figure);
    mount.isAttacking = true;
    run(playback, animator, "BossLevel2", 0.2f, &figure);
    EXPECT_EQ(shown(playback, "BossLevel2"), "Gather") << "the next attack winds up again";
    // Without the figure to read, the wind-up never shows.
    AnimationPlayback blind;
    // The mount is still attacking here, so only the absent figure can account for locomotion.
    run(blind, animator, "BossLevel2", 0.3f);
    EXPECT_EQ(shown(blind, "BossLevel2"), "locomotion");
}

TEST(FigureCulling, OnlyAFigureWhollyOutOfViewIsSkipped) {
    // An eye at the origin looking along +Z, 60 degrees high, 16:9.
    const glm::mat4 toClip = glm::perspectiveLH_NO(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 100.0f);
    struct Case {
        Vec3 at;
        bool outside;
        const char* what;
    };
    // Each box reaches 1 m from its centre. At z = 10 the view's right edge lies at 10 * tan(30) *
    // 16/9, about 10.26, so the box from 8.5 to 10.5 straddles it and must still be drawn.
    for (const Case& c :
         {Case{{0, 0, 10}, false, "straight ahead"}, Case{{0, 0, -10}, true, "behind the eye"},
          Case{{40, 0, 10}, true, "far to the right"}, Case{{0, 0, 150}, true, "past the far plane"},
          Case{{9.5f, 0, 10}, false, "partly in at the right edge"}}) {
        EXPECT_EQ(boxOutsideView(toClip, c.at - Vec3(1.0f), c.at + Vec3(1.0f)), c.outside) << c.what;
    }
}

TEST(AnimationStateTables, FaultsNameTheModelAndTheKey) {
    using Json = nlohmann::json;
    struct Case {
        Json document;
        std::string expected;
    };
    // The least a valid locomotion needs, so that a case using it fails for its own fault and not
    // for this part.
    const Json locomotion = {{"idle", "Idle"}};
    // The Json braces matter: a list of pairs that each begin with a string becomes an object, so
    // the extra pair around a state is what makes "states" an array holding one object.
    const std::vector<Case> cases{
        {Json{{"Hero", {{"states", Json::array()}}}}, "'Hero': 'locomotion' is missing"},
        {Json{{"Hero", {{"locomotion", locomotion}, {"states", {{{"clip", "Punch"}}}}}}}, "exactly one of"},
        {Json{{"Hero",
               {{"locomotion", locomotion}, {"states", {{{"when", "A"}, {"trigger", "B"}, {"clip", "C"}}}}}}},
         "exactly one of"},
        {Json{{"Hero", {{"locomotion", locomotion}, {"states", {{{"when", "IsDying"}}}}}}},
         "'clip' is missing"},
        {Json{{"Hero", {{"locomotion", locomotion}, {"colour", 1}}}}, "unknown key 'colour'"},
        {Json{{"Hero", {{"locomotion", {{"idle", "Idle"}, {"walkAt", 2}, {"runAt", 1}}}}}}, "walkAt < runAt"},
        {Json{{"Hero",
               {{"locomotion", locomotion}, {"states", {{{"whenField", "isAttacking"}, {"clip", "C"}}}}}}},
         "'Behaviour.field'"},
        {Json{{"Hero",
               {{"locomotion", locomotion},
                {"states", {{{"trigger", "Attack"}, {"until", "Attack"}, {"clip", "C"}}}}}}},
         "'until' ends a 'when' or 'whenField' state"},
        {Json{{"Hero",
               {{"locomotion", locomotion},
                {"states", {{{"when", "IsCombat"}, {"startsSlowerThan", 0.5}, {"clip", "C"}}}}}}},
         "for a 'trigger' state"},
        {Json{{"Hero",
               {{"locomotion", locomotion},
                {"states", {{{"trigger", "Attack"}, {"startsSlowerThan", 0}, {"clip", "C"}}}}}}},
         "a pace above zero"},
    };
    for (const Case& c : cases) {
        try {
            parseAnimationStates(c.document);
            ADD_FAILURE() << "accepted " << c.document.dump();
        } catch (const std::invalid_argument& e) {
            // Only a part of the message is matched, so its other wording may change, but the
            // exception type may not: another type would escape the catch and fail the test.
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(SceneLooks, ALookNamingAnUnknownModelFailsTheLoad) {
    const fs::path scene = fs::temp_directory_path() / "fistfall-unknown-model.json";
    // Opening the file again empties it, so the second call replaces the first scene, and the
    // temporary stream is closed before the world reads it.
    auto write = [&](const std::string& model) {
        std::ofstream(scene) << R"({"objects": [{"name": "Hero", "look": {"model": ")" << model
                             << R"(", "tint": [1, 0, 0]}}]})";
    };
    platform::World world;
    write("NoSuchFigure");
    try {
        world.loadSceneFileNow(scene.string());
        ADD_FAILURE() << "an unknown model loaded";
    } catch (const platform::SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("unknown model 'NoSuchFigure'"), std::string::npos) << e.what();
    }
    write("Player");
    // The same world is used after the refused load, so a failed scene must not keep a good one
    // from loading.
    world.loadSceneFileNow(scene.string());
    const platform::Look* look = world.find("Hero")->look();
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->model, "Player");
    EXPECT_FLOAT_EQ(look->tint.y, 0.0f);
    fs::remove(scene);
}

} // namespace
#endif
