// Still pictures kept at the size they were last drawn, for both renderers: a page drawn again (a
// repaint, a scroll, the next step of a page turn) neither decodes the file nor scales the whole picture
// again. The most recent come first, within a byte budget; an entry holds while its file is unchanged.
#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>

namespace render {

struct PictureStamp {
    uint64_t device = 0, inode = 0;
    int64_t size = 0, time = 0;
    bool operator==(const PictureStamp&) const = default;
};

// False when the file cannot be looked at.
bool PictureFileStamp(const std::u16string& path, PictureStamp& stamp);

inline constexpr int64_t kKeptPictureBytes = int64_t{64} << 20;

// Whether a picture drawn at w × h pixels may be kept.
inline bool MayKeepPicture(int32_t w, int32_t h) {
    return w > 0 && h > 0 && int64_t{w} * h * 4 <= kKeptPictureBytes;
}

template <class Drawn> class KeptPictures {
public:
    struct Entry {
        std::u16string path;
        PictureStamp stamp;
        int32_t width = 0, height = 0;           // the picture's own size, as placing needs it
        int32_t drawnWidth = 0, drawnHeight = 0; // pixels
        Drawn drawn;
    };

    // The entry of the file as it is now, moved to the front; none when there is none (an entry of the
    // file as it was is dropped).
    std::optional<Entry> Find(const std::u16string& path, const PictureStamp& stamp) {
        std::lock_guard lock(lock_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->path != path) continue;
            if (!(it->stamp == stamp)) {
                entries_.erase(it);
                return std::nullopt;
            }
            entries_.splice(entries_.begin(), entries_, it);
            return *it;
        }
        return std::nullopt;
    }

    void Keep(Entry entry) {
        std::lock_guard lock(lock_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->path == entry.path) {
                entries_.erase(it);
                break;
            }
        entries_.push_front(std::move(entry));
        int64_t bytes = 0;
        for (auto it = entries_.begin(); it != entries_.end();) {
            bytes += int64_t{it->drawnWidth} * it->drawnHeight * 4;
            if (bytes > kKeptPictureBytes && it != entries_.begin())
                it = entries_.erase(it);
            else
                ++it;
        }
    }

    void Clear() {
        std::lock_guard lock(lock_);
        entries_.clear();
    }

private:
    std::mutex lock_;
    std::list<Entry> entries_;
};

} // namespace render
