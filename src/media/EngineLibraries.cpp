/*
 * Loads two shared libraries at run time and binds their functions into structs of function
 * pointers. OpenLibrary opens a library and writes each looked-up address through its slot. Load
 * copies the filled struct into an optional, or keeps a one-line reason, and Answer hands out a
 * pointer to that struct together with the reason. MpvLibrary and FluidLibrary each keep one
 * function-local static result built on the first call, so the lookup runs once per process and
 * later calls repeat the same answer.
 */
#include "media/EngineLibraries.h"

#include <dlfcn.h>

#include <iterator>
#include <optional>

bool OpenLibrary(const char* soname, const TLibrarySymbol* symbols, std::size_t count, QString* error)
{
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // RTLD_NOW resolves every symbol when the library opens, so unmet dependencies fail here
    // instead of at a later call; RTLD_LOCAL keeps the library's symbols out of the global
    // namespace.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        return fail(QStringLiteral("%1 cannot be loaded (%2)")
                        .arg(QString::fromLatin1(soname),
                             why ? QString::fromLocal8Bit(why).simplified() : QStringLiteral("not found")));
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Clears any pending loader error before this lookup.
        dlerror();
        void* address = dlsym(handle, symbols[i].Name);
        if (!address) {
            // Slots filled before this name keep their addresses, but Load stores the struct only
            // when every name was found.
            dlclose(handle);
            return fail(QStringLiteral("%1 lacks the function %2")
                            .arg(QString::fromLatin1(soname), QString::fromLatin1(symbols[i].Name)));
        }
        *symbols[i].Slot = address;
    }
    if (error)
        error->clear();
    return true;
}

namespace {

// The library's functions, or why they cannot be had.
template <typename TLibrary> struct TLoaded {
    std::optional<TLibrary> Library;
    QString Error;
};

template <typename TLibrary>
TLoaded<TLibrary> Load(const char* soname, const char* what, const TLibrarySymbol* symbols, std::size_t count,
                       TLibrary& library)
{
    TLoaded<TLibrary> loaded;
    QString reason;
    // This copy must come after OpenLibrary, because the symbol slots point into library and are
    // filled by that call.
    if (OpenLibrary(soname, symbols, count, &reason))
        loaded.Library = library;
    else
        loaded.Error = QStringLiteral("%1 is not available: %2").arg(QString::fromLatin1(what), reason);
    return loaded;
}

template <typename TLibrary> const TLibrary* Answer(const TLoaded<TLibrary>& loaded, QString* error)
{
    if (error)
        *error = loaded.Error;
    return loaded.Library ? &*loaded.Library : nullptr;
}

// A function pointer's slot as dlsym fills it.
template <typename TFunction> void** SlotOf(TFunction& function)
{
    return reinterpret_cast<void**>(&function);
}

}  // namespace

// Each entry's slot is the address of a member of a local variable that must be named library.
#define TAVOLIN_LIBRARY_SYMBOL(name) TLibrarySymbol{#name, SlotOf(library.name)},

const TMpvLibrary* MpvLibrary(QString* error)
{
    static const TLoaded<TMpvLibrary> loaded = [] {
        TMpvLibrary library;
        const TLibrarySymbol symbols[] = {TAVOLIN_MPV_FUNCTIONS(TAVOLIN_LIBRARY_SYMBOL)};
        return Load(kMpvSoname, "the playback engine", symbols, std::size(symbols), library);
    }();
    return Answer(loaded, error);
}

const TFluidLibrary* FluidLibrary(QString* error)
{
    static const TLoaded<TFluidLibrary> loaded = [] {
        TFluidLibrary library;
        const TLibrarySymbol symbols[] = {TAVOLIN_FLUID_FUNCTIONS(TAVOLIN_LIBRARY_SYMBOL)};
        return Load(kFluidSoname, "the MIDI synthesiser", symbols, std::size(symbols), library);
    }();
    return Answer(loaded, error);
}

#undef TAVOLIN_LIBRARY_SYMBOL
