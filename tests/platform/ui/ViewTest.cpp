/*
 * Exercises the view tree with gtest: frame and transform arithmetic, point conversion across
 * scrolled and scaled ancestors, hit testing, subview moves, the layout pass, blur tracking up the
 * tree, content-mode rectangles, the text dump, and how buttons pick titles and avoid redraws.
 * Each test builds its own views with make<T>, so no state carries from one test to the next.
 * Expected values are exact numbers traced from the inputs, so any change to the geometry rules
 * shows up as a mismatch.
 */
#include "ui/View.hpp"

#include "ui/BlurView.hpp"
#include "ui/Button.hpp"
#include "ui/Dump.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"

#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace ui;

TEST(View, FrameCenterBoundsAndScaleTransform) {
    auto v = make<View>(Rect(10, 20, 100, 50));
    // The centre is the origin plus half the size: (10 + 50, 20 + 25) = (60, 45).
    EXPECT_EQ(v->center(), (Point{60, 45}));
    EXPECT_EQ(v->bounds(), Rect(0, 0, 100, 50));
    v->setTransform(Transform::scale(0.5, 0.5));
    // Scaling keeps the centre fixed, so the 100x50 box becomes 50x25 around (60, 45), with its
    // origin at (60 - 25, 45 - 12.5) = (35, 32.5).
    EXPECT_EQ(v->frame(), Rect(35, 32.5, 50, 25));
    EXPECT_EQ(v->bounds().size, (Size{100, 50}));
    v->setFrame({0, 0, 50, 25}); // the transformed box; the model size stays
    EXPECT_EQ(v->bounds().size, (Size{100, 50}));
    // Setting the frame moves the centre to the middle of the given box, (0 + 25, 0 + 12.5); the
    // unscaled bounds stay 100x50.
    EXPECT_EQ(v->center(), (Point{25, 12.5}));
    // Alpha is clamped to [0, 1] on both ends, as the next four lines check.
    v->setAlpha(1.7);
    EXPECT_EQ(v->alpha(), 1.0);
    v->setAlpha(-2);
    EXPECT_EQ(v->alpha(), 0.0);
}

TEST(View, ConvertsPointsThroughOffsetsAndScales) {
    auto root = make<View>(Rect(0, 0, 320, 480));
    auto scroller = make<View>(Rect(0, 100, 320, 200));
    // A bounds origin of x = 50 shifts every subview 50 points left inside the scroller.
    scroller->setBounds({50, 0, 320, 200}); // scrolled by 50
    auto child = make<View>(Rect(100, 10, 40, 40));
    child->setTransform(Transform::scale(2, 2));
    root->addSubview(scroller);
    scroller->addSubview(child);
    // Child's centre (20, 20) sits at (120, 30) in the scroller, (70, 130) on screen.
    EXPECT_EQ(child->convertPointTo({20, 20}, nullptr), (Point{70, 130}));
    // Child (0, 0) is (-20, -20) from its centre; scaled by 2 that is (-40, -40), which places it
    // at (80, -10) around (120, 30). Subtracting the bounds offset gives (30, -10), and adding the
    // scroller's origin (0, 100) gives (30, 90).
    EXPECT_EQ(child->convertPointTo({0, 0}, root.get()), (Point{30, 90}));
    // The inverse walk undoes each step, so the root point maps back to the child's origin.
    EXPECT_EQ(child->convertPointFrom({30, 90}, root.get()), (Point{0, 0}));
    // The conversion also runs downward, from an ancestor into a descendant's coordinates.
    EXPECT_EQ(root->convertPointTo({70, 130}, scroller.get()), (Point{120, 30}));
}

