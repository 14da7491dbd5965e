// The content types of the tank body and the shells: the fields a template may give each
// component. Object references are paths below the template's root, resolved in Awake.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/content/ComponentTypes.h"
#include "engine/content/ContentFields.h"
#include "engine/core/GameObject.h"
#include "game/tank/Imprint.h"
#include "game/tank/Shell0.h"
#include "game/tank/Shell1.h"
#include "game/tank/Shell2.h"
#include "game/tank/Shell2child.h"
#include "game/tank/Shell3.h"
#include "game/tank/Shell4.h"
#include "game/tank/Shell5.h"
#include "game/tank/TankEntity.h"
#include "game/tank/TurretRotation.h"

namespace zephurra {

namespace {

using engine::ContentFields;
using engine::GameObject;

// Fields are read before the component is added, so a refused entry adds nothing; a field
// that is absent keeps the component's own default.
std::optional<std::string> String(const ContentFields& f, std::string_view key) {
    // Has tells an absent key, which Assign later skips, from one that is given.
    return f.Has(key) ? std::optional(f.GetString(key)) : std::nullopt;
}
std::optional<float> Float(const ContentFields& f, std::string_view key) {
    return f.Has(key) ? std::optional(f.GetFloat(key, 0.0f)) : std::nullopt;
}
std::optional<bool> Bool(const ContentFields& f, std::string_view key) {
    return f.Has(key) ? std::optional(f.GetBool(key, false)) : std::nullopt;
}
// Field and value must be of one type, as T is deduced from both; the colour array goes through
// here just like strings and floats.
template <typename T>
void Assign(T& field, const std::optional<T>& value) {
    if (value.has_value())
        field = *value;
}

// Reads the fields into optionals, then adds the component and copies over those that were given.
// The paths are stored as text and not checked here against the object's children.
engine::Component* MakeTankEntity(GameObject& object, const nlohmann::json& fields) {
    const ContentFields f(fields);
    const auto belt = String(f, "belt");
    const auto tankBody = String(f, "tankBody");
    const auto cat = String(f, "cat");
    const auto turret = String(f, "turret");
    const auto barrelMesh = String(f, "barrelMesh");
    const auto barrelHead = String(f, "barrelHead");
    std::optional<std::array<engine::Color, 6>> colors;
    if (const nlohmann::json* given = f.Get("bodyColors")) {
        // Emplaced before the checks because size() and the writes below go through the optional,
        // which must hold an array by then.
        colors.emplace();
        // The array test is needed besides the size: a JSON object with six members also reports a
        // size of 6.
        if (!given->is_array() || given->size() != colors->size()) {
            f.Fail("bodyColors", "needs six colours");
        } else {
            for (std::size_t i = 0; i < colors->size(); ++i) {
                // A bad colour does not end the loop, so the remaining ones are still checked; the
                // entry is refused at the ok test below.
                if (!ContentFields::ToColor((*given)[i], (*colors)[i]))
                    f.Fail("bodyColors", "holds a value that is not a colour");
            }
        }
    }
    // One test after all the reads: a failure in the strings or the colours leaves the object
    // without a TankEntity.
    if (!f.ok())
        return nullptr;
    auto* entity = object.AddComponent<TankEntity>();
    Assign(entity->beltPath, belt);
    Assign(entity->tankBodyPath, tankBody);
    Assign(entity->catPath, cat);
    Assign(entity->turretPath, turret);
    Assign(entity->barrelMeshPath, barrelMesh);
    Assign(entity->barrelHeadPath, barrelHead);
    Assign(entity->bodyColors, colors);
    return entity;
}

// Works like MakeTankEntity, with one more rule: none of the four angle limits may be negative.
engine::Component* MakeTurretRotation(GameObject& object, const nlohmann::json& fields) {
    const ContentFields f(fields);
    const auto base = String(f, "turretBase");
    const auto barrels = String(f, "turretBarrels");
    const auto turnRate = Float(f, "turnRate");
    const auto limitTraverse = Bool(f, "limitTraverse");
    const auto left = Float(f, "leftTraverse");
    const auto right = Float(f, "rightTraverse");
    const auto elevation = Float(f, "elevation");
    const auto depression = Float(f, "depression");
    const auto inFixed = Bool(f, "runRotationsInFixed");
    for (const auto& limit : {left, right, elevation, depression}) {
        // An absent limit counts as 0 and passes; a leftTraverse of -30 refuses the entry instead
        // of being taken as 30.
        if (limit.value_or(0.0f) < 0.0f)
            f.Fail("limits", "are degrees from rest and cannot be negative");
    }
    if (!f.ok())
        return nullptr;
    auto* turret = object.AddComponent<TurretRotation>();
    Assign(turret->turretBasePath, base);
    Assign(turret->turretBarrelsPath, barrels);
    Assign(turret->turnRate, turnRate);
    Assign(turret->limitTraverse, limitTraverse);
    Assign(turret->leftTraverse, left);
    Assign(turret->rightTraverse, right);
    Assign(turret->elevation, elevation);
    Assign(turret->depression, depression);
    Assign(turret->runRotationsInFixed, inFixed);
    return turret;
}

// Shared by the six shell types, Shell0 to Shell5. T must have hitEffect, noHit and trailPath
// members that take a string.
template <typename T>
engine::Component* MakeShell(GameObject& object, const nlohmann::json& fields) {
    const ContentFields f(fields);
    // These three strings have no Has test: whatever GetString gives for an absent key is assigned
    // to the shell, unlike sec.
    const std::string hitEffect = f.GetString("hitEffect");
    const std::string noHit = f.GetString("noHit");
    const std::string trail = f.GetString("trail");
    const auto sec = Float(f, "sec");
    if (!f.ok())
        return nullptr;
    auto* shell = object.AddComponent<T>();
    shell->hitEffect = hitEffect;
    shell->noHit = noHit;
    shell->trailPath = trail;
    // Settled at compile time, so only Shell2 needs a sec member; for the other shells the value
    // is read and dropped.
    if constexpr (std::is_same_v<T, Shell2>)
        Assign(shell->sec, sec);
    return shell;
}

// Like MakeShell, but trail and sec are not read for this type.
engine::Component* MakePellet(GameObject& object, const nlohmann::json& fields) {
    const ContentFields f(fields);
    const std::string hitEffect = f.GetString("hitEffect");
    const std::string noHit = f.GetString("noHit");
    if (!f.ok())
        return nullptr;
    auto* pellet = object.AddComponent<Shell2child>();
    pellet->hitEffect = hitEffect;
    pellet->noHit = noHit;
    return pellet;
}

}  // namespace

// Binds the type names used in content to the makers above. The strings are part of the content
// format: changing one leaves the entries that use it without their maker.
void RegisterBodyContentTypes() {
    using engine::ComponentTypes;
    ComponentTypes::Register("TankEntity", MakeTankEntity);
    ComponentTypes::Register("TurretRotation", MakeTurretRotation);
    // Takes no fields: the JSON is ignored, so an entry is not refused here for what it holds.
    ComponentTypes::Register("Imprint", [](GameObject& object, const nlohmann::json&) {
        return object.AddComponent<Imprint>();
    });
    ComponentTypes::Register("Shell0", MakeShell<Shell0>);
    ComponentTypes::Register("Shell1", MakeShell<Shell1>);
    ComponentTypes::Register("Shell2", MakeShell<Shell2>);
    ComponentTypes::Register("Shell3", MakeShell<Shell3>);
    ComponentTypes::Register("Shell4", MakeShell<Shell4>);
    ComponentTypes::Register("Shell5", MakeShell<Shell5>);
    ComponentTypes::Register("Shell2child", MakePellet);
}

}  // namespace zephurra
