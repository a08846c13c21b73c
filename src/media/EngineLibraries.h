#pragma once
// libmpv and libfluidsynth are opened when the playback engine or the synthesiser is first
// used, not linked: a program that shows no movie, sound or MIDI item never loads them (nor
// the couple of hundred libraries they bring) and starts that much sooner. Their public
// headers give the types and signatures only.
//
// Inside src/media only.

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/stream_cb.h>

#include <fluidsynth.h>

#include <QString>

#include <cstddef>

// One function looked up in a library: its name and where its address goes.
struct TLibrarySymbol {
    const char* Name;
    void** Slot;
};

// Opens the library soname (a versioned name, looked up as the loader does) and fills
// every slot. False with error set to one line when the library cannot be opened or a
// function is missing; the library is then closed again and no slot is trusted.
// A library opened successfully stays loaded for the life of the process.
bool OpenLibrary(const char* soname, const TLibrarySymbol* symbols, std::size_t count, QString* error);

#define TAVOLIN_MPV_FUNCTIONS(X)                                                                                       \
    X(mpv_create)                                                                                                      \
    X(mpv_set_option_string)                                                                                           \
    X(mpv_initialize)                                                                                                  \
    X(mpv_terminate_destroy)                                                                                           \
    X(mpv_stream_cb_add_ro)                                                                                            \
    X(mpv_observe_property)                                                                                            \
    X(mpv_set_wakeup_callback)                                                                                         \
    X(mpv_command)                                                                                                     \
    X(mpv_command_ret)                                                                                                 \
    X(mpv_get_property)                                                                                                \
    X(mpv_get_property_string)                                                                                         \
    X(mpv_set_property)                                                                                                \
    X(mpv_free)                                                                                                        \
    X(mpv_free_node_contents)                                                                                          \
    X(mpv_wait_event)                                                                                                  \
    X(mpv_error_string)                                                                                                \
    X(mpv_render_context_create)                                                                                       \
    X(mpv_render_context_set_update_callback)                                                                          \
    X(mpv_render_context_update)                                                                                       \
    X(mpv_render_context_render)                                                                                       \
    X(mpv_render_context_free)

#define TAVOLIN_FLUID_FUNCTIONS(X)                                                                                     \
    X(fluid_set_log_function)                                                                                          \
    X(fluid_is_soundfont)                                                                                              \
    X(new_fluid_settings)                                                                                              \
    X(delete_fluid_settings)                                                                                           \
    X(fluid_settings_setnum)                                                                                           \
    X(fluid_settings_setint)                                                                                           \
    X(fluid_settings_setstr)                                                                                           \
    X(new_fluid_synth)                                                                                                 \
    X(delete_fluid_synth)                                                                                              \
    X(fluid_synth_sfload)                                                                                              \
    X(fluid_synth_write_s16)                                                                                           \
    X(new_fluid_player)                                                                                                \
    X(delete_fluid_player)                                                                                             \
    X(fluid_player_add_mem)                                                                                            \
    X(fluid_player_play)                                                                                               \
    X(fluid_player_get_status)

#define TAVOLIN_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;

// The playback engine's functions, by their own names.
struct TMpvLibrary {
    TAVOLIN_MPV_FUNCTIONS(TAVOLIN_LIBRARY_MEMBER)
};

// The synthesiser's functions, by their own names.
struct TFluidLibrary {
    TAVOLIN_FLUID_FUNCTIONS(TAVOLIN_LIBRARY_MEMBER)
};

#undef TAVOLIN_LIBRARY_MEMBER

inline constexpr const char* kMpvSoname = "libmpv.so.2";
inline constexpr const char* kFluidSoname = "libfluidsynth.so.3";

// libmpv, opened on the first call (later calls give the same answer). Null when it cannot
// be used; error (may be null) then says why in one line.
const TMpvLibrary* MpvLibrary(QString* error = nullptr);

// libfluidsynth, the same way.
const TFluidLibrary* FluidLibrary(QString* error = nullptr);
