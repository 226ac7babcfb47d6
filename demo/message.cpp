#include "message.h"

constexpr char scroll_message[kScrollMessageLength + 1] =
    "                                    "  // 36 spaces: the text enters from the right edge
    "HAPPY BIRTHDAY! TWO CAKES, ONE OLD MONITOR AND A PURPLE PLUSH SHARK "
    "HAVE COME TO CELEBRATE WITH YOU. MAKE A WISH AND BLOW OUT ALL THE "
    "CANDLES (THE SHARK ALREADY ATE HIS SLICE). EVERY PIXEL OF THIS PARTY "
    "IS PUSHED BY OUR OWN TINY ENGINE AT 640 BY 360 - NO GPUS WERE "
    "HARMED. GREETINGS FLY OUT TO THE FONDANT FOUNDATION, CRUMB COLLECTIVE, "
    "SPRINKLE SYNDICATE, COPPER KETTLE CREW, RASTER RABBITS & NIGHTSHIFT "
    "NOODLERS. KEEP THE SCENE ALIVE AND SEE YOU AT THE NEXT PARTY! <3"
    "                                    "
    "                                    ";  // 72 spaces: the text leaves before the restart

namespace {
constexpr int kRunIn = 36;
constexpr int kRunOut = 72;

// The font holds codes 32 to 90; the text itself uses words, digits and a few marks.
constexpr bool is_text_char(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') return true;
    for (char mark : ",!.&(<)-")
        if (c == mark) return true;
    return false;
}

constexpr bool has_message_shape(const char* m) {
    for (int i = 0; i < kScrollMessageLength; i++) {
        const bool in_text = i >= kRunIn && i < kScrollMessageLength - kRunOut;
        if (!in_text && m[i] != ' ') return false;
        if (in_text && !is_text_char(m[i])) return false;
    }
    // The text starts and ends with ink, so the run-in and run-out are exactly as long as stated.
    return m[kRunIn] != ' ' && m[kScrollMessageLength - kRunOut - 1] != ' ' &&
           m[kScrollMessageLength] == '\0';
}
}  // namespace

static_assert(sizeof(scroll_message) == kScrollMessageLength + 1);
static_assert(has_message_shape(scroll_message), "the message breaks its 36 + 468 + 72 shape");
