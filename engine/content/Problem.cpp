/*
 * Builds the text that names a problem's place, walking a JsonPath's parent links up to the root
 * and writing tokens on the way back.
 */
#include "engine/content/Problem.h"

namespace engine {

std::string Problem::ToString() const {
    std::string out = file;
    out += ": ";
    out += pointer.empty() ? "/" : pointer;
    out += ": ";
    out += message;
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
    // Parents write first, so root, "children", 2 comes out as /children/2.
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
