/*
 * Keeps settings as a string-keyed dictionary of Values, read once from a JSON file and written
 * back only when synchronize is called. The constructor loads the file. It starts empty when the
 * file is missing, blank, unreadable or not a JSON object, and moves a corrupt file aside. Setters
 * and remove change the dictionary under the instance mutex and mark it dirty; synchronize writes
 * the whole dictionary atomically with mode 0600. standard() lazily makes one shared instance
 * backed by defaults.json in the config folder, and resetStandard() detaches it so the next
 * standard() reads the file afresh.
 */
#include "platform/UserDefaults.hpp"

#include "platform/Folders.hpp"
#include "platform/Log.hpp"

#include <cstdio>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Guards only the shared instance pointer, not the instance's own data; each UserDefaults has its
// own mutex_ for that.
std::mutex& standardMutex() {
    static std::mutex m;
    return m;
}

UserDefaults*& standardInstance() {
    static UserDefaults* instance = nullptr;
    return instance;
}

bool blank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

} // namespace

UserDefaults& UserDefaults::standard() {
    std::lock_guard lock(standardMutex());
    auto*& instance = standardInstance();
    // Made on first call only, so the file is read once per instance; later calls return the same
    // object until resetStandard.
    if (!instance) instance = new UserDefaults(joinPath(Folders::config(), "defaults.json"));
    return *instance;
}

void UserDefaults::resetStandard() {
    std::lock_guard lock(standardMutex());
    // The old instance is kept (never freed) so that a reference someone still holds stays valid.
    static auto* retired = new std::vector<UserDefaults*>();
    if (standardInstance()) retired->push_back(std::exchange(standardInstance(), nullptr));
}

UserDefaults::UserDefaults(std::string path)
    : path_(std::move(path)) {
    const auto text = readFile(path_);
    if (!text) {
        // A missing file is the normal first-run case and is not logged; only a file that exists
        // but cannot be read is.
        if (fileExists(path_)) logf("UserDefaults: cannot read %s; starting empty", path_.c_str());
        return;
    }
    // Whitespace-only text such as "\n" counts as empty here, so the parser never rejects it and
    // the file is not renamed as corrupt.
    if (blank(*text)) {
        logf("UserDefaults: %s is empty; starting empty", path_.c_str());
        return;
    }
    const auto value = Value::fromJson(*text);
    // Valid JSON that is not an object, such as "[1,2]" or "42", is treated as corrupt, just like
    // text that does not parse.
    if (value && value->isDictionary()) {
        values_ = value->dictionary();
        return;
    }
    // Kept aside rather than overwritten by the next synchronize, so nothing is lost for good.
    const std::string aside = path_ + ".corrupt";
    // If the rename fails the file stays under its own name, and the next synchronize that has
    // changes replaces it.
    if (std::rename(path_.c_str(), aside.c_str()) == 0)
        logf("UserDefaults: %s is corrupt; starting empty (kept as %s)", path_.c_str(), aside.c_str());
    else
        logf("UserDefaults: %s is corrupt; starting empty", path_.c_str());
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    // Numbers are accepted and turned into text, so a stored 3 reads as "3"; booleans, containers
    // and other kinds give nullopt.
    if (it == values_.end() || !(it->second.isString() || it->second.isNumber())) return std::nullopt;
    return it->second.asString();
}

bool UserDefaults::boolean(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    // A missing key, or a value that does not read as a boolean, gives false; the strings "true"
    // and "1" read as true through boolOr.
    return it != values_.end() && it->second.boolOr(false);
}

void UserDefaults::setString(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    // Marks the store dirty even when the new value equals the old one, so the next synchronize
    // writes.
    values_.insert_or_assign(std::string(key), Value(value));
    dirty_ = true;
}

void UserDefaults::setBool(std::string_view key, bool value) {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), Value(value));
    dirty_ = true;
}

void UserDefaults::remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    // Removing an absent key leaves dirty_ alone, so it causes no write.
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    // With nothing changed this succeeds without touching the disk, even if the file has never
    // existed.
    if (!dirty_) return true;
    const size_t slash = path_.rfind('/');
    // Creates the parent folder first; slash > 0 skips a path directly under the root, whose
    // parent part would be empty.
    if (slash != std::string::npos && slash > 0) ensureFolder(path_.substr(0, slash));
    // On failure dirty_ stays set, so a later synchronize tries the write again.
    if (!writeFileAtomically(path_, Value(values_).toJson(), 0600)) return false;
    dirty_ = false;
    return true;
}

} // namespace platform
