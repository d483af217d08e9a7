/*
 * Streams JSON to out_ as the calls arrive, without building a document. The stack holds one entry
 * per open container; its depth sets the indent, and its flag tells before_value whether a comma
 * is due. Callers must pair begin and end, and call key before each member's value.
 */
#include "json_writer.h"

#include <cstdio>

namespace zil_tool {

void JsonWriter::newline() {
    out_ << '\n' << std::string(stack_.size() * 2, ' ');
}

void JsonWriter::before_value() {
    // key() already placed the comma and line break, so its value continues on the same line.
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (stack_.empty()) return;
    if (!stack_.back().empty) out_ << ',';
    stack_.back().empty = false;
    newline();
}

void JsonWriter::begin_object() {
    before_value();
    out_ << '{';
    stack_.push_back({true, true});
}

void JsonWriter::end_object() {
    const bool empty = stack_.back().empty;
    // Popping before newline() aligns the brace with the parent's indent; an empty object stays
    // "{}".
    stack_.pop_back();
    if (!empty) newline();
    out_ << '}';
    if (stack_.empty()) out_ << '\n';
}

void JsonWriter::begin_array() {
    before_value();
    out_ << '[';
    stack_.push_back({false, true});
}

void JsonWriter::end_array() {
    const bool empty = stack_.back().empty;
    stack_.pop_back();
    if (!empty) newline();
    out_ << ']';
    if (stack_.empty()) out_ << '\n';
}

void JsonWriter::key(std::string_view name) {
    before_value();
    out_ << quote(name) << ": ";
    after_key_ = true;
}

void JsonWriter::value(std::string_view text) {
    before_value();
    out_ << quote(text);
}

void JsonWriter::value(std::int64_t number) {
    before_value();
    out_ << number;
}

void JsonWriter::value(bool flag) {
    before_value();
    out_ << (flag ? "true" : "false");
}

void JsonWriter::null() {
    before_value();
    out_ << "null";
}

std::string JsonWriter::quote(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        // As a signed char, UTF-8 bytes from 0x80 would be negative and pass for control
        // characters.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                out += esc;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

}  // namespace zil_tool
