#pragma once
// The only door to the operating system. Two backends, chosen at build time:
// platform/win32/ and platform/posix/. Nothing outside platform/ includes an
// OS header.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rvx::platform {

// ---- Folders and paths --------------------------------------------------

#if defined(_WIN32)
constexpr wchar_t kPathSeparator = L'\\';
#else
constexpr wchar_t kPathSeparator = L'/';
#endif

// Folder of the binary this code is linked into (the module, or a test
// program that links the core statically), ending with a separator; empty
// when the system cannot give it (a path too long, a failed lookup).
// SetModuleFolder overrides it; an empty text removes the override.
std::wstring ModuleFolder();
void SetModuleFolder(const std::wstring& folder);

// Folder of the running executable, ending with a separator.
// SetHostExecutableFolderOverride puts another folder in its place for this
// process (tests that must not share bin/ with other test processes); an
// empty text returns to the system's folder.
std::wstring HostExecutableFolder();
void SetHostExecutableFolderOverride(const std::wstring& folder);

// The system's folder for temporary files, ending with a separator (Win32:
// GetTempPathW; POSIX: $TMPDIR when set, else /tmp); empty when the system
// cannot give it. SetTemporaryFolderOverride puts another folder in its place
// for this process; an empty text returns to the system's folder.
std::wstring TemporaryFolder();
void SetTemporaryFolderOverride(const std::wstring& folder);

// The application data folder common to all users, without a trailing
// separator; empty when the system cannot give it. On POSIX it is
// $RVX_COMMON_APPDATA when set, else /var/lib.
std::wstring CommonAppDataFolder();
// Overrides CommonAppDataFolder for this process (tests, each with a folder of
// its own); an empty text makes it report that the system cannot give one.
// ClearCommonAppDataFolderOverride returns to the system's folder.
void SetCommonAppDataFolderOverride(const std::wstring& folder);
void ClearCommonAppDataFolderOverride();

// The process's current directory, without a trailing separator.
std::wstring CurrentDirectory();
bool SetCurrentDirectory(const std::wstring& folder);

// `folder` with a separator appended when it lacks one; an empty folder stays
// empty (it never becomes the root).
std::wstring WithTrailingSeparator(const std::wstring& folder);

struct DirectoryEntry {
    std::wstring name;
    bool isDirectory = false;
    // The entry's size in bytes when it was listed; -1 when the system did not give it.
    std::int64_t size = -1;
};
// Entries of `folder` whose names match `pattern` ('*' and '?' wildcards,
// case-insensitive as on Windows), in the order the system lists them;
// "." and ".." are left out. Empty when the folder cannot be read.
std::vector<DirectoryEntry> ListDirectory(const std::wstring& folder, const std::wstring& pattern = L"*");
// The same, telling a listing that cannot be opened (false: missing folder,
// not a folder, no access) from one that holds nothing (true, no entries).
bool TryListDirectory(const std::wstring& folder, const std::wstring& pattern, std::vector<DirectoryEntry>& entries);

// The order Windows' own file systems list a folder in, the same on every
// system: the names' UTF-16 code units compared ordinally after upper-casing
// (the letters WildcardMatch folds; every other unit, surrogates included,
// as it is); names that differ only in case then by their own code units.
// Negative, 0 or positive as `a` comes before, equals or follows `b`.
int CompareFileNames(std::wstring_view a, std::wstring_view b);
// The same order as a key made once per name (a sort of many names compares
// keys, not names): keys compare as their names do.
std::u32string FileNameOrderKey(std::wstring_view name);

bool CreateDirectory(const std::wstring& folder);
// A new folder in `parent` named `prefix` and an ending of its own, made in
// one step that fails when the name exists (never an existing folder) and
// private to the user (POSIX: mkdtemp, mode 0700; Win32: CreateDirectoryW,
// retried with another ending when the name is taken). Its path without a
// trailing separator; empty when none could be made.
std::wstring CreateUniqueFolder(const std::wstring& parent, const std::wstring& prefix);
// Removes a folder that holds nothing.
bool RemoveEmptyDirectory(const std::wstring& folder);
bool FileExists(const std::wstring& path);
// Changes whenever the file is written (modification time and size mixed);
// -1 when the file does not exist.
std::int64_t FileChangeStamp(const std::wstring& path);
// The size in bytes of the file or folder entry at `path`; -1 when there is none.
std::int64_t FileSize(const std::wstring& path);

// A variable of the process environment; empty when unset.
std::wstring EnvironmentVariable(const std::wstring& name);

// ---- Files --------------------------------------------------------------

