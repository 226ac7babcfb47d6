// SPDX-License-Identifier: Zlib
// bands: one frame drawn by several threads at once, each owning a horizontal band of rows.
//
// Conventions
// - gfx_bands_draw runs the caller's drawing function once per band, all bands at the same time,
//   one per thread (the calling thread draws band 0, the top one). Inside the function every
//   drawing function of gfx and gfx3d writes only the rows of the calling thread's band: frame
//   rows, depth-buffer rows and the same rows of a 192-pixel canvas. The bands cover the frame
//   without overlap, and the result is the same, to the last bit of every pixel and depth value,
//   as one call of the function on one thread.
// - The function must make the same engine calls in the same order in every band. It is told
//   its band so that drawing of its own (a per-row effect) can keep to those rows; it must not
//   read rows of another band (they are being drawn) unless all bands wait at gfx_band_sync
//   between the writing and the reading.
// - Anything that changes once per frame (animation state, positions, a decoder's picture:
//   video_frame) is advanced before gfx_bands_draw, never inside it: the function runs once per
//   band.
// - Meshes drawn by two bands or more are transformed into scratch memory of each thread; their
//   transformed_vertices are left as they were. Point meshes read the depth buffer at each dot's
//   centre, which may lie in another band, so they wait for all bands before and after drawing.
// - Where the split falls follows the last frames' drawing times (the threads' cores may differ
//   in speed, and other programs share them); it never changes a pixel. gfx_bands_set_split
//   fixes it instead.
// - A pool is created once: its threads wait between frames, and drawing allocates nothing once
//   every mesh size has been seen. It runs one gfx_bands_draw at a time, called from outside any
//   band. Inside a band (of any pool) the calls that change a pool are refused and change
//   nothing: gfx_bands_destroy, gfx_bands_bind_threads, gfx_bands_set_split and
//   gfx_bands_set_active.
// - A drawing function that throws ends its own band only: the other bands finish, and then
//   gfx_bands_draw rethrows, on the calling thread, the exception of the topmost band that threw
//   (the others are dropped). A band that has finished, by returning or by throwing, counts as
//   arrived at every later gfx_band_sync of the run, so no band ever waits for it; when no band
//   threw but the bands called gfx_band_sync unequal numbers of times, gfx_bands_draw throws
//   std::logic_error once every band has finished.
// - Null pointers: a null pool is a pool of one band (gfx_bands_draw draws once on the calling
//   thread, the others do nothing or report one band); a null drawing function or output array
//   is ignored.
// - A frame that one thread draws in good time needs no pool: gfx_bands_set_active draws the
//   next frames on fewer of the pool's bands (1: on the calling thread alone, as a null pool
//   does), and the workers left out sleep, costing no processor time, until a frame needs them
//   again. A worker that is needed wakes shortly before a frame of a steady pace is due and
//   spins until it starts (see gfx_bands_draw).
// - A build without thread support (the browser build) runs every pool with one band, the whole
//   frame, on the calling thread.
#pragma once

#include <memory>
#include <type_traits>

#include <marzipan/gfx.h>

constexpr int GFX_BANDS_MAX = 16;

struct gfx_bands;  // a pool of drawing threads (opaque)

// One band of a run: frame rows first_row .. end_row - 1 (it may be empty).
struct gfx_band {
    int index;      // 0 (top) .. count - 1 (bottom)
    int count;      // bands in this run
    int first_row;  // 0 for the top band
    int end_row;    // GFX_HEIGHT for the bottom band
};

// A pool of `threads` bands (clamped to 1..GFX_BANDS_MAX; fewer when threads cannot be started
// or the build has none). 1 draws on the calling thread alone, exactly as without a pool.
gfx_bands* gfx_bands_create(int threads);
// Joins the threads and frees the pool; null is ignored, and so is a call inside a band.
void gfx_bands_destroy(gfx_bands* pool);
// The pool's threads, the calling thread's included: the most bands it can draw (1 for null).
int gfx_bands_count(const gfx_bands* pool);

// Draws the next runs on `bands` bands (clamped to 1..gfx_bands_count): band 0 on the calling
// thread, band k on worker k. The other workers sleep until a run needs them; a worker left out
// of a run while it waits for it stops waiting awake at once. A new count returns the split to
// an even, adaptive one (a fixed split is dropped). Ignored inside a band and for a null pool.
// A new pool draws on all its bands.
void gfx_bands_set_active(gfx_bands* pool, int bands);
// The bands of the next run (1 for null).
int gfx_bands_active(const gfx_bands* pool);

// Binds each of the pool's threads to a CPU of its own: the calling thread, which draws band 0
// in gfx_bands_draw, to the CPU it is on now, and each worker to another of the CPUs the calling
// thread may use. For pools drawn at a steady pace (a frame per display refresh, with the
// threads idle in between): on some systems, virtual machines especially, the scheduler may
// otherwise wake two bands on one CPU, which then take turns for the whole frame. It changes no
// pixel. Returns whether the threads are bound; false, with nothing changed, for a pool of one
// band, when there are fewer CPUs than bands, inside a band, or where threads cannot be bound
// (only Linux binds). gfx_bands_destroy, called from the same thread, gives that thread back the
// CPUs it could use before; threads started from a bound thread inherit its one CPU.
bool gfx_bands_bind_threads(gfx_bands* pool);

// Runs draw(band, user) once per band of the run (gfx_bands_active) and returns when every band
// has finished. Called inside a band (nested), it runs draw once, in the caller's band. A null
// pool, or a pool drawing on one band, draws once on the calling thread. While runs follow each
// other at a steady pace (one a display refresh), each worker of the run sleeps until shortly
// before the next is due and then spins until it starts, since a wake from a long sleep can take
// a millisecond.
// Throws what a band threw, or std::logic_error for unequal gfx_band_sync counts (above).
void gfx_bands_draw(gfx_bands* pool, void (*draw)(const gfx_band* band, void* user), void* user);

// The same for any callable f(const gfx_band&), a lambda for instance.
template <class F>
void gfx_bands_draw(gfx_bands* pool, F&& f) {
    using callable = std::remove_reference_t<F>;
    gfx_bands_draw(
        pool, [](const gfx_band* band, void* user) { (*static_cast<callable*>(user))(*band); },
        const_cast<void*>(static_cast<const void*>(std::addressof(f))));
}

// Fixes the split: first_rows[k] is the first row of band k + 1, for k = 0 .. active - 2 (clamped
// into 0..GFX_HEIGHT and made non-decreasing; equal values give empty bands). Null returns to
// the adaptive split. Ignored inside a band.
void gfx_bands_set_split(gfx_bands* pool, const int* first_rows);
// The first row of every band of the next run, gfx_bands_active values (the first is 0); a
// null first_rows is ignored.
void gfx_bands_get_split(const gfx_bands* pool, int* first_rows);

// The calling thread's band: inside gfx_bands_draw its own, elsewhere {0, 1, 0, GFX_HEIGHT}.
gfx_band gfx_band_current();
// Inside gfx_bands_draw: waits until every band of the run has reached this call or finished.
// Elsewhere, and with one band, it returns at once. Every band must call it the same number of
// times (gfx_bands_draw reports it otherwise).
void gfx_band_sync();
