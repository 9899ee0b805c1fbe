#pragma once
// Reading JSON the game did not write: scenes, templates and input scripts.
// One parser with limits, and one reader per kind of value, so that every file
// refuses a bad value the same way and says what it got in a few words.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "platform/Math.h"
#include "platform/Utf8.h"

namespace platform {

using Json = nlohmann::json;

// A value of the wrong kind or out of range. The message says what was expected
// and quotes what came; whoever reads the file adds the file, object and field.
class FieldError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A text that is no JSON document the game accepts: names the source and where in it.
class JsonDocumentError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Arrays and objects nested deeper than this are refused while parsing, so no
// deep value is ever built. A chain of objects 2,000 deep (two levels each) fits.
inline constexpr std::size_t kMaxJsonNesting = 5000;

// Parses `text`; on failure throws JsonDocumentError naming `sourceName` and the
// place of the fault (line and column, or the path of keys down to it).
Json parseJsonDocument(const std::string& text, const std::string& sourceName);
// Reads and parses a file; throws JsonDocumentError ("cannot be opened" or as above).
Json readJsonFile(const std::string& path);

// A short excerpt of a value for messages: at most 60 characters, however large the value.
std::string describeJson(const Json& value);
// A name or text quoted for a message: 'name' (or "name" with `mark` '"'),
// escaped (see utf8::escaped); one longer than 60 bytes is cut and gives its
// length: 'abc...' (100000 bytes).
std::string quotedName(std::string_view text, char mark = '\'');

// A copy of `value` whose texts (keys too) are escaped (see utf8::escaped).
template <class J> J withEscapedTexts(const J& value) {
    if (value.is_string()) {
        return utf8::escaped(value.template get_ref<const std::string&>());
    }
    J out = value;
    if (value.is_array()) {
        out = J::array();
        for (const J& item : value) {
            out.push_back(withEscapedTexts(item));
        }
    } else if (value.is_object()) {
        out = J::object();
        for (const auto& [key, item] : value.items()) {
            out[utf8::escaped(key)] = withEscapedTexts(item);
        }
    }
    return out;
}

// The JSON text of a value (a Json or an ordered one), never failing on a text
// that is no UTF-8: such a text is written escaped rather than refused.
template <class J> std::string dumpJson(const J& value, int indent = -1) {
    try {
        return value.dump(indent);
    } catch (const typename J::type_error&) {
        // Only a text that is no UTF-8 fails a dump; the copy is made only then.
        return withEscapedTexts(value).dump(indent, ' ', false, J::error_handler_t::replace);
    }
}

// A float as the shortest decimal that reads back as the same float (0.6, not 0.6000000238).
Json jsonFloat(float value);
Json writeVec3(Vec3 v);

// The number as a T, when it is a number that T holds exactly enough: a whole
// number within T's range for integer types, a finite number within range for
// floating types. Anything else gives nothing.
template <class T> std::optional<T> numberAs(const Json& j) {
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    if constexpr (std::is_integral_v<T>) {
        if (j.is_number_unsigned()) {
            const auto value = j.get<std::uint64_t>();
            if (value <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
                return static_cast<T>(value);
            }
        } else if (j.is_number_integer()) {
            const auto value = j.get<std::int64_t>();
            if (std::in_range<T>(value)) {
                return static_cast<T>(value);
            }
        }
        return std::nullopt;
    } else {
        if (!j.is_number()) {
            return std::nullopt;
        }
        const double value = j.get<double>();
        if (!(value >= -static_cast<double>(std::numeric_limits<T>::max()) &&
              value <= static_cast<double>(std::numeric_limits<T>::max()))) {
            return std::nullopt; // beyond range, or not a number at all
        }
        return static_cast<T>(value);
    }
}

// Readers of one value; each throws FieldError when the value is not of its kind.
bool readBool(const Json& j);
std::string readText(const Json& j);
float readFloat(const Json& j);
double readDouble(const Json& j);
Vec2 readVec2(const Json& j);
Vec3 readVec3(const Json& j);
// [r, g, b] or [r, g, b, a]; alpha 1 when left out.
glm::vec4 readColor(const Json& j);

template <class T> T readWholeNumber(const Json& j) {
    if (const std::optional<T> value = numberAs<T>(j)) {
        return *value;
    }
    if (j.is_number_integer()) {
        throw FieldError("expected a whole number from " + std::to_string(std::numeric_limits<T>::min()) +
                         " to " + std::to_string(std::numeric_limits<T>::max()) + ", got " + describeJson(j));
    }
    throw FieldError("expected a whole number, got " + describeJson(j));
}

// Readers of an optional key of a JSON object: the fallback when the key is
// absent, and the key's name in front of any complaint.
bool flagAt(const Json& object, const char* key, bool fallback);
std::string textAt(const Json& object, const char* key, const std::string& fallback);
float numberAt(const Json& object, const char* key, float fallback);
Vec2 vec2At(const Json& object, const char* key, Vec2 fallback);
Vec3 vec3At(const Json& object, const char* key, Vec3 fallback);
glm::vec4 colorAt(const Json& object, const char* key, glm::vec4 fallback);

} // namespace platform
