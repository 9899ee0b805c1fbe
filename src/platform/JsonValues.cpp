/*
 * Turns JSON text into a document and reads typed values out of it, with messages that say where
 * and what went wrong. A file's text goes through the parser, whose events DocumentBuilder
 * assembles into a tree while a stack of open containers tracks the current place. A syntax, range
 * or nesting fault stops the parse and surfaces as JsonDocumentError with that place. Once a
 * document exists, the read functions check one value's type and range and throw FieldError
 * quoting a short excerpt, and the functions taking a key add the key's name to that error.
 */
#include "platform/JsonValues.h"

#include "platform/FileReading.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// In bytes. The dots describeJson adds fit within this length, while quotedName puts its dots and
// byte count on top of it.
constexpr std::size_t kExcerptLength = 60;

// The longest prefix of `text` of at most `length` bytes that ends on a whole UTF-8 character.
std::string utf8Prefix(const std::string& text, std::size_t length) {
    // This return also keeps text[length] below in range.
    if (text.size() <= length) {
        return text;
    }
    // Bytes of the form 10xxxxxx continue a character, so a cut in front of one would split it.
    // With "aéb" and length 2, the byte at 2 is the second half of "é", so the cut moves back to 1
    // and leaves "a".
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    return text.substr(0, length);
}

// Cuts the text before dumping it, so a huge string is not escaped in full for a short excerpt.
// Invalid UTF-8 is replaced in the dump, where the default handler would throw while an error
// message is being built.
void appendQuoted(std::string& out, const std::string& text, std::size_t limit) {
    // A comma may already have taken `out` past the limit, and the unsigned subtraction would then
    // wrap to a huge number, so the room falls back to 1.
    const std::size_t room = out.size() < limit ? limit - out.size() + 1 : 1;
    out += Json(utf8Prefix(text, room)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Writes `value` as JSON, stopping soon after `out` passes `limit` characters.
// Every level writes a bracket before going down, so the depth stays below `limit`.
void appendExcerpt(std::string& out, const Json& value, std::size_t limit) {
    if (out.size() > limit) {
        return;
    }
    if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const Json& item : value) {
            if (out.size() > limit) {
                // Leaving the bracket open does no harm: `out` is now over the limit, so
                // describeJson cuts the end off and adds dots.
                return;
            }
            if (!first) {
                out += ',';
            }
            first = false;
            appendExcerpt(out, item, limit);
        }
        out += ']';
    } else if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (out.size() > limit) {
                return;
            }
            if (!first) {
                out += ',';
            }
            first = false;
            appendQuoted(out, key, limit);
            out += ':';
            appendExcerpt(out, item, limit);
        }
        out += '}';
    } else if (value.is_string()) {
        appendQuoted(out, value.get_ref<const std::string&>(), limit);
    } else {
        out += value.dump();
    }
}

// The result, dots included, is at most `length` bytes, which must be at least 3 or the
// subtraction wraps. With length 60, a 70-byte ASCII text becomes its first 57 bytes and "...".
std::string shortened(const std::string& text, std::size_t length) {
    return text.size() <= length ? text : utf8Prefix(text, length - 3) + "...";
}

// Builds the document from the parser's events, refusing nesting beyond the
// limit before it is built, and keeping the path of keys for messages.
class DocumentBuilder {
  public:
    Json root;
    std::string fault;       // what went wrong, when parsing stopped
    std::size_t faultAt = 0; // byte offset of the fault, when known
    bool faultHasOffset = false;