enum class FileMode {
    Read,       // existing file, bytes as stored
    Write,      // created or truncated, bytes as given
    WriteText,  // created or truncated; each line feed written becomes CR LF
    Append,     // created when missing; bytes as given, after what the file holds
    // Existing file read straight from the system, without a stream's buffer
    // or a size query: for a file read whole in few large reads. On POSIX a
    // folder opens, and its reads fail.
    ReadDirect,
};

// A file opened by wide path; closed when the object goes.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    static File Open(const std::wstring& path, FileMode mode);
    // The same, with a UTF-8 path (as narrow configuration callers pass).
    static File OpenUtf8(const std::string& path, FileMode mode);

    bool IsOpen() const { return handle_ != nullptr; }
    // Bytes read; 0 at the end of the file or after a read error, which
    // ReadFailed then tells apart.
    std::size_t Read(void* buffer, std::size_t size);
    bool ReadFailed() const { return readFailed_; }
    // The rest of the file into `bytes`; false when the file is not open or a
    // read failed.
    bool ReadAll(std::vector<char>& bytes);
    // Whether every byte reached the file.
    bool Write(const void* data, std::size_t size);
    // Hands what is buffered to the system; false when that failed.
    bool Flush();
    // False when the file could not be closed cleanly (buffered bytes may be
    // lost); a file never opened closes fine.
    bool Close();

private:
    bool IsReadMode() const;
    bool WriteAll(const void* data, std::size_t size);

    void* handle_ = nullptr;  // the file call table's handle
    FileMode mode_ = FileMode::Read;
    bool readFailed_ = false;
};

// False when the file cannot be opened or read.
bool ReadWholeFile(const std::wstring& path, std::vector<char>& bytes);
// False unless every byte was written and the file closed cleanly.
bool WriteWholeFile(const std::wstring& path, const void* data, std::size_t size, FileMode mode = FileMode::Write);
bool RemoveFile(const std::wstring& path);

// ---- Text conversions -----------------------------------------------------

// System ANSI code page (Win32: CP_ACP; POSIX: Windows-1252). A character the
// code page lacks becomes '?'.
std::string WideToAnsi(std::wstring_view text);
std::wstring AnsiToWide(std::string_view text);
// A companion's zero-terminated buffer of at most `size` bytes.
std::wstring AnsiBufferToWide(const char* buffer, std::size_t size);

std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

// ISO-8859-1: each byte becomes the character of the same value.
std::wstring Latin1ToWide(std::string_view bytes);

// The number of Unicode characters in `text`; nothing when it is not
// well-formed: a lone surrogate in UTF-16 (Windows), a surrogate code point
// or a value above U+10FFFF in UTF-32 (Linux). The conversions above would
// make each of those U+FFFD.
std::optional<std::size_t> UnicodeCharacterCount(std::wstring_view text);

// ---- Debug output ---------------------------------------------------------

// One debug line (Win32: OutputDebugStringW; POSIX: standard error when
// enabled). Every line also reaches the live DebugCaptures and the debug log
// file when one is open.
void DebugLine(std::wstring_view line);
void SetDebugToStderr(bool enabled);

// From now on every debug line is also appended to the file at `path`: opened
// once here, each line written whole under one lock, as UTF-8 ending with
// CR LF, and flushed before DebugLine returns. A file open before is closed
// first. False when the file cannot be opened (lines then reach no file).
bool OpenDebugLogFile(const std::wstring& path);
// Closes the debug log file; later lines reach no file.
void CloseDebugLogFile();

// Records the debug lines written while it lives (tests).
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    std::vector<std::wstring> Lines() const;
    bool Contains(std::wstring_view line) const;
    std::size_t Count(std::wstring_view line) const;
    void Clear();

    struct State;

private:
    std::shared_ptr<State> state_;
};

// ---- Clock ----------------------------------------------------------------
// Every sleep and bounded wait of the module goes through here. The factor
// speeds module time up against real time (tests); 1 is real time.

void SetClockFactor(double factor);
double ClockFactor();
// Module milliseconds since an arbitrary start, monotonic.
std::int64_t NowMs();
void SleepMs(std::uint32_t ms);