TEST(View, HitTestingSkipsHiddenTransparentAndInertViews) {
    auto root = make<View>(Rect(0, 0, 100, 100));
    auto back = make<View>(Rect(0, 0, 100, 100));
    auto front = make<View>(Rect(0, 0, 50, 50));
    root->addSubview(back);
    root->addSubview(front);
    // The last subview added is in front; front covers only 0..50, so (60, 60) falls through to
    // back.
    EXPECT_EQ(root->hitTest({10, 10}), front.get());
    EXPECT_EQ(root->hitTest({60, 60}), back.get());
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"hidden", [&] { front->setHidden(true); }},
        {"alpha 0.005", [&] { front->setAlpha(0.005); }},
        {"no interaction", [&] { front->setUserInteractionEnabled(false); }},
        {"sent to back", [&] { root->sendSubviewToBack(front.get()); }},
    };
    // Each case changes one property and then all four are restored, so every case starts with
    // front on top and able to take the hit.
    for (auto& c : cases) {
        c.change();
        EXPECT_EQ(root->hitTest({10, 10}), back.get()) << c.what;
        front->setHidden(false);
        front->setAlpha(1);
        front->setUserInteractionEnabled(true);
        root->bringSubviewToFront(front.get());
    }
    // A point outside the root's own bounds hits nothing, not even the root itself.
    EXPECT_EQ(root->hitTest({150, 10}), nullptr);
}

TEST(View, TreeEditsKeepOneSuperview) {
    auto a = make<View>(), b = make<View>(), child = make<View>();
    a->addSubview(child);
    // Adding to b takes child out of a first, so a view is never in two subview lists.
    b->addSubview(child);
    EXPECT_TRUE(a->subviews().empty());
    EXPECT_EQ(child->superview(), b.get());
    child->addSubview(b); // a cycle is refused
    // b is an ancestor of child, so the refused add leaves b without a superview.
    EXPECT_EQ(b->superview(), nullptr);
    child->setTag(7);
    // The tag search reaches child, a subview of b.
    EXPECT_EQ(b->viewWithTag(7), child);
    child->removeFromSuperview();
    EXPECT_EQ(child->superview(), nullptr);
    EXPECT_TRUE(b->subviews().empty());
}

TEST(View, LayoutRunsOncePerMarkParentsFirst) {
    struct Counting : View {
        std::vector<std::string>* order;
        std::string name;
        Counting(std::vector<std::string>* o, std::string n)
            : order(o)
            , name(std::move(n)) {}
        // Each layout appends its name, so order records both how many layouts ran and in what
        // sequence.
        void layoutSubviews() override { order->push_back(name); }
    };
    std::vector<std::string> order;
    auto parent = make<Counting>(&order, "parent");
    auto child = make<Counting>(&order, "child");
    parent->addSubview(child);
    parent->layoutIfNeeded();
    // The first pass cleared the marks, so this second call lays out nothing.
    parent->layoutIfNeeded();
    EXPECT_EQ(order, (std::vector<std::string>{"parent", "child"}));
    child->setFrame({0, 0, 10, 10}); // a new size marks it
    parent->layoutIfNeeded();
    EXPECT_EQ(order.back(), "child");
    // Only the resized child runs again, for three entries in total; the parent is not laid out a
    // second time.
    EXPECT_EQ(order.size(), 3u);
}

