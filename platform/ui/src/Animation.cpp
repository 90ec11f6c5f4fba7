#include "ui/Animation.hpp"

#include "platform/RunLoop.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ui {

namespace {

using PropertyKey = std::pair<const View*, std::string>;

struct Record {
    AnimationCompletion completion;
    std::set<PropertyKey> keys;
    platform::TimerHandle timer;
    AnimationCurve curve = AnimationCurve::EaseInOut;
};

struct Center {
    std::map<unsigned long, Record> pending;
    std::vector<unsigned long> open; // animation blocks being run; 0 marks performWithoutAnimation
    unsigned long nextId = 1;
};

// Never destroyed: a record still pending at exit holds views and controllers whose destructors
// call back in here, which must not find the centre half torn down.
Center& center() {
    static Center* c = new Center;
    return *c;
}

// Takes the record out and runs its completion; the completion may start new animations.
void finish(unsigned long id, bool finished) {
    auto found = center().pending.find(id);
    if (found == center().pending.end()) return;
    Record record = std::move(found->second);
    center().pending.erase(found);
    record.timer.cancel();
    if (record.completion) record.completion(finished);
}

void postCompletion(AnimationCompletion completion) {
    if (!completion) return;
    platform::post([completion = std::move(completion)] { completion(true); });
}

} // namespace

void animate(double duration, const std::function<void()>& changes, AnimationCompletion completion,
             AnimationOptions options) {
    if (!(duration > 0)) {
        performWithoutAnimation(changes);
        if (options.delay > 0 && completion)
            platform::RunLoop::main().after(options.delay, [completion] { completion(true); });
        else
            postCompletion(std::move(completion));
        return;
    }
    unsigned long id = center().nextId++;
    Record& record = center().pending[id];
    record.completion = std::move(completion);
    record.curve = options.curve;
    center().open.push_back(id);
    if (changes) changes();
    center().open.pop_back();

    auto found = center().pending.find(id);
    if (found == center().pending.end()) return; // taken over while its own block ran
    if (found->second.keys.empty()) {
        AnimationCompletion done = std::move(found->second.completion);
        center().pending.erase(found);
        postCompletion(std::move(done));
        return;
    }
    found->second.timer =
        platform::RunLoop::main().after(options.delay + duration, [id] { finish(id, true); });
}

void performWithoutAnimation(const std::function<void()>& changes) {
    center().open.push_back(0);
    if (changes) changes();
    center().open.pop_back();
}

void noteAnimatableChange(const View* view, std::string_view key) {
    if (center().open.empty() || center().open.back() == 0) return;
    unsigned long current = center().open.back();
    PropertyKey property{view, std::string(key)};
    std::vector<unsigned long> takenOver;
    for (auto& [id, record] : center().pending)
        if (id != current && record.keys.count(property)) takenOver.push_back(id);
    auto own = center().pending.find(current);
    if (own != center().pending.end()) own->second.keys.insert(property);
    for (unsigned long id : takenOver)
        finish(id, false);
}

void cancelAnimations(const View* view) {
    std::vector<unsigned long> ids;
    for (auto& [id, record] : center().pending)
        if (std::any_of(record.keys.begin(), record.keys.end(),
                        [view](const auto& k) { return k.first == view; }))
            ids.push_back(id);
    // An animation block still running keeps its record until the block returns.
    for (unsigned long id : ids)
        if (std::find(center().open.begin(), center().open.end(), id) == center().open.end())
            finish(id, false);
}

void forgetAnimations(const View* view) {
    for (auto& [id, record] : center().pending)
        std::erase_if(record.keys, [view](const auto& k) { return k.first == view; });
}

void cancelAllAnimations() {
    std::vector<unsigned long> ids;
    for (auto& entry : center().pending)
        ids.push_back(entry.first);
    for (unsigned long id : ids)
        finish(id, false);
}

size_t pendingAnimationCount() {
    return center().pending.size();
}

bool isAnimating(const View* view, std::string_view key) {
    PropertyKey property{view, std::string(key)};
    return std::any_of(center().pending.begin(), center().pending.end(),
                       [&](const auto& entry) { return entry.second.keys.count(property) > 0; });
}

} // namespace ui
