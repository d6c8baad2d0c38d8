// Reading single values and name lists of a store line by line, without a model of the file:
// a profile of any size costs memory for one line, and a remembered section lets a reader of
// several keys (a settings record loads eight) read the file once.
#include "platform/base.h"
#include "store_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace zendrik::base {
namespace {

using Line = IniDocument::Line;

// Lines of a descriptor as IniDocument::parse splits them, as views that stay valid until
// the next line is asked for: most lines of a big file are never classified, so they cost no
// allocation at all.
class LineScanner {
public:
    explicit LineScanner(int fd) : m_fd(fd), m_chunk(65536) {}

    // false at the end of the file or on a read error (error() tells which).
    bool next(std::string_view& text, std::string_view& end)
    {
        m_carry.clear();
        for (;;) {
            if (m_begin == m_end) {
                if (m_atEnd || m_error)
                    break;
                fill();
                continue;
            }
            const char* start = m_chunk.data() + m_begin;
            const auto* newline = static_cast<const char*>(std::memchr(start, '\n', m_end - m_begin));
            if (!newline) {
                m_carry.append(start, m_end - m_begin);  // a line across two reads
                m_begin = m_end;
                continue;
            }
            const auto length = static_cast<std::size_t>(newline - start);
            m_begin += length + 1;
            if (m_carry.empty()) {
                text = std::string_view(start, length);
            } else {
                m_carry.append(start, length);
                text = m_carry;
            }
            end = "\n";
            if (!text.empty() && text.back() == '\r') {
                text.remove_suffix(1);
                end = "\r\n";
            }
            return true;
        }
        if (m_error || m_carry.empty())
            return false;
        text = m_carry;
        end = "";
        return true;
    }
    int error() const { return m_error; }

private:
    void fill()
    {
        ssize_t n = 0;
        do
            n = read(m_fd, m_chunk.data(), m_chunk.size());
        while (n < 0 && errno == EINTR);
        if (n < 0)
            m_error = errno;
        m_atEnd = n == 0;
        m_begin = 0;
        m_end = n > 0 ? static_cast<std::size_t>(n) : 0;
    }

    int m_fd;
    std::vector<char> m_chunk;
    std::string m_carry;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_atEnd = false;
    int m_error = 0;
};

// Only a line whose first non-blank is "[" can be a section header.
bool looksLikeHeader(std::string_view text)
{
    const std::string_view body = IniDocument::trimmedName(text);
    return !body.empty() && body.front() == '[';
}

// What identifies one version of a file. The change time cannot be set by anyone, and a
// section is remembered only from a file whose change time is older than the clock's
// granularity, so a later change, even one that reuses the inode and keeps the size, shows.
struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};
    timespec changed {};
    bool operator==(const FileVersion& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
            && modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec
            && changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileVersion versionOf(const struct stat& info)
{
    return { info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim };
}

bool settled(const FileVersion& version)
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long ageMs = (now.tv_sec - version.changed.tv_sec) * 1000LL
        + (now.tv_nsec - version.changed.tv_nsec) / 1'000'000;
    return ageMs > 50;
}

// The first section of one name as a reader sees it: the first entry of each key. A section
// bigger than kRememberedSectionBytes is kept only in part (the entries up to that size and
// the one key asked for) and is not remembered.
constexpr std::size_t kRememberedSectionBytes = 64 * 1024;

struct Section {
    bool exists = false;
    bool complete = true;
    std::vector<std::pair<std::string, std::string>> entries;  // name, raw value
    std::size_t bytes = 0;

    const std::string* find(std::string_view key) const
    {
        for (const auto& [name, value] : entries) {
            if (equalsIgnoringAsciiCase(name, key))
                return &value;
        }
        return nullptr;
    }
};