    bool null() { return place(Json()); }
    bool boolean(bool value) { return place(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return place(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return place(Json(value)); }
    bool number_float(Json::number_float_t value, const std::string&) { return place(Json(value)); }
    bool string(std::string& value) {
        // The name is copied before the value is moved into the document, so location() can label
        // this object in any fault that comes after its "name" member.
        if (!frames_.empty() && frames_.back().container->is_object() && frames_.back().key == "name") {
            frames_.back().name = value;
        }
        return place(Json(std::move(value)));
    }
    bool binary(Json::binary_t&) {
        fault = "binary values are not JSON";
        return false;
    }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool key(std::string& key) {
        // The key stays until the next one replaces it, so location() can still name the member
        // while its value is being read. The parser reports keys only inside an object, so a frame
        // is open here.
        frames_.back().key = std::move(key);
        return true;
    }
    bool end_object() {
        frames_.pop_back();
        return true;
    }
    bool end_array() {
        frames_.pop_back();
        return true;
    }
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& e) {
        if (e.id == 406) {
            // The parser's number overflow: the literal is beyond even a double.
            fault = "number " + shortened(lastToken, 40) + " is out of range";
        } else {
            // The library's text already gives line and column, which is why parseJsonDocument
            // looks for this exact opening words and adds no position of its own. Change both
            // together.
            fault = std::string("not valid JSON: ") + e.what();
            fault = shortened(fault, 200);
        }
        faultAt = position;
        faultHasOffset = true;
        return false;
    }

    // Where the parser stands, as keys and indices from the top: objects[2](Crate).position[1].
    // Objects that carry a "name" show it, so scene objects read as themselves.
    std::string location() const {
        std::vector<std::string> steps;
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            const Frame& frame = frames_[i];
            const bool innermost = i + 1 == frames_.size();
            std::string step;
            if (frame.container->is_array()) {
                const std::size_t size = frame.container->size();
                // An outer array already holds the child being read, so that child's index is size
                // - 1. The innermost array has not yet received the element being read, so its
                // index is size.
                step = "[" + std::to_string(innermost ? size : size - 1) + "]";
            } else {
                if (!frame.name.empty()) {
                    step = "(" + shortened(frame.name, 40) + ")";
                }
                step += (steps.empty() && step.empty() ? "" : ".") + shortened(frame.key, 40);
            }
            steps.push_back(std::move(step));
        }
        if (steps.empty()) {
            return "the top level";
        }
        constexpr std::size_t kHead = 4;
        constexpr std::size_t kTail = 6;
        std::string out;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            // Shortens the path only when at least two steps drop out. With 15 steps it writes
            // steps 0 to 3, then "...(5 levels)...", then jumps to step 9 and writes the last six.
            if (steps.size() > kHead + kTail + 1 && i == kHead) {
                out += "...(" + std::to_string(steps.size() - kHead - kTail) + " levels)...";
                i = steps.size() - kTail;
            }
            out += steps[i];
        }
        return out;
    }

  private:
    struct Frame {
        Json* container;
        std::string key;  // an object's key being read
        std::string name; // an object's "name" text, once read
    };

    // Puts a value where the parser stands. Only the innermost open container
    // grows, so the pointers to the outer ones stay valid.
    bool place(Json value) {
        placeAndFind(std::move(value));
        return true;
    }

    Json& placeAndFind(Json value) {
        if (frames_.empty()) {
            root = std::move(value);
            return root;
        }
        Json& container = *frames_.back().container;
        if (container.is_array()) {
            container.push_back(std::move(value));
            return container.back();
        }
        // A repeated key finds the existing slot, so the last value wins.
        Json& slot = container[frames_.back().key];
        slot = std::move(value);
        return slot;
    }

    bool open(Json empty) {
        // Checked before anything is placed, so exactly kMaxJsonNesting containers may be open at
        // once and the next one stops the parse.
        if (frames_.size() >= kMaxJsonNesting) {
            fault = "nested more than " + std::to_string(kMaxJsonNesting) + " levels deep";
            return false;
        }
        // The frame must point at the stored container, not at the argument, because later values
        // are added through that pointer.
        Json& container = placeAndFind(std::move(empty));
        frames_.push_back(Frame{&container, {}, {}});
        return true;
    }

    std::vector<Frame> frames_;
};

} // namespace

Json parseJsonDocument(const std::string& text, const std::string& sourceName) {
    DocumentBuilder builder;
    // The final `true` makes the parser reject anything but whitespace after the document.
    if (Json::sax_parse(text, &builder, Json::input_format_t::json, true)) {
        return std::move(builder.root);
    }
    std::string where = sourceName + ": ";
    if (builder.faultHasOffset && builder.fault.rfind("not valid JSON", 0) != 0) {
        const std::size_t end = std::min(builder.faultAt, text.size());
        // Searches backwards from the last byte read. At offset 0 there is no such byte, and end -
        // 1 would wrap.
        const std::size_t lineStart = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
        const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n') + 1;
        const std::size_t column = lineStart == std::string::npos ? end : end - lineStart - 1;
        where += "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
    }
    throw JsonDocumentError(where + "at " + builder.location() + ": " + builder.fault);
}

Json readJsonFile(const std::string& path) {
    std::string text;
    try {
        text = readRegularFileOrThrow(path, kMaxJsonFileSize);
    } catch (const FileReadError& e) {
        // Rethrown as the parser's own error type, so callers handle an unreadable file and a
        // malformed one alike.
        throw JsonDocumentError(e.what());
    }
    return parseJsonDocument(text, utf8::excerpt(path, 300));
}

// The cost depends on the excerpt and not on the value. An array of a million zeros stops at 61
// characters, after 30 zeros and a comma, and is then cut to 57 plus dots.
std::string describeJson(const Json& value) {
    std::string text;
    appendExcerpt(text, value, kExcerptLength);
    return shortened(text, kExcerptLength);
}

