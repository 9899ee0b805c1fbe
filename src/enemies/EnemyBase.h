#pragma once
// What every member of the enemy family shares: its fields, their one table,
// the steps of the frame tick (plane pin, edge retreat, sight test, chase step,
// attack start, death handling), the hit rules and the timed sequences. A member
// declares only its own fields and calls these steps in its own frame tick and
// in its own hit order. Its field table names the shared fields among its own,
// in its own order, so the scene format and the dump keep each member's order.
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

class EnemyBase : public platform::Behaviour {
  public:
    platform::Ref<platform::Animator> anim;
    platform::ObjectRef player;
    float MoveSpeed = 0.0f;
    float attackRadius = 0.0f;
    float MaxDist = 0.0f;
    float attackDuration = 0.0f;
    float timeNextAttack = 0.0f;
    bool isAttacking = false;
    bool isCoroAttack = false;
    bool isPlayerOnSight = false;
    float health = 0.0f;
    bool isDead = false;
    bool isDeadTrigger = false;
    platform::Ref<platform::Collider> coll;
    // A member without an edge retreat or a stun never starts them: its flags stay false.
    bool isOnEdge = false;
    bool isStunned = false;

    // The recovery after an attack: then the enemy may move and attack again.
    platform::Sequence NextAttack();
    // The dog's skill: five seconds in which the frame tick does nothing but the dying.
    platform::Sequence IsStunned();
    // The collider goes off for the retreat, so the edge cannot restart it early;
    // still inside the edge a second later, the enemy retreats again.
    platform::Sequence MovingFromEdge();

    // One row of a member's field table: a shared field by its name, or one of the member's own.
    class TableRow {
      public:
        TableRow(const char* sharedName) : row_(std::string(sharedName)) {}
        TableRow(platform::FieldInfo own) : row_(std::move(own)) {}

      private:
        friend class EnemyBase;
        std::variant<std::string, platform::FieldInfo> row_;
    };
    // A member's whole table; a shared name the base does not have stops the program
    // at start-up, so a misspelt row never ships.
    static std::vector<platform::FieldInfo> table(std::initializer_list<TableRow> rows);

  protected:
    // What a volume entering the enemy can do, by its tag.
    enum class Hit { Edge, DogSkill, Melee, Car, Pit, PistolBullet, ShotgunBullet };
    enum class StunnedPose { Reset, Kept };

    // The creation step: own collider, fresh flags, own animator standing still.
    void creationStep();
    // The enemy lives on z = 0: back onto it, keeping x and y.
    void planePin();
    // During the retreat: straight away from the player (height ignored), walking.
    void edgeRetreat();
    // The loss half runs after the notice half, so a player at exactly MaxDist ends up not seen.
    void sightTest();
    void chaseStep();
    // Measured after this tick's movement; sight and edges do not matter here.
    // True when the member should start its attack sequence now.
    bool attackStart();

    // The dying pose in every tick while dead; once: the body stops taking hits,
    // then `once` (the member's own details: its weapon, its counters), then the guard.
    template <class Once> void deathHandling(StunnedPose stunnedPose, Once&& once) {
        if (!isDead) {
            return;
        }
        dyingPose(stunnedPose);
        if (!isDeadTrigger) {
            coll->setEnabled(!coll->enabled());
            once();
            isDeadTrigger = true;
        }
    }

    // Every test runs, in the member's order, on the same entering volume.
    template <Hit... Order> void takeHits(const platform::Collision& collision) {
        (takeHit(Order, collision), ...);
    }
    void takeHit(Hit hit, const platform::Collision& collision);
    // Still inside an edge once the retreat is over: retreat again.
    void edgeStay(const platform::Collision& collision);
    // A car's solid body only wounds; its trigger volume kills.
    void carContact(const platform::Collision& collision);

    // Places a clone of `attack` at the spawn point, with its rotation.
    void release(const platform::TemplateRef& attack,
                 const platform::Ref<platform::Transform>& attackSpawner);

  private:
    void dyingPose(StunnedPose stunnedPose);
};

} // namespace fistfall
