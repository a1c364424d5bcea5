// The desktop's own sound outputs open their libraries at run time, as SDL
// does, so the program needs none of them to start. Each lists its calls
// once, as an X-macro, for its table's fields and for loading them here.
#pragma once
#include <dlfcn.h>

// Opens `library` and takes the `count` named calls into slots, all or
// none: false, with nothing left open, when the library or a call is missing.
inline bool LoadLibraryCalls(const char* library, const char* const* names, void** slots, int count)
{
    void* lib = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return false;
    for (int i = 0; i < count; ++i)
        if (!(slots[i] = dlsym(lib, names[i]))) {
            dlclose(lib);
            return false;
        }
    return true;
}

// A table's field for a call of the list: the call's own type, its name
// with a trailing underscore.
#define LIBRARY_CALL_FIELD(name) decltype(&name) name##_;
#define LIBRARY_CALL_NAME(name) #name,
#define LIBRARY_CALL_TAKE(name) table.name##_ = reinterpret_cast<decltype(table.name##_)>(*slot++);

// Fills `tableVar` (whose fields are LIST(LIBRARY_CALL_FIELD)) from
// `library`; true when every call was there.
#define LOAD_LIBRARY_CALLS(library, LIST, tableVar)                                               \
    [&] {                                                                                         \
        static const char* const names[] = { LIST(LIBRARY_CALL_NAME) };                           \
        void* slots[sizeof names / sizeof names[0]];                                              \
        if (!LoadLibraryCalls(library, names, slots, int(sizeof names / sizeof names[0])))        \
            return false;                                                                         \
        auto& table = tableVar;                                                                   \
        void** slot = slots;                                                                      \
        LIST(LIBRARY_CALL_TAKE)                                                                   \
        return true;                                                                              \
    }()
