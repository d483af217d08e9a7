// A small streaming JSON writer: objects, arrays, strings, numbers, booleans.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zil_tool {

class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // The name of the next member of the current object.
    void key(std::string_view name);

    void value(std::string_view text);  // text must be UTF-8 (display_text gives that)
    void value(const char* text) { value(std::string_view(text)); }
    void value(std::int64_t number);
    void value(bool flag);
    void null();

    // Shorthands for one member.
    template <typename T>
    void member(std::string_view name, const T& v) {
        key(name);
        value(v);
    }
    void member(std::string_view name, std::int32_t v) { member(name, static_cast<std::int64_t>(v)); }
    void member(std::string_view name, std::uint32_t v) { member(name, static_cast<std::int64_t>(v)); }

    static std::string quote(std::string_view text);

private:
    void before_value();
    void newline();

    std::ostream& out_;
    struct Level {
        bool is_object;
        bool empty;
    };
    std::vector<Level> stack_;
    bool after_key_ = false;
};

}  // namespace zil_tool
