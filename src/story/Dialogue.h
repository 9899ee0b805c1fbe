/*
 * Holds a conversation as plain data and lets the field system load, dump and copy it as JSON.
 * Loading rejects unknown keys, so a misspelt one raises an error instead of quietly giving an
 * empty list.
 */
#pragma once
// A conversation: speaker names and their sentences, two parallel lists.
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace fistfall {

struct Dialogue {
    // Paired with sentences by position; load does not compare the lengths.
    std::vector<std::string> names;
    std::vector<std::string> sentences;
};

} // namespace fistfall

template <> struct platform::FieldCodec<fistfall::Dialogue> {
    static void load(fistfall::Dialogue& v, const Json& j, const LoadContext& c) {
        if (!j.is_object()) {
            throw FieldError("expected {\"names\": [...], \"sentences\": [...]}, got " + describeJson(j));
        }
        for (const auto& [key, value] : j.items()) {
            if (key != "names" && key != "sentences") {
                throw FieldError("a dialogue has names and sentences, not '" + key + "'");
            }
        }
        // Clears old contents so that a missing key means an empty list. The key check comes
        // first, so an unknown key leaves v unchanged.
        v = {};
        if (j.contains("names")) {
            FieldCodec<std::vector<std::string>>::load(v.names, j["names"], c);
        }
        if (j.contains("sentences")) {
            FieldCodec<std::vector<std::string>>::load(v.sentences, j["sentences"], c);
        }
    }
    static Json dump(const fistfall::Dialogue& v) {
        return Json{{"names", v.names}, {"sentences", v.sentences}};
    }
    static void copy(fistfall::Dialogue& d, const fistfall::Dialogue& s, const RemapTable&) { d = s; }
};
