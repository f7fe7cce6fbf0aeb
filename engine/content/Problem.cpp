/*
 * Turns a problem into one line of text and writes a position in a JSON document as pointer text.
 * A path is a chain of nodes, each linked to its parent, so its text is made by climbing to the
 * root and adding the tokens on the way back.
 */
#include "engine/content/Problem.h"

namespace engine {

namespace {
// Control characters in keys and paths would break the one line a problem takes.
void AppendEscaped(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the
        // control-character test below.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7f) {
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
}
}  // namespace

std::string Problem::ToString() const {
    std::string out;
    AppendEscaped(out, file);
    out += ": ";
    AppendEscaped(out, pointer.empty() ? "/" : pointer);
    out += ": ";
    AppendEscaped(out, message);
    return out;
}

std::string EscapePointerToken(std::string_view token) {
    std::string out;
    out.reserve(token.size());
    for (char c : token) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

void JsonPath::Append(std::string& out) const {
    if (!m_Parent) return;  // the root has no token
    m_Parent->Append(out);
    out += '/';
    if (m_Index != kNoIndex)
        out += std::to_string(m_Index);
    else
        out += EscapePointerToken(m_Key);
}

std::string JsonPath::ToPointer() const {
    std::string out;
    Append(out);
    return out;
}

}  // namespace engine
