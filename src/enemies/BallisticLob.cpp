#include "enemies/BallisticLob.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "platform/Trigonometry.h"
namespace fistfall {

LobFlight launchLob(platform::Transform& projectile, const platform::Transform& launchPoint,
                    platform::Vec3 target, float firingAngle, float gravitySpeed) {
    const float theta = firingAngle * kLobDegreesToRadians;
    const float g = gravitySpeed;
    projectile.setPosition(launchPoint.position());
    const float d = glm::distance(projectile.position(), target);
    const float velocitySquared = d / (platform::sin(2.0f * theta) / g);
    LobFlight flight;
    flight.Vx = std::sqrt(velocitySquared) * platform::cos(theta);
    flight.Vy = std::sqrt(velocitySquared) * platform::sin(theta);
    flight.flightDuration = d / flight.Vx;
    // The whole line of sight, its rise included: the arc lies in the plane it tilts.
    projectile.setRotation(platform::lookRotation(target - projectile.position()));
    flight.elapse_time = 0.0f;
    return flight;
}

void stepLob(platform::Transform& projectile, LobFlight& flight, float gravitySpeed, float dt) {
    // The upward speed is the one at the step's start.
    projectile.translateLocal(
        platform::Vec3(0.0f, (flight.Vy - gravitySpeed * flight.elapse_time) * dt, flight.Vx * dt));
    flight.elapse_time += dt;
}

platform::Sequence simulateProjectile(const platform::Time& time, LobFlight& flight,
                                      platform::Transform& projectile, const platform::Transform& launchPoint,
                                      platform::Vec3 target, float firingAngle, float gravitySpeed) {
    flight = launchLob(projectile, launchPoint, target, firingAngle, gravitySpeed);
    // A NaN flight time fails this test at once, as it should.
    while (flight.elapse_time < flight.flightDuration) {
        stepLob(projectile, flight, gravitySpeed, time.deltaTime());
        co_await platform::nextFrame();
    }
}

} // namespace fistfall
