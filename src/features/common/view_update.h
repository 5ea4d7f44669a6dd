#pragma once

#include <utility>

// The one change guard of the screen models: stores `next` in `field` and
// emits `changed` only when they differ, so an equal value announces nothing
// (an equal poll draws no frame). True when it changed.
template<class T, class U, class Object>
bool updateIfChanged(T &field, U &&next, Object *object, void (Object::*changed)())
{
    if (field == next)
        return false;
    field = std::forward<U>(next);
    (object->*changed)();
    return true;
}