// The count given for a long name is its full size in bytes before escaping.
std::string quotedName(std::string_view text, char mark) {
    if (text.size() <= kExcerptLength) {
        return mark + utf8::escaped(text) + mark;
    }
    return mark + utf8::escapedPrefix(text, kExcerptLength) + "..." + mark + " (" +
           std::to_string(text.size()) + " bytes)";
}

// Widening a float directly would expose its binary rounding: 0.1f would dump as
// 0.10000000149011612. The shortest decimal that gives the same float back is "0.1", and parsing
// that as a double makes the dump read 0.1.
Json jsonFloat(float value) {
    if (value == 0.0f) {
        return 0.0; // no "-0.0" in dumps
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the string is built from the end pointer it returns.
    return std::strtod(std::string(buffer, result.ptr).c_str(), nullptr);
}

Json writeVec3(Vec3 v) {
    return Json::array({jsonFloat(v.x), jsonFloat(v.y), jsonFloat(v.z)});
}

namespace {

// Floats of an array of `count` (or `alternative`) numbers, or a complaint about `expected`.
std::vector<float> readFloats(const Json& j, std::size_t count, std::size_t alternative,
                              const std::string& expected) {
    // The shape and types are checked before any conversion, so the loop below can fail only on
    // range. Callers with a single valid length pass it twice.
    if (!j.is_array() || (j.size() != count && j.size() != alternative) ||
        !std::all_of(j.begin(), j.end(), [](const Json& item) { return item.is_number(); })) {
        throw FieldError("expected " + expected + ", got " + describeJson(j));
    }
    std::vector<float> out;
    for (const Json& item : j) {
        const std::optional<float> value = numberAs<float>(item);
        if (!value) {
            throw FieldError("expected " + expected + " within float range, got " + describeJson(j));
        }
        out.push_back(*value);
    }
    return out;
}

// The fallback stands in only for a missing key or a non-object. A key that is present with a
// wrong value, null included, throws, so a mistake in the data is not hidden by the default. The
// message becomes, for example, 'position': expected three numbers [x, y, z], got [1,2].
template <class T, class Read> T readAt(const Json& object, const char* key, T fallback, Read read) {
    if (!object.is_object() || !object.contains(key)) {
        return fallback;
    }
    try {
        return read(object[key]);
    } catch (const FieldError& e) {
        throw FieldError(std::string("'") + key + "': " + e.what());
    }
}

} // namespace

// Strict about type: 0, 1 and "true" are refused.
bool readBool(const Json& j) {
    if (!j.is_boolean()) {
        throw FieldError("expected true or false, got " + describeJson(j));
    }
    return j.get<bool>();
}

std::string readText(const Json& j) {
    if (!j.is_string()) {
        throw FieldError("expected a text, got " + describeJson(j));
    }
    return j.get<std::string>();
}

float readFloat(const Json& j) {
    if (!j.is_number()) {
        throw FieldError("expected a number, got " + describeJson(j));
    }
    const std::optional<float> value = numberAs<float>(j);
    if (!value) {
        throw FieldError("expected a number within float range, got " + describeJson(j));
    }
    return *value;
}

double readDouble(const Json& j) {
    if (!j.is_number()) {
        throw FieldError("expected a number, got " + describeJson(j));
    }
    const std::optional<double> value = numberAs<double>(j);
    if (!value) {
        throw FieldError("expected a finite number, got " + describeJson(j));
    }
    return *value;
}

Vec2 readVec2(const Json& j) {
    const std::vector<float> v = readFloats(j, 2, 2, "two numbers [x, y]");
    return {v[0], v[1]};
}

Vec3 readVec3(const Json& j) {
    const std::vector<float> v = readFloats(j, 3, 3, "three numbers [x, y, z]");
    return {v[0], v[1], v[2]};
}

glm::vec4 readColor(const Json& j) {
    const std::vector<float> v = readFloats(j, 3, 4, "a colour [r, g, b] or [r, g, b, a]");
    // A colour without alpha is opaque: [1, 0, 0] gives (1, 0, 0, 1).
    return {v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f};
}

bool flagAt(const Json& object, const char* key, bool fallback) {
    return readAt(object, key, fallback, readBool);
}

std::string textAt(const Json& object, const char* key, const std::string& fallback) {
    return readAt(object, key, fallback, readText);
}

float numberAt(const Json& object, const char* key, float fallback) {
    return readAt(object, key, fallback, readFloat);
}

Vec2 vec2At(const Json& object, const char* key, Vec2 fallback) {
    return readAt(object, key, fallback, readVec2);
}

Vec3 vec3At(const Json& object, const char* key, Vec3 fallback) {
    return readAt(object, key, fallback, readVec3);
}

glm::vec4 colorAt(const Json& object, const char* key, glm::vec4 fallback) {
    return readAt(object, key, fallback, readColor);
}

} // namespace platform
