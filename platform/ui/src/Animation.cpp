#include "ui/Animation.hpp"

#include "platform/RunLoop.hpp"
#include "ui/FrameClock.hpp"
#include "ui/View.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ui {

// The animation centre's way to tell a view that it presents values of its own.
struct AnimationAccess {
    static void setPresented(const View& view, bool presented) {
        const_cast<View&>(view).presented_ = presented;
    }
};

namespace {

using PropertyKey = std::pair<const View*, std::string>;
using Values = std::array<double, 6>;

// The properties drawn on their way; any other key only times its completion.
struct Property {
    std::string_view name;
    int count;
    Values (*read)(const View&);
    void (*write)(Presentation&, const Values&);
    // Changes what the view itself draws, not only where and how strongly.
    bool content;
};

Values colorValues(const Color& c) {
    return {c.red, c.green, c.blue, c.alpha, 0, 0};
}
Color valuesColor(const Values& v) {
    return {v[0], v[1], v[2], std::clamp(v[3], 0.0, 1.0)};
}

const std::array<Property, 9> Properties{{
    {"position", 2,
     [](const View& v) {
         return Values{v.center().x, v.center().y};
     },
     [](Presentation& p, const Values& v) {
         p.center = {v[0], v[1]};
     },
     false},
    {"bounds", 4,
     [](const View& v) {
         Rect b = v.bounds();
         return Values{b.x(), b.y(), b.width(), b.height()};
     },
     [](Presentation& p, const Values& v) {
         p.bounds = {v[0], v[1], v[2], v[3]};
     },
     true},
    {"transform", 6,
     [](const View& v) {
         Transform t = v.transform();
         return Values{t.a, t.b, t.c, t.d, t.tx, t.ty};
     },
     [](Presentation& p, const Values& v) { p.transform = {v[0], v[1], v[2], v[3], v[4], v[5]}; }, false},
    {"alpha", 1, [](const View& v) { return Values{v.alpha()}; },
     [](Presentation& p, const Values& v) { p.alpha = std::clamp(v[0], 0.0, 1.0); }, false},
    {"backgroundColor", 4, [](const View& v) { return colorValues(v.backgroundColor()); },
     [](Presentation& p, const Values& v) { p.backgroundColor = valuesColor(v); }, true},
    {"cornerRadius", 1, [](const View& v) { return Values{v.layer().cornerRadius}; },
     [](Presentation& p, const Values& v) { p.cornerRadius = std::max(0.0, v[0]); }, true},
    {"borderWidth", 1, [](const View& v) { return Values{v.layer().borderWidth}; },
     [](Presentation& p, const Values& v) { p.borderWidth = std::max(0.0, v[0]); }, true},
    {"borderColor", 4, [](const View& v) { return colorValues(v.layer().borderColor); },
     [](Presentation& p, const Values& v) { p.borderColor = valuesColor(v); }, true},
    {"shadowOpacity", 1, [](const View& v) { return Values{v.layer().shadowOpacity}; },
     [](Presentation& p, const Values& v) { p.shadowOpacity = std::clamp(v[0], 0.0, 1.0); }, true},
}};

int propertyIndex(std::string_view name) {
    for (size_t i = 0; i < Properties.size(); ++i)
        if (Properties[i].name == name) return static_cast<int>(i);
    return -1;
}

// x and y of a cubic Bézier from (0,0) to (1,1) at parameter s.
double bezier(double p1, double p2, double s) {
    double r = 1 - s;
    return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s;
}

// The standard timing curves: y at x = progress, x found by bisection (monotonic in s).
double timing(AnimationCurve curve, double progress) {
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
    switch (curve) {
    case AnimationCurve::Linear:
        return progress;
    case AnimationCurve::EaseInOut:
        x1 = 0.42, x2 = 0.58;
        break;
    case AnimationCurve::EaseIn:
        x1 = 0.42;
        break;
    case AnimationCurve::EaseOut:
        x2 = 0.58;
        break;
    }
    if (progress <= 0) return 0;
    if (progress >= 1) return 1;
    double lo = 0, hi = 1, s = progress;
    for (int i = 0; i < 40; ++i) {
        s = (lo + hi) / 2;
        if (bezier(x1, x2, s) < progress)
            lo = s;
        else
            hi = s;
    }
    return bezier(y1, y2, s);
}

struct Track {
    unsigned long record = 0;
    Values from{}, to{};
    // Starting from the current state: what is drawn until this track starts, and where it starts.
    std::shared_ptr<Track> under;
    double start = 0, duration = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;

