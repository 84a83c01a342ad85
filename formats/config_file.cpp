/*
 * Loads a text file of keys and values into a map that the read methods then look up. The
 * constructor opens the file and wraps it in a LineSource, from which ReadLines draws one line at
 * a time and builds the entries. Separator, comment and end marker must be set before ReadLines
 * runs, since they decide how lines are split.
 */
#include "formats/config_file.h"

#include <cstring>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace rvx {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

std::wstring Trim(const std::wstring& text) {
    const std::wstring::size_type first = text.find_first_not_of(ConfigFile::kWhitespace);
    if (first == std::wstring::npos) return {};
    const std::wstring::size_type last = text.find_last_not_of(ConfigFile::kWhitespace);
    return text.substr(first, last - first + 1);
}

bool IsBlank(const std::wstring& text) { return text.find_first_not_of(ConfigFile::kWhitespace) == std::wstring::npos; }

// An empty pattern never matches: it would otherwise match at every position.
std::wstring::size_type FindText(const std::wstring& line, const std::wstring& pattern) {
    return pattern.empty() ? std::wstring::npos : line.find(pattern);
}

}  // namespace

// The file's lines, ended by line feed only, each byte widened as
// ISO-8859-1. Read in chunks so a large file never sits in memory whole.
class ConfigFile::LineSource {
public:
    // Keeps a reference, so the File must outlive this object.
    explicit LineSource(platform::File& file) : file_(file), buffer_(kReadChunk) {}

    // Whether another line can be delivered: some byte is left to read.
    bool More() { return position_ < filled_ || Refill(); }

    // A line may span several chunks, so pieces are joined until a line feed or the end of the
    // file. An empty result can be a blank line or the end; call More first to tell them apart.
    std::wstring Next() {
        std::string bytes;
        while (More()) {
            const char* start = buffer_.data() + position_;
            const std::size_t available = filled_ - position_;
            const void* lineFeed = std::memchr(start, '\n', available);
            const std::size_t taken =
                lineFeed ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - start) : available;
            bytes.append(start, taken);
            position_ += taken;
            if (lineFeed) {
                // Steps over the line feed, which is not part of the line.
                ++position_;
                break;
            }
        }
        return platform::Latin1ToWide(bytes);
    }

private:
    // Overwrites the buffer, so it may run only once every byte in it was used; More checks that
    // first.
    bool Refill() {
        position_ = 0;
        filled_ = file_.Read(buffer_.data(), buffer_.size());
        return filled_ > 0;
    }

    platform::File& file_;
    std::vector<char> buffer_;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
};

// The message is built from the member because the parameter has been moved from; fileName_ must
// therefore be declared before message_.
ConfigFile::file_not_found::file_not_found(std::string fileName)
    : fileName_(std::move(fileName)), message_("ConfigFile: cannot open " + fileName_) {}

ConfigFile::key_not_found::key_not_found(std::wstring key)
    : key_(std::move(key)), message_("ConfigFile: no entry for key " + platform::WideToUtf8(key_)) {}

ConfigFile::ConfigFile() : separator(kDefaultSeparator), comment(kDefaultComment) {}

ConfigFile::ConfigFile(const std::string& fileNameUtf8, const std::wstring& separator, const std::wstring& comment,
                       const std::wstring& endMarker)
    : separator(separator), comment(comment), endMarker(endMarker) {
    platform::File file = platform::File::OpenUtf8(fileNameUtf8, platform::FileMode::Read);
    if (!file.IsOpen()) throw file_not_found(fileNameUtf8);
    LineSource lines(file);
    ReadLines(lines);
}

// The copy is made first, so if copying throws, this object is unchanged.
ConfigFile& ConfigFile::operator=(const ConfigFile& other) {
    ConfigFile copy(other);
    swap(copy);
    return *this;
}

// Assignment relies on this too: a field added to the class must be swapped here or it would not
// be carried over.
void ConfigFile::swap(ConfigFile& other) noexcept {
    separator.swap(other.separator);
    comment.swap(other.comment);
    endMarker.swap(other.endMarker);
    entries.swap(other.entries);
}

std::wstring ConfigFile::Read(const std::wstring& key) const {
    std::wstring value;
    if (!TryRead(key, value)) throw key_not_found(key);
    return value;
}

std::wstring ConfigFile::GetOrKey(const std::wstring& key) const {
    std::wstring value;
    return TryRead(key, value) ? value : key;
}

// A key with an empty value is found and gives true; for a missing key, value is left untouched.
bool ConfigFile::TryRead(const std::wstring& key, std::wstring& value) const {
    const auto found = entries.find(key);
    if (found == entries.end()) return false;
    value = found->second;
    return true;
}

void ConfigFile::CutAtComment(std::wstring& line) const {
    const std::wstring::size_type at = FindText(line, comment);
    if (at != std::wstring::npos) line.erase(at);
}

bool ConfigFile::HasSeparator(const std::wstring& line) const {
    return FindText(line, separator) != std::wstring::npos;
}

bool ConfigFile::HasEndMarker(const std::wstring& line) const {
    return FindText(line, endMarker) != std::wstring::npos;
}

// A value runs on over the following lines until a blank line, a line with
// a separator or the end marker; that line is read ahead and handled next.
// Comment-only lines inside a value add nothing and do not end it.
void ConfigFile::ReadLines(LineSource& lines) {
    std::wstring readAhead;
    // The second test handles a line read ahead just as the file ended; without it a last entry
    // would be lost.
    while (lines.More() || !readAhead.empty()) {
        std::wstring line = readAhead.empty() ? lines.Next() : std::exchange(readAhead, {});
        // Cut before the marker test, so an end marker inside a comment does not stop the reading.
        CutAtComment(line);
        if (HasEndMarker(line)) return;
        const std::wstring::size_type at = FindText(line, separator);
        if (at == std::wstring::npos) continue;

        // The first separator splits the line: with "=", "a=b=c" gives key "a" and value "b=c".
        std::wstring value = line.substr(at + separator.size());
        line.erase(at);
        while (lines.More()) {
            readAhead = lines.Next();
            // Tested before the comment is cut: a blank line ends the value, while a line blank
            // only after the cut does not.
            if (IsBlank(readAhead)) break;
            CutAtComment(readAhead);
            if (HasSeparator(readAhead) || HasEndMarker(readAhead)) break;
            if (!IsBlank(readAhead)) value += L'\n';
            value += readAhead;
            // Already added to the value; left in place, it would be handled again as a line of
            // its own.
            readAhead.clear();
        }
        // A repeated key replaces the earlier entry, so the last one in the file counts.
        entries[Trim(line)] = Trim(value);
    }
}

}  // namespace rvx
