#pragma once
// The lob shared by thrown rocks and obstacles: a parabola in the tilted plane
// through the line of sight, stepped once per frame in the projectile's own axes.
#include "platform/GameObject.h"
#include "platform/Registry.h"
#include "platform/Sequence.h"
#include "platform/Time.h"

namespace fistfall {

// Degrees to radians as the lob converts its angle: pi / 180 in single precision.
inline constexpr float kLobDegreesToRadians = 0.0174532924f;

// What a lob keeps while it flies.
struct LobFlight {
    float Vx = 0.0f;             // speed along the line of sight
    float Vy = 0.0f;             // initial speed along the projectile's up axis
    float flightDuration = 0.0f; // seconds
    float elapse_time = 0.0f;    // seconds flown so far
};

// Launch: puts the projectile at the launch point, aims it at `target` and works
// out the flight. The target is taken once, here; it is not followed.
LobFlight launchLob(platform::Transform& projectile, const platform::Transform& launchPoint,
                    platform::Vec3 target, float firingAngle, float gravitySpeed);

// One flight step of `dt` seconds, in the projectile's own axes.
void stepLob(platform::Transform& projectile, LobFlight& flight, float gravitySpeed, float dt);

// The whole lob: launch, then one step per frame while the flight lasts, the
// first one at once. It ends where the last step left it, never snapped onto
// the target. A flight time that is zero or not a number (target at the launch
// point, an angle of 0 or of 90 degrees and more) means no step at all.
platform::Sequence simulateProjectile(const platform::Time& time, LobFlight& flight,
                                      platform::Transform& projectile, const platform::Transform& launchPoint,
                                      platform::Vec3 target, float firingAngle, float gravitySpeed);

} // namespace fistfall

// Shown in state dumps as {"Vx", "Vy", "flightDuration", "elapse_time"}.
template <> struct platform::FieldCodec<fistfall::LobFlight> {
    static void load(fistfall::LobFlight& v, const Json& j, const LoadContext&) {
        if (!j.is_object()) {
            throw FieldError("expected {\"Vx\", \"Vy\", \"flightDuration\", \"elapse_time\"}, got " +
                             describeJson(j));
        }
        v.Vx = j.value("Vx", 0.0f);
        v.Vy = j.value("Vy", 0.0f);
        v.flightDuration = j.value("flightDuration", 0.0f);
        v.elapse_time = j.value("elapse_time", 0.0f);
    }
    static Json dump(const fistfall::LobFlight& v) {
        return Json{{"Vx", jsonFloat(v.Vx)},
                    {"Vy", jsonFloat(v.Vy)},
                    {"flightDuration", jsonFloat(v.flightDuration)},
                    {"elapse_time", jsonFloat(v.elapse_time)}};
    }
    static void copy(fistfall::LobFlight& d, const fistfall::LobFlight& s, const RemapTable&) { d = s; }
};
