// The GetPrivateProfileString family over ProfileDocument. Wide calls convert to UTF-8 and back,
// so a cut counts wide characters as Windows does. One lock serialises every read and write.
#include "platform/base/Profile.h"

#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <optional>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/ProfileIndex.h"
#include "platform/base/Text.h"
#include "platform/base/internal/PathErrors.h"
#include "platform/base/internal/ProfileDocument.h"

namespace plat {

namespace {
std::mutex g_profileMutex;

// The last file read, kept while its identity, size and modification time stay the same: callers
// read descriptions with thousands of keys one key at a time.
struct CachedDocument {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    // Null until a file has been cached; SameFile tests this first, so a fresh or reset cache
    // matches nothing.
    std::shared_ptr<const ProfileIndex> document;
};
CachedDocument g_cache;  // guarded by g_profileMutex

bool SameFile(const CachedDocument& cached, const std::string& path, const struct stat& st) {
    // The inode catches a file replaced by rename even when the size stays equal, and the
    // nanoseconds tell apart two writes within one second.
    return cached.document && cached.path == path && cached.device == st.st_dev &&
           cached.inode == st.st_ino && cached.size == st.st_size &&
           cached.modified.tv_sec == st.st_mtim.tv_sec && cached.modified.tv_nsec == st.st_mtim.tv_nsec;
}

// The file read into an index; an empty one when it is missing or unreadable.
std::shared_ptr<const ProfileIndex> LoadDocument(const char* fileName) {
    // Built once and shared; a null file name gets it without taking the lock.
    static const auto empty = std::make_shared<const ProfileIndex>(ProfileIndex::FromText(std::string()));
    if (fileName == nullptr)
        return empty;
    std::string native = ToNativePath(fileName);
    // Held from stat to the cache update, so a write through this layer cannot fall between the
    // file's stamp and its text.
    std::lock_guard<std::mutex> lock(g_profileMutex);
    struct stat st {};
    bool known = stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (known && SameFile(g_cache, native, st))
        return g_cache.document;
    auto document = std::make_shared<const ProfileIndex>(ProfileIndex::ReadNative(native));
    // The stamp was taken before the text was read. If another program changes the file in
    // between, the cache holds the older stamp and the next stat differs, which forces a reload.
    // Without a stamp nothing is cached.
    if (known)
        g_cache = {native, st.st_dev, st.st_ino, st.st_size, st.st_mtim, document};
    // Shared ownership lets the caller go on using the index after the lock is released, even if
    // another thread replaces the cache meanwhile.
    return document;
}

// What a read produces before it is cut to the caller's buffer: one value, or a list of names
// (each followed by a NUL, the whole by one more).
struct ProfileResult {
    // May contain NULs: sections A and B give the four characters A, NUL, B, NUL. CopyOut adds the
    // closing NUL.
    std::string text;
    bool isList = false;
};

std::string TrimTrailingBlanks(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

// A null section wins over whatever key is given. A missing file reads as an empty index, so it
// needs no case of its own here.
ProfileResult Read(const char* section, const char* key, const char* defaultValue, const char* fileName) {
    // Keeps the index alive while the value is only a view; the text is copied into the result
    // before this goes.
    std::shared_ptr<const ProfileIndex> loaded = LoadDocument(fileName);
    const ProfileIndex& document = *loaded;
    ProfileResult result;
    if (section == nullptr || key == nullptr) {
        result.isList = true;
        for (const std::string& name :
             section == nullptr ? document.SectionNames() : document.KeyNames(section)) {
            result.text += name;
            result.text += '\0';
        }
        return result;
    }
    std::optional<std::string_view> value = document.Value(section, key);
    // Only the default is trimmed here; a value that was found is taken as the index gives it,
    // even when empty.
    result.text = value ? std::string(*value) : TrimTrailingBlanks(defaultValue ? defaultValue : "");
    return result;
}

// Copies with the Win32 cut: a value keeps size - 1 characters; a list that does not fit ends
// with two NULs and gives size - 2.
template <typename Char>
uint32_t CopyOut(const std::basic_string<Char>& text, bool isList, Char* buffer, uint32_t size) {
    // Must come first: with size 0, size - 1 would wrap round to the largest uint32_t.
    if (buffer == nullptr || size == 0)
        return 0;
    if (!isList) {
        // For "hello" and size 4, min(5, 3) copies "hel", adds the NUL and returns 3. With size 1
        // only the NUL is written.
        uint32_t count = static_cast<uint32_t>(std::min<size_t>(text.size(), size - 1));
        std::copy(text.begin(), text.begin() + count, buffer);
        buffer[count] = 0;
        return count;
    }
    // A list's text already ends with the last name's NUL, so one more place is enough: A, NUL, B,
    // NUL fits size 5 and returns 4.
    if (text.size() + 1 <= size) {
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = 0;
        // An empty list has no name to supply the first of the two closing NULs, so the second is
        // written here if there is room.
        if (text.empty() && size >= 2)
            buffer[1] = 0;
        return static_cast<uint32_t>(text.size());
    }
    // One place holds a single NUL, and size - 2 would wrap round below.
    if (size < 2) {
        buffer[0] = 0;
        return 0;
    }
    // The same four characters with size 4 are cut to A, NUL, followed by two NULs; the result is
    // 2. The cut may fall inside a name.
    std::copy(text.begin(), text.begin() + (size - 2), buffer);
    buffer[size - 2] = 0;
    buffer[size - 1] = 0;
    return size - 2;
}

std::string Narrow(const wchar_t* text) {
    return WideToUtf8(text);
}
// Keeps null apart from an empty string: null asks for a list or a deletion, while "" is an
// ordinary name or value. The pointer is valid only as long as the narrow string lives.
const char* OrNull(const wchar_t* text, const std::string& narrow) {
    return text ? narrow.c_str() : nullptr;
}
}  // namespace

uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                 uint32_t size, const char* fileName) {
    ProfileResult result = Read(section, key, defaultValue, fileName);
    return CopyOut(result.text, result.isList, buffer, size);
}

uint32_t GetPrivateProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                                 wchar_t* buffer, uint32_t size, const wchar_t* fileName) {
    // Named locals, because the pointers handed to Read point into them.
    std::string s = section ? Narrow(section) : "", k = key ? Narrow(key) : "";
    std::string d = defaultValue ? Narrow(defaultValue) : "", f = fileName ? Narrow(fileName) : "";
    ProfileResult result =
        Read(OrNull(section, s), OrNull(key, k), OrNull(defaultValue, d), OrNull(fileName, f));
    // Widened before the cut, so a letter of two UTF-8 bytes takes one place in the buffer and is
    // not split.
    return CopyOut(Utf8ToWide(result.text), result.isList, buffer, size);
}

