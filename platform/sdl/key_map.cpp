/*
 * Translates SDL keycodes into Windows virtual-key codes and builds key events from them. Named
 * keys are looked up in a table, and letters, digits and F1 to F12 are mapped by range. A key with
 * no mapping gives 0 and produces no event.
 */
#include "platform/sdl/key_map.h"

#include <SDL_keyboard.h>

#include "platform/user32.h"

namespace platform::sdl {

namespace {

struct KeyPair {
    SDL_Keycode keycode;
    unsigned vk;
};

// Both Enter keys map to VK_RETURN, so the two cannot be told apart. The table is searched in
// order and the first match is used.
const KeyPair kNamedKeys[] = {
    {SDLK_RETURN, VK_RETURN},   {SDLK_KP_ENTER, VK_RETURN}, {SDLK_ESCAPE, VK_ESCAPE},  {SDLK_SPACE, VK_SPACE},
    {SDLK_BACKSPACE, VK_BACK},  {SDLK_TAB, VK_TAB},         {SDLK_LEFT, VK_LEFT},      {SDLK_RIGHT, VK_RIGHT},
    {SDLK_UP, VK_UP},           {SDLK_DOWN, VK_DOWN},       {SDLK_HOME, VK_HOME},      {SDLK_END, VK_END},
    {SDLK_PAGEUP, VK_PRIOR},    {SDLK_PAGEDOWN, VK_NEXT},   {SDLK_DELETE, VK_DELETE},
};

}  // namespace

unsigned VirtualKeyFromKeycode(int keycode) {
    for (const KeyPair& pair : kNamedKeys) {
        if (pair.keycode == keycode) {
            return pair.vk;
        }
    }
    // Letters and digits: SDL's keycodes are the lower-case characters, virtual keys the upper-case.
    if (keycode >= SDLK_a && keycode <= SDLK_z) {
        // For example, SDLK_c gives 'A' + 2, which is 'C'.
        return static_cast<unsigned>('A' + (keycode - SDLK_a));
    }
    if (keycode >= SDLK_0 && keycode <= SDLK_9) {
        return static_cast<unsigned>('0' + (keycode - SDLK_0));
    }
    // F1 to F12 are consecutive in both sets.
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12) {
        return static_cast<unsigned>(VK_F1 + (keycode - SDLK_F1));
    }
    // 0 marks a key with no virtual-key code.
    return 0;
}

bool MakeKeyEvent(int keycode, std::uint16_t modifiers, bool pressed, bool repeat, EventTarget target,
                  InputEvent* event) {
    const unsigned vk = VirtualKeyFromKeycode(keycode);
    if (vk == 0) {
        // An unmapped key leaves *event untouched.
        return false;
    }
    *event = InputEvent{.kind = pressed ? EventKind::KeyDown : EventKind::KeyUp,
                        .target = target,
                        .vk = vk,
                        .alt = (modifiers & KMOD_ALT) != 0,
                        .shift = (modifiers & KMOD_SHIFT) != 0,
                        .repeat = pressed && repeat};
    // Repeat is set only on presses. Alt and shift come from masks that cover both the left and
    // right keys.
    return true;
}

}  // namespace platform::sdl