std::string folded(std::string_view name)
{
    std::string out(name);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

struct RememberedSection {
    std::string path;
    FileVersion version;
    std::string name;
    Section section;
};

std::mutex g_rememberedMutex;
std::optional<RememberedSection> g_remembered;

enum class Keep { All, Bounded };

// Reads the section up to its end; nullopt with errno when the file cannot be read. Bounded,
// it keeps what fits and the first entry of `key`.
std::optional<Section> scanSection(int fd, std::string_view name, std::string_view key, Keep keep)
{
    Section section;
    std::unordered_set<std::string> seen;
    bool keyFound = false;
    LineScanner scanner(fd);
    std::string_view text;
    std::string_view end;
    while (scanner.next(text, end)) {
        if (!section.exists && !looksLikeHeader(text))
            continue;
        Line line = IniDocument::classifyLine(std::string(text), std::string(end));
        if (line.kind == Line::Kind::Section) {
            if (section.exists)
                return section;
            section.exists = equalsIgnoringAsciiCase(line.name, name);
            continue;
        }
        if (!section.exists || line.kind != Line::Kind::Entry || !seen.insert(folded(line.name)).second)
            continue;
        const bool isKey = equalsIgnoringAsciiCase(line.name, key);
        section.bytes += line.name.size() + line.value.size();
        if (keep == Keep::Bounded && section.bytes > kRememberedSectionBytes) {
            section.complete = false;
            if (!isKey || keyFound)
                continue;
        }
        keyFound = keyFound || isKey;
        section.entries.emplace_back(std::move(line.name), std::move(line.value));
    }
    if (scanner.error()) {
        errno = scanner.error();
        return std::nullopt;
    }
    return section;
}

// The section, remembered or read; nullopt with the last error set when the file cannot be
// read (an absent file has no sections).
std::optional<Section> readSection(const std::string& path, std::string_view name, std::string_view key, Keep keep)
{
    store::Descriptor fd(store::openForReading(path));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            return Section {};
        setLastErrorFromErrno(errno);
        return std::nullopt;
    }
    struct stat info {};
    if (fstat(fd.get(), &info) != 0) {
        setLastErrorFromErrno(errno);
        return std::nullopt;
    }
    const FileVersion version = versionOf(info);
    {
        std::lock_guard lock(g_rememberedMutex);
        if (g_remembered && g_remembered->path == path && g_remembered->version == version
            && equalsIgnoringAsciiCase(g_remembered->name, name))
            return g_remembered->section;
    }
    std::optional<Section> section = scanSection(fd.get(), name, key, keep);
    if (!section) {
        setLastErrorFromErrno(errno);
        return std::nullopt;
    }
    if (section->complete && section->bytes <= kRememberedSectionBytes && settled(version)) {
        std::lock_guard lock(g_rememberedMutex);
        g_remembered = RememberedSection { path, version, std::string(name), *section };
    }
    return section;
}

}  // namespace

std::optional<std::string> IniStore::value(std::string_view section, std::string_view key) const
{
    const std::string_view name = IniDocument::trimmedName(key);
    std::optional<Section> found = readSection(m_path, IniDocument::trimmedName(section), name, Keep::Bounded);
    const std::string* value = found ? found->find(name) : nullptr;
    return value ? std::optional(IniDocument::valueOf(*value)) : std::nullopt;
}

std::vector<std::string> IniStore::sectionNames() const
{
    std::vector<std::string> names;
    store::Descriptor fd(store::openForReading(m_path));
    if (fd.get() < 0) {
        if (errno != ENOENT)
            setLastErrorFromErrno(errno);
        return names;
    }
    std::unordered_set<std::string> seen;
    LineScanner scanner(fd.get());
    std::string_view text;
    std::string_view end;
    while (scanner.next(text, end)) {
        if (!looksLikeHeader(text))
            continue;
        Line line = IniDocument::classifyLine(std::string(text), std::string(end));
        if (line.kind != Line::Kind::Section)
            continue;
        if (seen.insert(folded(line.name)).second)
            names.push_back(std::move(line.name));
    }
    return names;
}

std::optional<std::vector<std::string>> IniStore::keyNames(std::string_view section) const
{
    std::optional<Section> found = readSection(m_path, IniDocument::trimmedName(section), {}, Keep::All);
    if (!found || !found->exists)
        return std::nullopt;
    std::vector<std::string> names;
    for (const auto& entry : found->entries)
        names.push_back(entry.first);
    return names;
}

}  // namespace zendrik::base
