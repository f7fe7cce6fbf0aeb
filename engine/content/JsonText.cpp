/*
 * Parses JSON text into a document and reads whole files into memory. ParseJsonText runs
 * nlohmann's SAX parser with CappedSax as handler, which passes values and containers on to the
 * library's DOM builder while a stack of frames mirrors the containers still open. The first
 * failure turns that stack into a JSON Pointer and stops the parse. ReadFileText is independent of
 * the parser; both functions return false on failure and explain it in a string.
 */
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/content/ContentFiles.h"

namespace engine::detail {

namespace {

// Builds the document like nlohmann's own DOM builder while tracking where it is, so a
// nesting overflow or a syntax error names the place.
class CappedSax {
public:
    explicit CappedSax(Json& root) : m_Dom(root, false) {}

    bool null() { return Value() && m_Dom.null(); }
    bool boolean(bool v) { return Value() && m_Dom.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return Value() && m_Dom.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return Value() && m_Dom.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) {
        return Value() && m_Dom.number_float(v, s);
    }
    bool string(Json::string_t& v) { return Value() && m_Dom.string(v); }
    bool binary(Json::binary_t& v) { return Value() && m_Dom.binary(v); }
    bool start_object(std::size_t n) { return Open(false) && m_Dom.start_object(n); }
    bool key(Json::string_t& k) {
        m_Frames.back().key = k;
        return m_Dom.key(k);
    }
    bool end_object() {
        m_Frames.pop_back();
        return m_Dom.end_object();
    }
    bool start_array(std::size_t n) { return Open(true) && m_Dom.start_array(n); }
    bool end_array() {
        m_Frames.pop_back();
        return m_Dom.end_array();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        std::string what = ex.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        if (auto close = what.find("] "); what.starts_with("[json.exception") && close != std::string::npos) {
            what.erase(0, close + 2);
        }
        Fail("not valid JSON: " + what);
        return false;
    }

    const std::string& pointer() const { return m_Pointer; }
    const std::string& message() const { return m_Message; }

private:
    struct Frame {
        bool array;
        size_t count = 0;  // values seen so far (arrays)
        std::string key;   // last member name (objects)
    };

    bool Value() {
        if (!m_Frames.empty() && m_Frames.back().array) ++m_Frames.back().count;
        return true;
    }
    // Counts the new container in its parent before checking the depth, so a refused one is named
    // by its own position: if the second '[' of {"a":[10,[ is one too deep, the array frame
    // already counts 2 and the pointer is /a/1.
    bool Open(bool array) {
        Value();
        if (m_Frames.size() >= static_cast<size_t>(kMaxJsonDepth)) {
            Fail("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
            return false;
        }
        m_Frames.push_back({array});
        return true;
    }
    void Fail(std::string message) {
        // The first failure wins; the pointer is appended to, so a second run would join two
        // paths.
        if (!m_Message.empty()) return;
        m_Message = std::move(message);
        for (const Frame& f : m_Frames) {
            m_Pointer += '/';
            // The count includes the element in progress, so its index is one less; an array with
            // no element yet gives 0.
            if (f.array)
                m_Pointer += std::to_string(f.count == 0 ? 0 : f.count - 1);
            else
                m_Pointer += EscapePointerToken(f.key);
        }
    }

    nlohmann::detail::json_sax_dom_parser<Json> m_Dom;
    std::vector<Frame> m_Frames;
    std::string m_Pointer;
    std::string m_Message;
};

}  // namespace

bool ParseJsonText(std::string_view text, Json& out, std::string& pointer, std::string& message) {
    out = Json();
    CappedSax sax(out);
    // The last argument makes the parse strict: text left after the first value, as in "{} {}", is
    // an error.
    const bool ok =
        Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json, true);
    if (ok && sax.message().empty()) return true;
    pointer = sax.pointer();
    message = sax.message().empty() ? "not valid JSON" : sax.message();
    // The builder writes straight into `out`, so a failed parse must discard the half-built
    // document.
    out = Json();
    return false;
}

bool ReadFileText(const std::filesystem::path& file, std::string& out, std::string& error) {
    // Read to the end rather than by the file's size, so pipes and /dev/stdin work too.
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        error = "cannot read the file: it is a folder";
        return false;
    }
    // Cleared so that an old errno is not reported as the reason; the stream need not set it,
    // hence the fallback text.
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = std::string("cannot read the file: ") + (errno ? std::strerror(errno) : "cannot open it");
        return false;
    }
    out.clear();
    // Only a hint to save reallocations: pipes have no size, and the loop below enforces the limit
    // by itself.
    if (const auto size = std::filesystem::file_size(file, ec); !ec && size <= kMaxFileBytes)
        out.reserve(static_cast<size_t>(size));
    char buf[64 * 1024];
    // The last short block sets the fail state but still has a count: 100 KiB arrives as 64 and
    // then 36, and the next read yields 0 and ends the loop.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        if (out.size() + static_cast<size_t>(in.gcount()) > kMaxFileBytes) {
            error = "file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
            out.clear();
            return false;
        }
        out.append(buf, static_cast<size_t>(in.gcount()));
    }
    if (in.bad()) {
        error = "cannot read the file";
        return false;
    }
    return true;
}

}  // namespace engine::detail
