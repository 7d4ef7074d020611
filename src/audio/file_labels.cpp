#include "audio/file_labels.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "base/little_endian.h"
#include "flac/flac_decoder.h"
#include "layout/text_encoding.h"

namespace {

// Far more than any title: a larger LIST chunk is no list of tags.
constexpr std::uint32_t longest_list = 1 << 16;
// A file of more chunks before its list than this has none worth the reads.
constexpr int most_chunks = 256;

class descriptor {
public:
    explicit descriptor(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~descriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

bool read_at(int fd, void* to, std::size_t count, off_t at)
{
    auto* p = static_cast<unsigned char*>(to);
    while (count > 0) {
        const ssize_t got = pread(fd, p, count, at);
        if (got <= 0)
            return false;
        p += got;
        at += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

// A text of the list: up to its first NUL, blanks at its ends trimmed, read
// as UTF-8 or else Windows-1252 as old tools wrote it.
std::string info_text(std::string_view raw)
{
    raw = raw.substr(0, raw.find('\0'));
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t'))
        raw.remove_suffix(1);
    while (!raw.empty() && (raw.front() == ' ' || raw.front() == '\t'))
        raw.remove_prefix(1);
    return utf8_or_cp1252(raw);
}

void read_info_list(std::string_view list, input_tags& tags)
{
    std::size_t at = 4;  // after "INFO"
    while (at + 8 <= list.size()) {
        const auto* head = reinterpret_cast<const unsigned char*>(list.data() + at);
        const std::uint32_t size = read_le32(head + 4);
        const std::string_view id = list.substr(at, 4);
        if (size > list.size() - at - 8)
            return;
        const std::string_view value = list.substr(at + 8, size);
        if (id == "INAM" && tags.title.empty())
            tags.title = info_text(value);
        else if (id == "IART" && tags.performer.empty())
            tags.performer = info_text(value);
        at += 8 + size + (size & 1);
    }
}

// The chunks of a RIFF file (or RF64, BW64) walked by their sizes. A chunk
// whose 32-bit size stands in the ds64 table ends the walk: the tags are
// looked for where writers put them, before the data and right after it.
input_tags wav_tags(int fd, off_t file_size)
{
    input_tags tags;
    off_t at = 12;
    for (int n = 0; n < most_chunks && at + 8 <= file_size; ++n) {
        unsigned char head[8];
        if (!read_at(fd, head, sizeof head, at))
            break;
        const std::uint32_t size = read_le32(head + 4);
        if (size == 0xFFFFFFFFu)
            break;
        if (std::memcmp(head, "LIST", 4) == 0 && size >= 4 && size <= longest_list &&
            at + 8 + static_cast<off_t>(size) <= file_size) {
            std::string list(size, '\0');
            if (read_at(fd, list.data(), size, at + 8) && list.compare(0, 4, "INFO") == 0)
                read_info_list(list, tags);
        }
        at += 8 + static_cast<off_t>(size) + static_cast<off_t>(size & 1);
    }
    return tags;
}

input_tags flac_tags(int fd)
{
    input_tags tags;
    flac_decoder d;
    if (!d.open(fd))
        return tags;
    const std::vector<std::string>& comments = d.metadata().comments;
    if (const std::optional<std::string> v = flac_comment(comments, "TITLE"))
        tags.title = *v;
    if (const std::optional<std::string> v = flac_comment(comments, "ARTIST"))
        tags.performer = *v;
    return tags;
}

enum class head_kind { none, wav, flac };

head_kind head_of(int fd)
{
    char head[12];
    if (!read_at(fd, head, sizeof head, 0))
        return head_kind::none;
    const std::string_view h(head, sizeof head);
    if (starts_as_flac(h))
        return head_kind::flac;
    const std::string_view frame = h.substr(0, 4);
    if ((frame == "RIFF" || frame == "RF64" || frame == "BW64") && h.substr(8, 4) == "WAVE")
        return head_kind::wav;
    return head_kind::none;
}

}  // namespace

bool names_own_format(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const descriptor file(path);
    return file.fd() >= 0 && head_of(file.fd()) != head_kind::none;
}

input_tags read_input_tags(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    const descriptor file(path);
    if (file.fd() < 0)
        return {};
    switch (head_of(file.fd())) {
    case head_kind::flac:
        return flac_tags(file.fd());
    case head_kind::wav:
        return wav_tags(file.fd(), st.st_size);
    case head_kind::none:
        break;
    }
    return {};
}
