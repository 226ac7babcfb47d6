// Starts the music the way the demo does, then keeps a stand-in frame loop running for the given
// number of milliseconds and ends with SDL_Quit. Exit status 0, or 2 when audioinit held the
// loop up for more than a second.
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "music.h"

int main(int argc, char* argv[]) {
    using clock = std::chrono::steady_clock;
    const auto run_for = std::chrono::milliseconds(argc > 1 ? std::atoi(argv[1]) : 1000);
    const auto start = clock::now();
    // A second argument starts the music that many milliseconds in, as --from does.
    if (argc > 2)
        app_music_start("assets/marzipan.wav", std::strtoull(argv[2], nullptr, 10));
    else
        audioinit();
    const bool blocked = clock::now() - start > std::chrono::seconds(1);
    while (clock::now() - start < run_for)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    SDL_Quit();
    return blocked ? 2 : 0;
}