// A manual-reset signal with bounded waits in module time.
class Signal {
public:
    Signal();
    ~Signal();
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // True when set before `ms` module milliseconds have passed.
    bool WaitFor(std::uint32_t ms) const;
    void Wait() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// Waits on `changed`, with `lock` held, until `done` holds or `ms` module
// milliseconds have passed; what `done` gives at the end.
bool WaitUntil(std::condition_variable& changed, std::unique_lock<std::mutex>& lock, std::uint32_t ms,
               const std::function<bool()>& done);

// ---- Processes ----------------------------------------------------------------

std::uint32_t CurrentProcessId();
// Whether a process of that id runs now; one of another user counts as
// running. Ids of 0 and above the system's range run nothing.
bool ProcessIsRunning(std::uint32_t id);

// The version a binary file carries: on Win32 its version resource's
// FileVersion text, on POSIX the text after "rvx-file-version:" in the file
// (the native module's own note of its version). Empty when it carries none.
std::wstring FileVersion(const std::wstring& path);

// ---- Process usage (benchmarks) --------------------------------------------

// CPU time of all the process's threads so far, user and system; -1 when unknown.
std::int64_t ProcessCpuMicroseconds();
// The process's resident memory (the working set on Windows); 0 when unknown.
std::size_t ResidentBytes();

// ---- Threads --------------------------------------------------------------

// A thread that can be ended from inside a library's unload notification.
// On Windows the loader lock held there keeps a thread from finishing its
// exit, so the body's last act is to set the end signal and leave through
// the system's exit call; WaitForEnd waits for that signal, never for the
// thread handle. Elsewhere it is a joined std::thread.
class DetachableThread {
public:
    DetachableThread() = default;
    ~DetachableThread();  // waits for the end, unless Abandon()ed
    DetachableThread(const DetachableThread&) = delete;
    DetachableThread& operator=(const DetachableThread&) = delete;

    bool Start(std::function<void()> body);
    bool Running() const;
    // Waits (real time) until the body has ended; true when it has.
    bool WaitForEnd(std::uint32_t realMs);
    // Forget the thread without waiting.
    void Abandon();
    // The process is ending. Windows has ended every other thread before
    // the unload notification, so this forgets the thread; on POSIX it still
    // runs and is waited for as by WaitForEnd. False when it still runs (it
    // is then forgotten too).
    bool EndAtProcessExit(std::uint32_t realMs);

    struct State;

private:
    std::shared_ptr<State> state_;
};

// ---- Shared libraries -------------------------------------------------------

// A library loaded at run time (LoadLibraryW / dlopen); unloaded when the
// object goes unless Release()d.
class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    static SharedLibrary Load(const std::wstring& path);
    // Loads `path` with the libraries it imports looked for in its own folder
    // first, as a host loads a module from its installation (Windows: the
    // altered search path; POSIX: the library's own run path, as Load).
    static SharedLibrary LoadWithItsFolder(const std::wstring& path);
    // The file name the system gives the library `baseName`: "name.dll" on
    // Windows, "libname.so" on POSIX.
    static std::wstring FileName(const std::wstring& baseName);
    bool IsLoaded() const { return handle_ != nullptr; }
    void* Symbol(const char* name) const;
    // Unloads now; true when the system reported success.
    bool Unload();
    // The system's last error text for a failed Load.
    static std::wstring LastError();

private:
    void* handle_ = nullptr;
};

// Keeps the binary this code is linked into loaded until the process ends,
// however often it is unloaded: for code another library may still call
// (Win32: GetModuleHandleExW with the pin flag; POSIX: dlopen of itself with
// RTLD_NODELETE). From then on an unload reaches neither the binary's unload
// notification nor its unmapping, and a later load finds it as it was. False
// when the system refused (a program, not a library, is never unloaded
// anyway).
bool KeepThisBinaryLoaded();

// ---- Crypto ---------------------------------------------------------------

// PBKDF2-HMAC-SHA256 (Win32: BCrypt; POSIX: libcrypto). False on failure.
bool Pbkdf2Sha256(std::string_view password, const std::vector<std::uint8_t>& salt, std::uint32_t iterations,
                  std::vector<std::uint8_t>& key, std::size_t keyLength = 32);

// ---- The console a program runs in ------------------------------------------

enum class StandardStream { Input, Output, Error };
// Whether the stream is a terminal (a console on Windows), not a file or pipe.
bool IsTerminal(StandardStream stream);
// Readies a terminal for UTF-8 text and VT cursor sequences (Windows consoles;
// nothing to do elsewhere). False when standard output is a terminal that
// cannot take the sequences.
bool PrepareTerminal();
// Columns of the terminal on standard output; 0 when unknown.
int TerminalColumns();
// Moves the cursor of the terminal on standard output `lines` lines up, to
// the start of that line (a VT sequence, or the console's own call where
// the console takes no sequences). Flush the output before.
void MoveTerminalCursorUp(int lines);
// From now on each Ctrl-C (SIGINT; the console's Ctrl-C and Ctrl-Break) calls
// `handler` on a thread of its own instead of ending the process. Call it
// once, before the program starts any other thread.
void HandleInterrupts(std::function<void()> handler);
// Ends the process now, without exit handlers or unloading anything.
[[noreturn]] void ExitAtOnce(int status);

}  // namespace rvx::platform