// A pass walks only the subtrees that hold a marked view; every marked view is still laid out,
// however deep, however it came to be marked.
TEST(View, LayoutReachesMarksDeepInsideAndInSubtreesBuiltApart) {
    struct Counting : View {
        std::vector<std::string>* order;
        std::string name;
        // A hook run from inside layoutSubviews, used below to mark another view in the middle of
        // a pass.
        std::function<void()> during;
        Counting(std::vector<std::string>* o, std::string n)
            : order(o)
            , name(std::move(n)) {}
        void layoutSubviews() override {
            order->push_back(name);
            if (during) during();
        }
    };
    std::vector<std::string> order;
    auto root = make<Counting>(&order, "root");
    auto left = make<Counting>(&order, "left");
    auto deep = make<Counting>(&order, "deep");
    auto right = make<Counting>(&order, "right");
    root->addSubview(left);
    left->addSubview(deep);
    root->addSubview(right);
    root->layoutIfNeeded();
    order.clear();

    deep->setNeedsLayout();
    root->layoutIfNeeded();
    // root and left are walked to reach deep, but only deep itself is laid out.
    EXPECT_EQ(order, (std::vector<std::string>{"deep"}));

    // Built apart, laid out never: the subtree joins a settled tree.
    order.clear();
    auto apart = make<Counting>(&order, "apart");
    auto inner = make<Counting>(&order, "inner");
    apart->addSubview(inner);
    right->addSubview(apart);
    root->layoutIfNeeded();
    // Gaining a subview marks right, and both views of the new subtree have never been laid out,
    // so all three run, parent before child.
    EXPECT_EQ(order, (std::vector<std::string>{"right", "apart", "inner"}));

    // A layout that marks a view the pass has already left: the next pass takes it.
    order.clear();
    right->during = [&] { deep->setNeedsLayout(); };
    right->setNeedsLayout();
    root->layoutIfNeeded();
    right->during = nullptr;
    root->layoutIfNeeded();
    root->layoutIfNeeded();
    // deep was marked after the pass had left it, so it runs in the pass at 158 and the pass at
    // 159 finds nothing.
    EXPECT_EQ(order, (std::vector<std::string>{"right", "deep"}));
}

// What the renderer relies on to look for blur views only where there are some.
TEST(View, AncestorsKnowWhetherABlurViewLiesBelowThemAsTheTreeChanges) {
    auto root = make<View>();
    auto a = make<View>();
    auto b = make<View>();
    auto group = make<View>();
    auto blur = make<BlurView>();
    auto second = make<BlurView>();
    root->addSubview(a);
    root->addSubview(b);
    group->addSubview(blur);
    group->addSubview(second);
    a->addSubview(group);
    // One BlurView anywhere below makes every ancestor report true.
    EXPECT_TRUE(root->holdsBlur() && a->holdsBlur() && group->holdsBlur());
    EXPECT_FALSE(b->holdsBlur());

    b->addSubview(group); // moved: out of a, into b
    EXPECT_FALSE(a->holdsBlur());
    EXPECT_TRUE(b->holdsBlur() && root->holdsBlur());
    blur->removeFromSuperview();
    EXPECT_TRUE(root->holdsBlur()); // the second one is still there
    second->removeFromSuperview();
    // With the last blur gone, every former ancestor reports false.
    EXPECT_FALSE(root->holdsBlur() || b->holdsBlur() || group->holdsBlur());
    // A BlurView counts itself, even once it is detached.
    EXPECT_TRUE(second->holdsBlur());
}

TEST(View, ContentRectsForModes) {
    Rect b(0, 0, 100, 50);
    Size content{20, 20};
    EXPECT_EQ(contentRect(ContentMode::ScaleToFill, content, b), b);
    // AspectFit scales by min(100/20, 50/20) = 2.5 to 50x50 and centres it: x = (100 - 50) / 2 =
    // 25.
    EXPECT_EQ(contentRect(ContentMode::AspectFit, content, b), Rect(25, 0, 50, 50));
    // AspectFill scales by max(5, 2.5) = 5 to 100x100, so y = (50 - 100) / 2 = -25 and the content
    // overflows.
    EXPECT_EQ(contentRect(ContentMode::AspectFill, content, b), Rect(0, -25, 100, 100));
    // Corner and edge modes keep the natural size: TopRight puts x at 100 - 20 = 80, Center gives
    // (40, 15) and BottomLeft gives y = 50 - 20 = 30.
    EXPECT_EQ(contentRect(ContentMode::TopRight, content, b), Rect(80, 0, 20, 20));
    EXPECT_EQ(contentRect(ContentMode::Center, content, b), Rect(40, 15, 20, 20));
    EXPECT_EQ(contentRect(ContentMode::BottomLeft, content, b), Rect(0, 30, 20, 20));
}

