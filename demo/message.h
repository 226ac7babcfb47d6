// The scroll message: a birthday greeting and greetings to fellow demo makers, 576 characters
// with codes 32 to 90 only (36 spaces of run-in, 468 characters of text, 72 spaces of run-out).
#pragma once

constexpr int kScrollMessageLength = 576;

extern const char scroll_message[kScrollMessageLength + 1];
