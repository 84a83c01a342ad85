#pragma once
// ConfigFile: a table of wide keys and values read from a plain-text file of
// "key = value" lines (the locale files and the module's own settings).
#include <cstddef>
#include <exception>
#include <map>
#include <string>

namespace rvx {

class ConfigFile {
public:
    // Keys are ordered by plain character code, as std::less<std::wstring> does.
    using Table = std::map<std::wstring, std::wstring>;

    class file_not_found : public std::exception {
    public:
        explicit file_not_found(std::string fileName);
        const char* what() const noexcept override { return message_.c_str(); }
        const std::string& fileName() const noexcept { return fileName_; }

    private:
        std::string fileName_;
        std::string message_;
    };

    class key_not_found : public std::exception {
    public:
        explicit key_not_found(std::wstring key);
        const char* what() const noexcept override { return message_.c_str(); }
        const std::wstring& key() const noexcept { return key_; }

    private:
        std::wstring key_;
        std::string message_;
    };

    static constexpr const wchar_t* kDefaultSeparator = L"=";
    static constexpr const wchar_t* kDefaultComment = L"#";
    // The six characters trimmed from both ends of keys and values.
    static constexpr const wchar_t* kWhitespace = L" \n\t\v\r\f";

    // An empty table with separator "=", comment "#" and no end marker.
    ConfigFile();

    // Reads the file named by its UTF-8 path. Each byte becomes the wide
    // character of the same value. Raises file_not_found when it cannot be
    // opened. An empty separator or comment never matches; an empty end
    // marker means the whole file is read.
    explicit ConfigFile(const std::string& fileNameUtf8, const std::wstring& separator = kDefaultSeparator,
                        const std::wstring& comment = kDefaultComment, const std::wstring& endMarker = {});

    ConfigFile(const ConfigFile& other) = default;
    ConfigFile(ConfigFile&& other) noexcept = default;
    // Replaces texts and entries together: on failure this table is unchanged.
    ConfigFile& operator=(const ConfigFile& other);
    ConfigFile& operator=(ConfigFile&& other) noexcept = default;

    // The value of `key`; raises key_not_found when there is none.
    std::wstring Read(const std::wstring& key) const;
    // The value of `key`, or `key` itself when there is none.
    std::wstring GetOrKey(const std::wstring& key) const;
    // Whether `key` has an entry; its value goes to `value` when it has.
    bool TryRead(const std::wstring& key, std::wstring& value) const;

    const std::wstring& Separator() const noexcept { return separator; }
    const std::wstring& Comment() const noexcept { return comment; }
    const std::wstring& EndMarker() const noexcept { return endMarker; }
    const Table& Entries() const noexcept { return entries; }
    std::size_t Size() const noexcept { return entries.size(); }

    void swap(ConfigFile& other) noexcept;

private:
    class LineSource;

    void ReadLines(LineSource& lines);
    void CutAtComment(std::wstring& line) const;
    bool HasSeparator(const std::wstring& line) const;
    bool HasEndMarker(const std::wstring& line) const;

    std::wstring separator;
    std::wstring comment;
    std::wstring endMarker;
    Table entries;
};

inline void swap(ConfigFile& a, ConfigFile& b) noexcept { a.swap(b); }

}  // namespace rvx
