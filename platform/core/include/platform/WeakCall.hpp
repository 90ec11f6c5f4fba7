#pragma once
// A callback that holds its object weakly: weakCall(weak, &T::method) calls the method while the
// object lives and does nothing once it is gone, in place of a block that locks the weak pointer or
// returns. The callback passes its arguments on when the method takes them and drops them when it
// takes none (a button's action that needs no sender). The object may be given as a weak or shared
// pointer to T or to a base of T, or as a pointer to an object that can hand out weak references to
// itself (weak_from_this()).

#include <memory>
#include <type_traits>
#include <utility>

namespace platform {

namespace detail {

// A function template of its own rather than inside the lambda: clang 14 checks the branch that
// if constexpr discards in a generic lambda of a function template, and fails on it.
template <class Class, class Method, class... Args>
void callWithOrWithoutArguments(Class& object, Method Class::*method, Args&&... args) {
    if constexpr (std::is_invocable_v<Method Class::*, Class&, Args&&...>)
        (object.*method)(std::forward<Args>(args)...);
    else
        (object.*method)();
}

} // namespace detail

template <class Object, class Method, class Class>
auto weakCall(std::weak_ptr<Object> weak, Method Class::*method) {
    return [weak = std::move(weak), method]<class... Args>(Args&&... args) {
        auto locked = weak.lock();
        if (!locked) return;
        detail::callWithOrWithoutArguments(static_cast<Class&>(*locked), method, std::forward<Args>(args)...);
    };
}

template <class Object, class Method, class Class>
auto weakCall(const std::shared_ptr<Object>& self, Method Class::*method) {
    return weakCall(std::weak_ptr<Object>(self), method);
}

template <class Object, class Method, class Class> auto weakCall(Object* self, Method Class::*method) {
    return weakCall(self->weak_from_this(), method);
}

} // namespace platform