TEST(Dump, ShowsClassFrameStateTextAndImage) {
    auto root = make<View>(Rect(0, 0, 320, 100));
    auto label = make<Label>(Rect(10, 5, 100.5, 20));
    label->setText("Nyheter");
    label->setFont(Font("HelveticaNeue-Light", 14));
    label->setAlpha(0.5);
    auto image = Image::create(4, 4, 2.0);
    image->setName("direkteBanner2");
    auto imageView = make<ImageView>(Rect(0, 30, 2, 2));
    imageView->setImage(image);
    imageView->setHidden(true);
    root->addSubview(label);
    root->addSubview(imageView);
    // Each subview is indented two spaces; alpha appears only when it is not 1, hidden appears as
    // a bare word, and the 4x4-pixel image at scale 2 shows as 2x2.
    EXPECT_EQ(dumpViewTree(*root), "View frame=(0,0,320,100)\n"
                                   "  Label frame=(10,5,100.5,20) alpha=0.5 text=\"Nyheter\" "
                                   "font=\"HelveticaNeue-Light 14\" color=#000000FF\n"
                                   "  ImageView frame=(0,30,2,2) hidden image=\"direkteBanner2\"(2x2)\n");
    imageView->setImage(Image::create(4, 4));
    // An image with no name is shown by its address instead.
    EXPECT_NE(dumpViewTree(*root).find("image=image@0x"), std::string::npos);
}

TEST(Button, StatesFallBackToNormalAndTapRunsActions) {
    auto button = make<Button>(Rect(0, 0, 100, 40));
    button->setTitle("Spill");
    button->setTitle("Pause", StateSelected);
    int taps = 0;
    button->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++taps; });
    // setTitle with no state sets the normal title, and highlighted has none of its own, so it
    // falls back to normal.
    EXPECT_EQ(button->currentTitle(), "Spill");
    button->setHighlighted(true);
    EXPECT_EQ(button->currentTitle(), "Spill");
    button->setSelected(true);
    // The selected title takes precedence, and the title label shows it too.
    EXPECT_EQ(button->currentTitle(), "Pause");
    EXPECT_EQ(button->titleLabel().text(), "Pause");
    // sendTap fires TouchUpInside, so the action runs exactly once.
    button->sendTap();
    EXPECT_EQ(taps, 1);
}

// A refresh that sets the image a button shows already changes nothing on screen, so nothing in
// or over the button is drawn again (a blur over it keeps its backdrop); a new image is drawn.
TEST(Button, TheImageItShowsAlreadyIsNotDrawnAgain) {
    auto root = make<View>(Rect(0, 0, 100, 100));
    auto button = make<Button>(Rect(0, 0, 40, 40));
    root->addSubview(button);
    const ImagePtr play = Image::create(4, 4), pause = Image::create(4, 4);
    button->setImage(play);
    root->layoutIfNeeded();
    const std::uint64_t shown = root->displayGeneration();
    button->setImage(play);
    root->layoutIfNeeded();
    // Setting the image already shown leaves the display generation unchanged, so nothing is drawn
    // again.
    EXPECT_EQ(root->displayGeneration(), shown);
    button->setImage(pause);
    root->layoutIfNeeded();
    EXPECT_NE(root->displayGeneration(), shown);
    EXPECT_EQ(button->imageForState(StateNormal), pause);
}

// A font set on the title after the title grows the title's place, as it does when set before.
TEST(Button, TitleIsLaidOutAgainAfterItsFontChanges) {
    auto root = make<View>(Rect(0, 0, 320, 100));
    auto button = make<Button>(Rect(240, 0, 80, 60));
    button->setTitle("Close");
    root->addSubview(button);
    root->layoutIfNeeded();
    const Size small = button->titleLabel().frame().size;
    button->titleLabel().setFont(Font("HelveticaNeue-Light", 28));
    root->layoutIfNeeded();
    const Rect title = button->titleLabel().frame();
    // After the font change the title label is refitted to its fitting size.
    EXPECT_EQ(title.size, button->titleLabel().sizeThatFits({}));
    EXPECT_GT(title.height(), small.height);
    // The title stays centred in the 80x60 button, at (40, 30).
    EXPECT_NEAR(title.midX(), 40, 0.5);
    EXPECT_NEAR(title.midY(), 30, 0.5);
}

} // namespace