uint32_t GetPrivateProfileInt(const char* section, const char* key, int32_t defaultValue,
                              const char* fileName) {
    // Read would answer a null name with a list of names, which must not be parsed as a number.
    if (section == nullptr || key == nullptr)
        return static_cast<uint32_t>(defaultValue);
    // The empty default makes a missing key look like an empty value, and ParseProfileInt then
    // gives defaultValue. The result is unsigned, so a default of -1 comes back as 4294967295.
    return ParseProfileInt(Read(section, key, "", fileName).text, defaultValue);
}

uint32_t GetPrivateProfileInt(const wchar_t* section, const wchar_t* key, int32_t defaultValue,
                              const wchar_t* fileName) {
    if (section == nullptr || key == nullptr || fileName == nullptr)
        return static_cast<uint32_t>(defaultValue);
    return GetPrivateProfileInt(Narrow(section).c_str(), Narrow(key).c_str(), defaultValue,
                                Narrow(fileName).c_str());
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName) {
    if (fileName == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    if (section == nullptr) {
        if (key == nullptr && value == nullptr)
            return true;  // a request to flush: nothing is cached
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    std::string native = ToNativePath(fileName);
    // Covers loading, changing and saving as one step; otherwise two threads writing different
    // keys could each save their own copy and lose the other's change.
    std::lock_guard<std::mutex> lock(g_profileMutex);
    // Asked explicitly because saving renames a new file over the old one, which the old file's
    // own mode would not prevent.
    if (detail::IsReadOnlyFile(native)) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    detail::ProfileDocument document;
    // Gives up before anything is saved, so a file that could not be loaded is not replaced by one
    // holding just the new key.
    if (!document.Load(native))
        return false;
    // The null key is tested first, so the value is ignored when a whole section is deleted.
    if (key == nullptr) {
        document.DeleteSection(section);
    } else if (value == nullptr) {
        document.DeleteKey(section, key);
    } else {
        document.SetValue(section, key, value);
    }
    // Dropped under the same lock as the save, so the next read loads the file again without
    // relying on its stamp having changed. This happens even if the save fails.
    g_cache = CachedDocument();
    return document.Save(native);
}

bool WritePrivateProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                               const wchar_t* fileName) {
    // Here the difference between null and empty decides between deleting a key and storing an
    // empty value, hence OrNull for each argument.
    std::string s = section ? Narrow(section) : "", k = key ? Narrow(key) : "";
    std::string v = value ? Narrow(value) : "", f = fileName ? Narrow(fileName) : "";
    return WritePrivateProfileString(OrNull(section, s), OrNull(key, k), OrNull(value, v),
                                     OrNull(fileName, f));
}

}  // namespace plat