    double end() const { return start + duration; }
    Values at(double t) {
        if (under) {
            if (t < start) return under->at(t);
            from = under->at(start);
            under.reset();
        }
        if (t <= start) return from;
        if (t >= end()) return to;
        double e = timing(curve, (t - start) / duration);
        Values v{};
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = from[i] + (to[i] - from[i]) * e;
        return v;
    }
};

// Colours fade in from or out to clear in their own hue, not through black.
void matchClearHue(Values& from, Values& to) {
    if (from[3] <= 0) std::copy_n(to.begin(), 3, from.begin());
    if (to[3] <= 0) std::copy_n(from.begin(), 3, to.begin());
}

struct ViewTracks {
    std::array<std::shared_ptr<Track>, Properties.size()> tracks;
    Rect lastArea; // where the view was drawn at the last frame, in its superview's coordinates
    bool hasArea = false;
};

struct Record {
    AnimationCompletion completion;
    std::set<PropertyKey> keys;
    std::vector<std::pair<const View*, int>> tracked; // tracks made by this block, settled at its end
    platform::TimerHandle timer;
    double duration = 0;
    AnimationOptions options;
};

struct Center {
    std::map<unsigned long, Record> pending;
    std::vector<unsigned long> open; // animation blocks being run; 0 marks performWithoutAnimation
    unsigned long nextId = 1;
    std::unordered_map<const View*, ViewTracks> presented;
    FrameClock::Id frames = 0;
};

// Never destroyed: a record still pending at exit holds views and controllers whose destructors
// call back in here, which must not find the centre half torn down.
Center& center() {
    static Center* c = new Center;
    return *c;
}

double now() {
    return platform::RunLoop::main().monotonic();
}

// Where the view can leave pixels as presented, in its superview's coordinates.
Rect presentedArea(const View& view, const Presentation& p) {
    double spread = p.shadowSpread(view.layer()) + 1;
    return p.frame().insetBy(-spread, -spread);
}

void stopFramesIfIdle() {
    if (!center().presented.empty() || !center().frames) return;
    FrameClock::shared().remove(center().frames);
    center().frames = 0;
}

void dropTracks(const View* view) {
    auto found = center().presented.find(view);
    if (found == center().presented.end()) return;
    View& v = const_cast<View&>(*view);
    Rect last = found->second.lastArea;
    const bool hadArea = found->second.hasArea;
    center().presented.erase(found);
    AnimationAccess::setPresented(v, false);
    v.setNeedsDisplay();
    if (hadArea && v.superview()) v.superview()->setNeedsDisplayInRect(last);
    stopFramesIfIdle();
}

// One frame: every presented view marks where it was and where it is now, and tracks that have
// reached their end leave.
void frame(double t) {
    std::vector<const View*> views;
    views.reserve(center().presented.size());
    for (const auto& entry : center().presented)
        views.push_back(entry.first);
    for (const View* key : views) {
        auto found = center().presented.find(key);
        if (found == center().presented.end()) continue;
        ViewTracks& vt = found->second;
        View& view = const_cast<View&>(*key);
        bool content = false, any = false;
        for (size_t i = 0; i < vt.tracks.size(); ++i) {
            auto& track = vt.tracks[i];
            if (!track) continue;
            content = content || Properties[i].content;
            track->at(t); // a track begun from the current state takes its start from under it
            if (t >= track->end())
                track.reset();
            else
                any = true;
        }
        const Rect last = vt.lastArea;
        const bool hadArea = vt.hasArea;
        if (!any) {
            center().presented.erase(found);
            AnimationAccess::setPresented(view, false);
        } else {
            vt.lastArea = presentedArea(view, view.presentation());
            vt.hasArea = true;
        }
        if (content) view.setNeedsDisplay();
        if (View* super = view.superview()) {
            if (hadArea) super->setNeedsDisplayInRect(last);
            super->setNeedsDisplayInRect(presentedArea(view, view.presentation()));
        } else {
            view.setNeedsDisplay();
        }
    }
    stopFramesIfIdle();
}

void startFrames() {
    if (center().frames) return;
    center().frames = FrameClock::shared().add(frame);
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

// The block has made its changes: each track learns where it goes, and one that goes nowhere from
// where the view is drawn is dropped.
void settle(unsigned long id, Record& record) {
    for (auto [view, index] : record.tracked) {
        auto found = center().presented.find(view);
        if (found == center().presented.end()) continue;
        auto& track = found->second.tracks[static_cast<size_t>(index)];
        if (!track || track->record != id) continue;
        track->to = Properties[static_cast<size_t>(index)].read(*view);
        if (Properties[static_cast<size_t>(index)].name.ends_with("Color"))
            matchClearHue(track->from, track->to);
        if (track->from == track->to && !track->under) track.reset();
        if (std::none_of(found->second.tracks.begin(), found->second.tracks.end(),
                         [](const auto& t) { return t != nullptr; })) {
            center().presented.erase(found);
            AnimationAccess::setPresented(*view, false);
        }
    }
    record.tracked.clear();
    stopFramesIfIdle();
}

void beginTrack(unsigned long id, Record& record, const View* view, int index) {
    ViewTracks& vt = center().presented[view];
    auto& slot = vt.tracks[static_cast<size_t>(index)];
    if (slot && slot->record == id) return; // changed twice in one block: the first change starts it
    const Property& property = Properties[static_cast<size_t>(index)];
    const double t = now();
    if (!vt.hasArea && view->superview()) {
        vt.lastArea = presentedArea(*view, view->presentation());
        vt.hasArea = true;
    }
    auto track = std::make_shared<Track>();
    track->record = id;
    track->from = slot ? slot->at(t) : property.read(*view);
    track->to = track->from;
    if (slot && record.options.beginFromCurrentState) track->under = slot;
    track->start = t + std::max(0.0, record.options.delay);
    track->duration = record.duration;
    track->curve = record.options.curve;
    slot = std::move(track);
    record.tracked.emplace_back(view, index);
    AnimationAccess::setPresented(*view, true);
    startFrames();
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
    record.duration = duration;
    record.options = options;
    center().open.push_back(id);
    if (changes) changes();
    center().open.pop_back();

    auto found = center().pending.find(id);
    if (found == center().pending.end()) return; // taken over while its own block ran
    settle(id, found->second);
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
    if (own != center().pending.end()) {
        own->second.keys.insert(property);
        if (int index = propertyIndex(key); index >= 0) beginTrack(current, own->second, view, index);
    }
    for (unsigned long id : takenOver)
        finish(id, false);
}

void cancelAnimations(const View* view) {
    dropTracks(view);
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

void stopPresenting(const View* view) {
    dropTracks(view);
}

void forgetAnimations(const View* view) {
    center().presented.erase(view);
    stopFramesIfIdle();
    for (auto& [id, record] : center().pending) {
        std::erase_if(record.keys, [view](const auto& k) { return k.first == view; });
        std::erase_if(record.tracked, [view](const auto& k) { return k.first == view; });
    }
}

void cancelAllAnimations() {
    std::vector<const View*> views;
    for (const auto& entry : center().presented)
        views.push_back(entry.first);
    for (const View* view : views)
        dropTracks(view);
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

void presentAnimatedValues(const View& view, Presentation& presentation) {
    auto found = center().presented.find(&view);
    if (found == center().presented.end()) return;
    const double t = now();
    for (size_t i = 0; i < Properties.size(); ++i)
        // A track at its end gives way to the model at once, though a frame may not have taken it out yet.
        if (auto& track = found->second.tracks[i]; track && (t < track->end() || track->under))
            Properties[i].write(presentation, track->at(t));
}

bool isPresentingAnimations() {
    return !center().presented.empty();
}

bool isAnimatingContent(const View& view) {
    const double t = now();
    for (const auto& [presented, tracks] : center().presented) {
        const bool inside = presented != &view;
        if (inside && !presented->isDescendantOf(&view)) continue;
        for (size_t i = 0; i < Properties.size(); ++i)
            if (const auto& track = tracks.tracks[i];
                track && (t < track->end() || track->under) && (inside || Properties[i].content))
                return true;
    }
    return false;
}

} // namespace ui
