/*
 * Value types for 2-D layout in floating-point points with y growing downward. Point and Size hold
 * pairs of numbers, Rect joins an origin and a size and derives its edges, overlap, union and
 * insets from them, and Transform maps points and rectangles through an affine matrix. Every
 * operation takes and returns values and keeps no state. A rectangle with a zero or negative side
 * counts as empty, and intersection and united rely on that to treat such a rectangle as meeting
 * nothing and adding nothing.
 */
#pragma once
// Points, sizes and rectangles in points (floating point), with the y axis pointing down.

#include <algorithm>
#include <cmath>

namespace gfx {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
    Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    Point operator-(Point o) const { return {x - o.x, y - o.y}; }
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
    // Negative sides count as empty too, so a rectangle inset past its own size reports empty
    // instead of being flipped.
    bool isEmpty() const { return width <= 0 || height <= 0; }
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s)
        : origin(o)
        , size(s) {}
    Rect(double x, double y, double w, double h)
        : origin{x, y}
        , size{w, h} {}
    bool operator==(const Rect&) const = default;

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    Point center() const { return {midX(), midY()}; }
    bool isEmpty() const { return size.isEmpty(); }

    // Half-open on the far edges, so that adjacent rectangles never both contain a point.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    // The comparisons are strict, so rectangles that only share an edge, such as (0, 0, 10, 10)
    // and (10, 0, 5, 5), do not intersect; this matches contains' half-open far edges.
    bool intersects(const Rect& o) const {
        return !isEmpty() && !o.isEmpty() && minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() &&
               o.minY() < maxY();
    }
    // Empty rectangle at the origin when the two do not meet.
    Rect intersection(const Rect& o) const {
        if (!intersects(o)) return {};
        double x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
        // Example: (0, 0, 10, 10) with (5, 5, 10, 10) gives x0 = 5, y0 = 5 and width min(10, 15) -
        // 5 = 5, so (5, 5, 5, 5).
        return {x0, y0, std::min(maxX(), o.maxX()) - x0, std::min(maxY(), o.maxY()) - y0};
    }
    // The smallest rect holding both; an empty one adds nothing.
    Rect united(const Rect& o) const {
        if (o.isEmpty()) return *this;
        if (isEmpty()) return o;
        double x0 = std::min(minX(), o.minX()), y0 = std::min(minY(), o.minY());
        double x1 = std::max(maxX(), o.maxX()), y1 = std::max(maxY(), o.maxY());
        // Example: (0, 0, 2, 2) united with (5, 1, 1, 4) spans x 0..6 and y 0..5, giving (0, 0, 6,
        // 5).
        return {x0, y0, x1 - x0, y1 - y0};
    }
    Rect offsetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width, size.height};
    }
    // Positive dx and dy shrink both sides and negative ones grow them; nothing is clamped, so the
    // sides can go negative and isEmpty then reports the result as empty.
    Rect insetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
    }
    Rect inset(const EdgeInsets& i) const {
        return {origin.x + i.left, origin.y + i.top, size.width - i.left - i.right,
                size.height - i.top - i.bottom};
    }
    // The smallest rectangle with whole-number edges that holds this one.
    Rect integral() const {
        // Example: (0.5, 1.2, 2, 2) reaches 2.5 and 3.2, so the edges round out to 0, 1, 3 and 4,
        // giving (0, 1, 3, 3).
        double x0 = std::floor(minX()), y0 = std::floor(minY());
        return {x0, y0, std::ceil(maxX()) - x0, std::ceil(maxY()) - y0};
    }
};

// A 2-D affine transform (scale and translation are what views use).
struct Transform {
    // Maps (x, y) to (a x + c y + tx, b x + d y + ty); the default values form the identity.
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const Transform&) const = default;

    static Transform identity() { return {}; }
    static Transform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Transform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    bool isIdentity() const { return *this == Transform{}; }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The smallest upright rectangle holding the transformed rectangle.
    Rect applyBounds(const Rect& r) const {
        // All four corners are needed because under a rotation or a negative scale any corner can
        // become the new minimum or maximum.
        const Point p[4] = {apply(r.origin), apply({r.maxX(), r.minY()}), apply({r.minX(), r.maxY()}),
                            apply({r.maxX(), r.maxY()})};
        double x0 = p[0].x, y0 = p[0].y, x1 = p[0].x, y1 = p[0].y;
        for (const Point& q : p) {
            x0 = q.x < x0 ? q.x : x0;
            y0 = q.y < y0 ? q.y : y0;
            x1 = q.x > x1 ? q.x : x1;
            y1 = q.y > y1 ? q.y : y1;
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // This transform followed by `then`.
    Transform concat(const Transform& t) const {
        // Example: scale(2, 2).concat(translation(5, 0)) is {2, 0, 0, 2, 5, 0}, which maps (1, 1)
        // first to (2, 2) and then to (7, 2).
        return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
                c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
    }
    Transform inverted() const {
        // A zero determinant, such as a scale of 0 on either axis, has no inverse; the transform
        // then comes back unchanged rather than dividing by zero.
        double det = a * d - b * c;
        if (det == 0) return *this;
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
};

} // namespace gfx
